// The frame stack the wavetable browser draws: which frames each of the
// eleven traces reads, and where the traces sit.

#include "editor/pages/wavetable/WavetablePreviewDrawing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wt = kvane::editor::wavetable;

namespace
{
std::vector<float> cycle (float gain, int harmonic)
{
    std::vector<float> f (2048);
    for (size_t i = 0; i < f.size(); ++i)
        f[i] = gain * (float) std::sin (2.0 * M_PI * harmonic * (double) i / 2048.0);
    return f;
}
} // namespace

TEST (WavetablePreviewDrawing, TracesBlendFromTheFirstFrameAtTheBottomToTheLastAtTheTop)
{
    const auto one = kvane::WavetableBank::createFromFrames ({ cycle (0.5f, 1) }, "one");
    const auto two = kvane::WavetableBank::createFromFrames ({ cycle (0.5f, 1), cycle (-0.5f, 1) }, "two");
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);

    // Point 80 of 320 is a quarter cycle: the sine's peak.
    const int quarter = 80;
    const float peakA = wt::frameStackValue (*two, 0.0f, quarter);
    EXPECT_GT (peakA, 0.3f);
    EXPECT_NEAR (wt::frameStackValue (*two, 1.0f, quarter), -peakA, 1.0e-4f);
    EXPECT_NEAR (wt::frameStackValue (*two, 0.5f, quarter), 0.0f, 1.0e-4f);
    // One frame: every trace is that frame; the last point repeats the first.
    for (const float p : { 0.0f, 0.3f, 1.0f })
        EXPECT_FLOAT_EQ (wt::frameStackValue (*one, p, quarter), wt::frameStackValue (*one, 0.0f, quarter));
    EXPECT_NEAR (wt::frameStackValue (*one, 0.0f, 319), wt::frameStackValue (*one, 0.0f, 0), 1.0e-6f);

    // Eleven baselines from bottom to top, each trace 320 points wide.
    const juce::Rectangle<int> preview (576, 190, 980, 375);
    const auto bottom = wt::frameStackTrace (*one, preview, 0);
    const auto top = wt::frameStackTrace (*one, preview, 10);
    EXPECT_FLOAT_EQ (bottom.amplitude, 0.19f * 375.0f);
    EXPECT_FLOAT_EQ (bottom.baseline, 190.0f + 3.0f + 369.0f - bottom.amplitude);
    EXPECT_FLOAT_EQ (top.baseline, 190.0f + 3.0f + top.amplitude);
    EXPECT_FLOAT_EQ (bottom.path.getBounds().getX(), 579.0f);
    EXPECT_FLOAT_EQ (bottom.path.getBounds().getRight(), 579.0f + 974.0f);
}

TEST (WavetablePreviewDrawing, InformationLinesSayWhatTheEntryIs)
{
    KorvaneWavetableLibrary::Entry core;
    core.kind = 0;
    core.frames = 4;
    core.frameSize = 2048;
    core.analysed = true;
    KorvaneWavetableLibrary::SourceOverview none;
    EXPECT_EQ (wt::infoLines (core, none),
               juce::StringArray ({ "FACTORY  /  4 frames  x  2048 source samples", "Wavetable: WT POS morphs between detected frames." }));

    KorvaneWavetableLibrary::Entry single;
    single.kind = 1;
    single.frames = 1;
    KorvaneWavetableLibrary::SourceOverview overview;
    overview.valid = true;
    overview.sampleRate = 44100.0;
    overview.lengthInSamples = 88200;
    overview.numChannels = 1;
    overview.bitsPerSample = 24;
    EXPECT_EQ (wt::infoLines (single, overview),
               juce::StringArray ({ "USER  /  Frame layout will be analysed on first load", "44100 Hz  /  1 channel  /  24 bit  /  2.000 s",
                                    "Single cycle: WT POS has one frame; choose a source region below." }));

    // The rate is a whole number of hertz however many digits it has.
    const std::pair<double, const char*> rates[] { { 1000000.0, "1000000 Hz" }, { 2822400.0, "2822400 Hz" },
                                                   { 44100.4, "44100 Hz" }, { 8000.0, "8000 Hz" } };
    for (const auto& [rate, shown] : rates)
    {
        overview.sampleRate = rate;
        EXPECT_TRUE (wt::infoLines (single, overview)[1].startsWith (juce::String (shown) + "  /  ")) << wt::infoLines (single, overview)[1];
    }
}
