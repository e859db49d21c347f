/*
 * Checks how a run of samples is cut into wavetable frames, stage by stage: detection picks a
 * frame size and count, extraction turns that layout into frames, and decoding supplies samples
 * from a WAV. The first two work on synthetic signals in memory, so the expected numbers follow
 * from lengths and sample indices. The scan test feeds a detected layout into extraction, while
 * the other extraction cases fill one in by hand. Decoding runs on small files written to a
 * scratch folder.
 */
#include "content/KorvaneWavetableLibrary.h"
#include "content/WavetableFrameLayout.h"
#include "WavetableTestSupport.h"

#include <gtest/gtest.h>

namespace
{
kvane::WavetableFrameLayout detect (const std::vector<float>& s)
{
    return kvane::detectWavetableFrameLayout ({ s.data(), s.size() });
}

// Each sample equals its own index, so a value found in a frame tells where in the source it was
// read.
std::vector<float> ramp (size_t n)
{
    std::vector<float> s (n);
    for (size_t i = 0; i < n; ++i)
        s[i] = (float) i;
    return s;
}

// The symmetric form, divided by size - 1, is zero at both ends. It has to match the window of the
// scan, because a test divides it out again.
float hann (size_t j, size_t size)
{
    return (float) (0.5 - 0.5 * std::cos (2.0 * M_PI * (double) j / (double) (size - 1)));
}
} // namespace

TEST (WavetableFrameLayout, LayoutsByLength)
{
    // 44100 is 43 * 1024 + 68, so little is lost at 1024. 44200 would lose 168 and is scanned
    // instead: 44200 / 2048 is 21.6, taken as 22 windows that overlap slightly.
    const struct
    {
        size_t samples;
        int frameSize, sourceFrames, frames;
        bool sampledAudio, exactFit;
    } cases[] = {
        { 2048, 2048, 1, 1, false, true },
        { 128, 128, 1, 1, false, true },
        { 44100, 1024, 43, 43, false, false },  // only 1024 qualifies (68 left over)
        { 6000, 2048, 3, 3, true, false },      // 4096 once, longer than 4096: scanned
        { 3000, 2048, 1, 1, false, false },     // 2048 once, not above 4096
        { 100, 100, 1, 1, false, true },        // shorter than every candidate
        { 44200, 2048, 22, 22, true, false },   // no candidate qualifies
        { 131072 * 4, 2048, 256, 256, false, true },
    };
    for (const auto& c : cases)
    {
        // A period of about 683.7 samples puts just under three cycles into 2048. The last row
        // gets this layout too but ignores it and detects a different signal.
        const auto layout = detect (kvane::test::sine (c.samples, 2048.0 / 3.0 + 1.0));
        if (c.samples == 131072 * 4)
        {
            // Many qualifying sizes: the result depends on the content; a
            // single-cycle sine of 2048 samples per frame must pick 2048.
            const auto wt = detect (kvane::test::sine (c.samples, 2048.0));
            EXPECT_EQ (wt.frameSize, 2048);
            EXPECT_EQ (wt.sourceFrames, 256);
            EXPECT_EQ (wt.frames, 256);
            EXPECT_TRUE (wt.exactFit);
            continue;
        }
        EXPECT_EQ (layout.frameSize, c.frameSize) << c.samples;
        EXPECT_EQ (layout.sourceFrames, c.sourceFrames) << c.samples;
        EXPECT_EQ (layout.frames, c.frames) << c.samples;
        EXPECT_EQ (layout.sampledAudio, c.sampledAudio) << c.samples;
        EXPECT_EQ (layout.exactFit, c.exactFit) << c.samples;
    }

    const auto exact = detect (kvane::test::sine (2048, 2048.0));
    EXPECT_FLOAT_EQ (exact.confidence, 0.92f);
    EXPECT_FLOAT_EQ (exact.score, 0.05f);

    // A scan reports confidence 0 and score 1, where the exact fit above has a high confidence and
    // a low score.
    const auto scanned = detect (kvane::test::sine (44200, 100.0));
    EXPECT_EQ (scanned.confidence, 0.0f);
    EXPECT_EQ (scanned.score, 1.0f);

    // Even with nothing to read the layout has a non-zero frame size and count; only the
    // confidence of 0 marks it as a fallback.
    const auto empty = kvane::detectWavetableFrameLayout ({ nullptr, 0 });
    EXPECT_EQ (empty.frameSize, 2048);
    EXPECT_EQ (empty.frames, 1);
    EXPECT_EQ (empty.confidence, 0.0f);
}

TEST (WavetableFrameLayout, ContinuityPrefersTheTrueCycleLength)
{
    // 64 frames of 2048 samples, each one cycle: a seamless table. Read as
    // 4096-sample frames each frame would hold two cycles.
    const auto table = kvane::test::sine (131072, 2048.0);
    // The length cannot decide here: 131072 is 64 * 2048 and also 32 * 4096, both without
    // remainder.
    const auto layout = detect (table);
    EXPECT_EQ (layout.frameSize, 2048);
    EXPECT_EQ (layout.sourceFrames, 64);
    EXPECT_GT (layout.confidence, 0.9f);

    const kvane::SampleView view { table.data(), table.size() };
    // Half of a 4096-sample frame is one whole cycle, so samples 2048 apart are equal and
    // correlate fully. A lag of 1024 is half a cycle, and a lag or frame count of zero gives 0 as
    // well.
    EXPECT_NEAR (kvane::measureLagCorrelation (view, 2048, 4096, 32), 1.0f, 1.0e-4f);
    EXPECT_EQ (kvane::measureLagCorrelation (view, 1024, 2048, 64), 0.0f); // opposite sign counts as 0
    EXPECT_EQ (kvane::measureLagCorrelation (view, 0, 2048, 64), 0.0f);
    EXPECT_EQ (kvane::measureLagCorrelation (view, 16, 2048, 0), 0.0f);
    // The lower score is the better one, which is how 2048 wins over its double.
    EXPECT_LT (kvane::scoreFrameContinuity (view, 2048, 64), kvane::scoreFrameContinuity (view, 4096, 32));
}

TEST (WavetableFrameLayout, ScanWindowsAreSpreadAndWindowed)
{
    const struct
    {
        size_t samples;
        std::vector<size_t> starts;
    } cases[] = {
        { 6000, { 0, 1976, 3952 } },
        { 44200, { 0, 42152 } }, // first and last of 22
    };
    for (const auto& c : cases)
    {
        const auto s = ramp (c.samples);
        const auto layout = detect (s);
        // Only scanned frames are windowed, so dividing by the window below makes sense only for
        // this kind of layout.
        ASSERT_TRUE (layout.sampledAudio);
        const auto frames = kvane::extractWavetableFrames ({ s.data(), s.size() }, layout);
        ASSERT_EQ ((int) frames.size(), layout.frames);
        const std::vector<size_t> indices = c.starts.size() == 3 ? std::vector<size_t> { 0, 1, 2 }
                                                                  : std::vector<size_t> { 0, frames.size() - 1 };
        for (size_t k = 0; k < indices.size(); ++k)
        {
            const auto& frame = frames[indices[k]];
            ASSERT_EQ (frame.size(), 2048u);
            // Dividing by the window, about 0.9987 at index 1000, gives back the ramp value: 1976
            // + 1000 = 2976 for the second window of 6000 samples. The starts are even steps up to
            // length - 2048, here 3952 / 2. A window off by one sample would miss the tolerance.
            EXPECT_NEAR (frame[1000] / hann (1000, 2048), (float) (c.starts[k] + 1000), 0.05f) << c.samples;
            EXPECT_EQ (frame[0], 0.0f); // the window starts at zero
        }
    }
}

TEST (WavetableFrameLayout, ExtractionPicksAnEvenSpreadAndPadsShortFrames)
{
    // 300 source frames of 256 samples, frame e holding the value e.
    std::vector<float> s (300 * 256);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = (float) (i / 256);
    kvane::WavetableFrameLayout layout;
    layout.frameSize = 256;
    layout.sourceFrames = 300;
    layout.frames = 256;
    const auto frames = kvane::extractWavetableFrames ({ s.data(), s.size() }, layout);
    ASSERT_EQ (frames.size(), 256u);
    EXPECT_EQ (frames.front()[0], 0.0f);
    EXPECT_EQ (frames.back()[0], 299.0f);
    // Output i comes from source frame round (299 * i / 255): 2 gives 2.35 and takes frame 2, 3
    // gives 3.52 and takes frame 4, so frame 3 is skipped. The first and last source frames are
    // both kept.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ (frames[i][0], (float) std::round (299.0 * (double) i / 255.0)) << i;

    // A frame running past the end is filled with its last sample.
    const auto shortSource = ramp (3000);
    // The second frame starts at 2048 and finds 952 samples, the last being 2999; the other 1096
    // places repeat that value.
    kvane::WavetableFrameLayout two;
    two.frameSize = 2048;
    two.sourceFrames = 2;
    two.frames = 2;
    const auto padded = kvane::extractWavetableFrames ({ shortSource.data(), shortSource.size() }, two);
    ASSERT_EQ (padded.size(), 2u);
    EXPECT_EQ (padded[1][0], 2048.0f);
    EXPECT_EQ (padded[1][2047], 2999.0f);

    // Nothing to cut.
    kvane::WavetableFrameLayout none;
    none.frameSize = 0;
    EXPECT_TRUE (kvane::extractWavetableFrames ({ shortSource.data(), shortSource.size() }, none).empty());
    // The layout is usable, but an empty source has no last sample to pad with, so no frames come
    // back.
    EXPECT_TRUE (kvane::extractWavetableFrames ({ nullptr, 0 }, two).empty());
}

class WavetableDecoding : public kvane::test::PrivateDataRoot
{
};

TEST_F (WavetableDecoding, StereoIsTheMeanOfTheFirstTwoChannels)
{
    const auto left = kvane::test::sine (4096, 512.0);
    // With the right channel the exact negative of the left, the mean is silence; reading one
    // channel alone would leave the sine.
    auto right = left;
    for (auto& x : right)
        x = -x;

    const auto opposite = scratch ("opposite.wav");
    ASSERT_TRUE (kvane::test::writeWav (opposite, { left, right }, 24));
    std::vector<float> samples;
    double rate = 0.0;
    juce::String error;
    ASSERT_TRUE (KorvaneWavetableLibrary::decodeWav (opposite, samples, rate, error));
    // One value per sample frame, not 8192 interleaved ones.
    EXPECT_EQ (samples.size(), 4096u);
    EXPECT_EQ (rate, 48000.0);
    for (auto x : samples)
        ASSERT_NEAR (x, 0.0f, 1.0e-6f);

    // Channels past the second are ignored.
    const auto four = scratch ("four.wav");
    std::vector<float> loud (4096, 0.9f);
    ASSERT_TRUE (kvane::test::writeWav (four, { left, left, loud, loud }, 32));
    // The vector still holds the silence of the first file, so decodeWav has to replace its
    // contents, not append to them.
    ASSERT_TRUE (KorvaneWavetableLibrary::decodeWav (four, samples, rate, error));
    EXPECT_NEAR (samples[128], left[128], 1.0e-6f);
}

TEST_F (WavetableDecoding, RefusalsCarryTheDecodersMessages)
{
    const auto notWav = scratch ("text.wav");
    notWav.replaceWithText ("not audio at all");
    const auto empty = scratch ("empty.wav");
    ASSERT_TRUE (kvane::test::writeWav (empty, { std::vector<float> {} }));

    // A header that claims 2^31 bytes of data while holding a few.
    juce::MemoryOutputStream huge;
    huge.write ("RIFF", 4);
    huge.writeInt (0x7ffffff0);
    huge.write ("WAVEfmt ", 8);
    // A plausible format chunk: integer PCM, mono, 48000 Hz, 2 bytes per sample and so 96000 bytes
    // per second. Only the data length is out of range.
    huge.writeInt (16);
    huge.writeShort (1);
    huge.writeShort (1);
    huge.writeInt (48000);
    huge.writeInt (96000);
    huge.writeShort (2);
    huge.writeShort (16);
    huge.write ("data", 4);
    // At 2 bytes each this claims 1,073,741,808 samples, followed by just 4 bytes. The length has
    // to be refused before the samples are read, or the message would be a different one.
    huge.writeInt (0x7fffffe0);
    huge.writeInt (0);
    const auto hugeHeader = scratch ("huge.wav");
    hugeHeader.replaceWithData (huge.getData(), huge.getDataSize());

    // Cut off inside its header.
    const auto whole = scratch ("whole.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (whole, 2048));
    const auto truncated = scratch ("truncated.wav");
    // 20 bytes cover the 12-byte RIFF/WAVE opening and one 8-byte chunk header, with none of that
    // chunk's contents.
    truncated.replaceWithData (kvane::test::fileBytes (whole).getData(), 20);

    const struct
    {
        juce::File file;
        const char* message;
    } cases[] = {
        { scratch ("missing.wav"), "WAV decoder could not open the file." },
        { truncated, "WAV decoder could not open the file." },
        { notWav, "WAV decoder could not open the file." },
        { empty, "WAV file contains no audio samples." },
        { hugeHeader, "WAV is too long for the wavetable importer (maximum about 16 million samples)." },
    };
    for (const auto& c : cases)
    {
        std::vector<float> samples;
        double rate = 0.0;
        juce::String error;
        EXPECT_FALSE (KorvaneWavetableLibrary::decodeWav (c.file, samples, rate, error)) << c.file.getFileName();
        EXPECT_EQ (error, c.message) << c.file.getFileName();
    }
}
