#include "../HomeTestSupport.h"

#include "ui/ComponentProperties.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

// The VECTOR CORE card's combined wave shows the mix as it is heard: with no
// note playing, the gains and positions the editor publishes after scenes and
// modulation (the effective frame), not the ones the knobs show (the static frame).

using Home = kvane::test::ShownHome;

namespace
{
constexpr int width = 240, height = 100;

juce::Image paintMixWave (KorvaneDashboard& d)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    d.drawVectorMixWave (g, image.getBounds());
    return image;
}

// Whether the wave moves: a flat line (with or without glow) paints every
// column away from its ends alike.
bool leavesTheCentre (const juce::Image& image)
{
    for (int x = 20; x < width - 20; ++x)
        for (int y = 0; y < height; ++y)
            if (image.getPixelAt (x, y) != image.getPixelAt (19, y))
                return true;
    return false;
}

void publish (KorvaneDashboard& d, const juce::Identifier& frameName, const char* id, double value)
{
    auto* frame = new juce::DynamicObject();
    frame->setProperty (id, value);
    d.getProperties().set (frameName, juce::var (frame));
}

void silenceAllOscillators (Home& h)
{
    for (const char* id : { "oscillatorGain", "osc2Gain", "osc3Gain", "osc4Gain" })
        h.p.setPlain (id, -100.0f);
    h.p.setPlain ("vectorAmount", 0.0f);
}
} // namespace

TEST (VectorMixWave, LevelsFollowThePublishedEffectiveGainsOnly)
{
    Home h;
    auto& d = h.dashboard;
    silenceAllOscillators (h);
    EXPECT_FALSE (leavesTheCentre (paintMixWave (d))) << "all gains at -100 dB: a flat line";

    publish (d, kvane::ui::props::kvaneStaticFrame, "oscillatorGain", 0.0);
    EXPECT_FALSE (leavesTheCentre (paintMixWave (d))) << "a gain the knob shows is not heard";
    d.getProperties().remove (kvane::ui::props::kvaneStaticFrame);

    publish (d, kvane::ui::props::kvaneEffectiveFrame, "oscillatorGain", 0.0);
    const auto heard = paintMixWave (d);
    EXPECT_TRUE (leavesTheCentre (heard)) << "a gain raised by modulation is heard";

    // The same picture as with the gain stored there.
    d.getProperties().remove (kvane::ui::props::kvaneEffectiveFrame);
    h.p.setPlain ("oscillatorGain", 0.0f);
    EXPECT_TRUE (kvane::test::sameImages (heard, paintMixWave (d)));
}

TEST (VectorMixWave, WavesReadThePublishedEffectivePosition)
{
    Home h;
    auto& d = h.dashboard;
    silenceAllOscillators (h);
    h.p.setPlain ("oscillatorGain", 0.0f);
    h.p.setPlain ("wavetablePosition", 0.0f);
    const auto atStart = paintMixWave (d);
    h.p.setPlain ("wavetablePosition", 100.0f);
    const auto atEnd = paintMixWave (d);
    ASSERT_FALSE (kvane::test::sameImages (atStart, atEnd)) << "the factory table's first and last frames differ";

    h.p.setPlain ("wavetablePosition", 0.0f);
    publish (d, kvane::ui::props::kvaneEffectiveFrame, "wavetablePosition", 100.0);
    EXPECT_TRUE (kvane::test::sameImages (atEnd, paintMixWave (d)));
    EXPECT_FLOAT_EQ (d.getEffectiveWavetablePosition (0), 1.0f);
    EXPECT_FLOAT_EQ (d.getDisplayedWavetablePosition (0), 0.0f);
}
