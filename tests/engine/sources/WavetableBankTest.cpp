/*
 * Checks how single-cycle frames become band-limited tables and which table suits a given pitch.
 * Level L of a frame holds harmonics up to 2^L, from the bare fundamental at level 0 up to level
 * 10. Frames built here with cycle() or by hand go through createFromFrames, and the tests read
 * the result back with getTable (frame, level) and compare it with sines worked out on the spot.
 * The factory bank is read the same way. The tests share only that constant bank, so their order
 * does not matter.
 */
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace
{
using kvane::WavetableBank;

// Length of one cycle without the guard sample, which sits at index N. A loop that must cover the
// guard runs to k <= N.
constexpr int N = WavetableBank::tableSize;
constexpr double twoPi = 6.283185307179586476925286766559;

// The phase i / length stays below 1, so the start of the cycle is not repeated at the end. The
// harmonic must be a whole number for the frame to loop without a jump.
std::vector<float> cycle (int length, double harmonic, double offset = 0.0)
{
    std::vector<float> frame ((size_t) length);
    for (int i = 0; i < length; ++i)
        frame[(size_t) i] = static_cast<float> (std::sin (twoPi * harmonic * i / length) + offset);
    return frame;
}

float peakOf (const float* level)
{
    float peak = 0.0f;
    for (int k = 0; k < N; ++k)
        peak = std::max (peak, std::abs (level[k]));
    return peak;
}

// Leaves out the guard: it repeats sample 0, which would then count twice and shift the mean. The
// sum is a double so that rounding over N floats stays well under the 1e-6 tolerance.
double meanOf (const float* level)
{
    double sum = 0.0;
    for (int k = 0; k < N; ++k)
        sum += level[k];
    return sum / N;
}

struct MipCase
{
    double frequency;
    double sampleRate;
    int level;
};

TEST (WavetableBank, MipLevelFollowsTheHarmonicBudget)
{
    // The budgets fit 0.48 x sampleRate / frequency, and the level is the largest L with 2^L
    // within the budget, held to 0..10. For 440 Hz at 48 kHz, 23040 / 440 = 52.4: 32 harmonics fit
    // and 64 do not, so level 5. Zero, negative and NaN inputs must give level 0.
    const MipCase cases[] {
        { 440.0, 48000.0, 5 },      // budget 52
        { 440.0, 44100.0, 5 },      // budget 48
        { 110.0, 48000.0, 7 },      // budget 209
        { 20.0, 44100.0, 10 },      // budget 1,058
        { 1.0, 48000.0, 10 },       // budget beyond the last level
        { 15000.0, 48000.0, 0 },    // above 0.24 fs: a sine
        { 0.24 * 48000.0 + 1.0, 48000.0, 0 },
        { 11000.0, 48000.0, 1 },    // budget 2
        { 0.0, 48000.0, 0 },
        { 440.0, 0.0, 0 },
        { -440.0, 48000.0, 0 },
        { 440.0, -48000.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 0 },
        { 440.0, std::numeric_limits<double>::quiet_NaN(), 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (WavetableBank::getMipLevel (c.frequency, c.sampleRate), c.level)
            << c.frequency << " Hz at " << c.sampleRate << " Hz";
}

TEST (WavetableBank, FactoryBankIsOneProcessWideObject)
{
    const auto& first = WavetableBank::getFactoryBank();
    const auto& second = WavetableBank::getFactoryBank();
    // Compares addresses, not contents: two equal copies would fail here.
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (first.getName(), juce::String ("Factory Core"));
    EXPECT_EQ (first.getNumFrames(), 4);
    EXPECT_EQ (first.getTableData().size(), (size_t) (4 * WavetableBank::floatsPerFrame));
}

// With one harmonic left, triangle, saw and square all shrink to their fundamental, and scaling to
// peak 1 removes the last difference between them.
TEST (WavetableBank, FactoryLevelZeroIsTheSameUnitSineInEveryFrame)
{
    const auto& bank = WavetableBank::getFactoryBank();
    for (int frame = 0; frame < 4; ++frame)
    {
        const float* level0 = bank.getTable (frame, 0);
        for (int k = 0; k < N; ++k)
            ASSERT_NEAR (level0[k], std::sin (twoPi * k / N), 1.0e-6) << "frame " << frame << " sample " << k;
        EXPECT_FLOAT_EQ (peakOf (level0), 1.0f);
    }
}

TEST (WavetableBank, FactoryShapesHaveTheirCharacteristicForm)
{
    const auto& bank = WavetableBank::getFactoryBank();

    // Triangle: rises from 0 to its peak at a quarter cycle.
    const float* triangle = bank.getTable (1, 10);
    EXPECT_NEAR (triangle[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (triangle[N / 4], 1.0f, 1.0e-6f);
    EXPECT_NEAR (triangle[3 * N / 4], -1.0f, 1.0e-6f);

    // Saw: sum of sin(n x) / n peaks right after the start and falls from there.
    const float* saw = bank.getTable (2, 10);
    int peakIndex = 0;
    for (int k = 0; k < N; ++k)
        if (saw[k] > saw[peakIndex])
            peakIndex = k;
    // A plain sum of 1,024 harmonics peaks about 2048 / (2 x 1024) = 1 sample after the start, so
    // 8 leaves some room.
    EXPECT_LT (peakIndex, 8);
    EXPECT_GT (saw[N / 4], saw[N / 2 - 8]);
    // At half a cycle every term is sin (n x pi) = 0, whatever the number of harmonics.
    EXPECT_NEAR (saw[N / 2], 0.0f, 1.0e-5f);

    // Square: odd harmonics only, so the second half mirrors the first.
    const float* square = bank.getTable (3, 6);
    for (int k = 0; k < N / 2; ++k)
        ASSERT_NEAR (square[k], -square[k + N / 2], 1.0e-5f);

    // Every factory level is peak-normalised.
    for (int frame = 0; frame < 4; ++frame)
        for (int level = 0; level < WavetableBank::numMipLevels; ++level)
            EXPECT_FLOAT_EQ (peakOf (bank.getTable (frame, level)), 1.0f) << frame << "/" << level;
}

TEST (WavetableBank, GuardSampleEqualsTheFirstSampleOnEveryLevel)
{
    // Covers a resampled frame, a full-length one with an offset, and an empty one, whose silent
    // tables need a matching guard too.
    const auto user = WavetableBank::createFromFrames ({ cycle (777, 1.0), cycle (2048, 3.0, 0.2), {} }, "guard");
    ASSERT_NE (user, nullptr);

    for (const WavetableBank* bank : { &WavetableBank::getFactoryBank(), user.get() })
        for (int frame = 0; frame < bank->getNumFrames(); ++frame)
            for (int level = 0; level < WavetableBank::numMipLevels; ++level)
                EXPECT_EQ (bank->getTable (frame, level)[N], bank->getTable (frame, level)[0])
                    << bank->getName() << " frame " << frame << " level " << level;
}

TEST (WavetableBank, FramesOfAnyLengthBecomeFullLevels)
{
    struct LengthCase
    {
        int length;
        double tolerance; // linear resampling of a coarse cycle is not exact
    };

    // Straight lines between the points of a sine miss it by up to (2 pi / length)^2 / 8: about
    // 1.4e-5 for 600 samples and 5.5e-7 for 3,000. The 2,048-sample frame needs no resampling, so
    // its tolerance only covers float rounding.
    for (const auto& c : { LengthCase { 3000, 1.0e-5 }, LengthCase { 600, 1.0e-4 }, LengthCase { 2048, 1.0e-6 } })
    {
        const auto bank = WavetableBank::createFromFrames ({ cycle (c.length, 1.0) }, "len");
        ASSERT_NE (bank, nullptr);
        ASSERT_EQ (bank->getNumFrames(), 1);

        const float* level10 = bank->getTable (0, 10);
        for (int k = 0; k < N; k += 7)
            ASSERT_NEAR (level10[k], std::sin (twoPi * k / N), c.tolerance) << c.length << " samples, k " << k;
    }
}

TEST (WavetableBank, ExactCycleIsKeptUnchangedBelowTheBudget)
{
    // A 2,048-sample frame is not resampled: harmonics 1..5 pass level 10 as they are.
    std::vector<float> frame ((size_t) N);
    for (int k = 0; k < N; ++k)
        frame[(size_t) k] = static_cast<float> (0.5 * std::sin (twoPi * k / N) + 0.3 * std::cos (twoPi * 5 * k / N));

    const auto bank = WavetableBank::createFromFrames ({ frame }, "exact");
    ASSERT_NE (bank, nullptr);

    // The bank scales each level to peak 1, so the expected table is the source divided by its own
    // peak.
    float peak = 0.0f;
    for (float v : frame)
        peak = std::max (peak, std::abs (v));

    const float* level10 = bank->getTable (0, 10);
    for (int k = 0; k < N; ++k)
        ASSERT_NEAR (level10[k], frame[(size_t) k] / peak, 2.0e-6f) << k;
}

TEST (WavetableBank, DcOffsetIsRemovedAtEveryLevel)
{
    // The second frame swings between -4 and -2 and does not cross zero, so its offset outweighs
    // the wave itself.
    const auto bank = WavetableBank::createFromFrames ({ cycle (1000, 1.0, 0.75), cycle (64, 2.0, -3.0) }, "dc");
    ASSERT_NE (bank, nullptr);

    for (int frame = 0; frame < 2; ++frame)
        for (int level = 0; level < WavetableBank::numMipLevels; ++level)
            EXPECT_NEAR (meanOf (bank->getTable (frame, level)), 0.0, 1.0e-6) << frame << "/" << level;
}

// The tiny and the one-sample frame are constants, so removing DC leaves at most rounding residue.
// Scaling that residue to peak 1 would turn it into full-level noise; the 1e-8 limit catches this.
TEST (WavetableBank, SilentOrDegenerateFramesGiveSilentTablesNotFailures)
{
    const std::vector<float> zeros (2048, 0.0f);
    const std::vector<float> tiny (512, 1.0e-9f);
    const std::vector<float> single { 0.8f };
    const std::vector<float> empty;

    const auto bank = WavetableBank::createFromFrames ({ zeros, tiny, single, empty }, "quiet");
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->getNumFrames(), 4);

    for (int frame = 0; frame < 4; ++frame)
        for (int level = 0; level < WavetableBank::numMipLevels; ++level)
            EXPECT_LE (peakOf (bank->getTable (frame, level)), 1.0e-8f) << frame << "/" << level;
}

TEST (WavetableBank, NonFiniteSourceSamplesDoNotPoisonTheFrame)
{
    auto frame = cycle (2048, 1.0);
    frame[100] = std::numeric_limits<float>::quiet_NaN();
    frame[900] = std::numeric_limits<float>::infinity();

    const auto bank = WavetableBank::createFromFrames ({ frame }, "nan");
    ASSERT_NE (bank, nullptr);
    for (int level = 0; level < WavetableBank::numMipLevels; ++level)
    {
        const float* table = bank->getTable (0, level);
        // Runs to N to include the guard. The peak check below cannot replace this loop, because
        // std::max (peak, NaN) keeps the old peak and peakOf would pass over a NaN.
        for (int k = 0; k <= N; ++k)
            ASSERT_TRUE (std::isfinite (table[k])) << level << "/" << k;
        EXPECT_FLOAT_EQ (peakOf (table), 1.0f);
    }
}

TEST (WavetableBank, LevelZeroIsTheFundamentalAndEvenOnlyFramesStartAtLevelOne)
{
    const auto bank = WavetableBank::createFromFrames ({ cycle (1500, 1.0), cycle (1500, 2.0) }, "harmonics");
    ASSERT_NE (bank, nullptr);

    const float* fundamental = bank->getTable (0, 0);
    EXPECT_FLOAT_EQ (peakOf (fundamental), 1.0f);
    for (int k = 0; k < N; k += 3)
        ASSERT_NEAR (fundamental[k], std::sin (twoPi * k / N), 1.0e-4) << k;

    // The second frame has no fundamental, so level 0 has nothing to hold and must stay silent
    // instead of being scaled up. Level 1 allows two harmonics and is the first to carry it.
    EXPECT_LE (peakOf (bank->getTable (1, 0)), 1.0e-8f);
    const float* second = bank->getTable (1, 1);
    EXPECT_FLOAT_EQ (peakOf (second), 1.0f);
    for (int k = 0; k < N; k += 3)
        ASSERT_NEAR (second[k], std::sin (twoPi * 2 * k / N), 1.0e-4) << k;
}

TEST (WavetableBank, HigherLevelsOnlyAddHarmonics)
{
    // A frame with harmonics 1, 3 and 40: levels 0-1 keep the fundamental,
    // levels 2-5 add the third, level 6 and above the 40th.
    std::vector<float> frame ((size_t) N);
    for (int k = 0; k < N; ++k)
        frame[(size_t) k] = static_cast<float> (std::sin (twoPi * k / N) + 0.5 * std::sin (twoPi * 3 * k / N)
                                                + 0.25 * std::sin (twoPi * 40 * k / N));
    const auto bank = WavetableBank::createFromFrames ({ frame }, "levels");
    ASSERT_NE (bank, nullptr);

    // Each level is scaled to its own peak, so two levels match only if they hold the same
    // harmonics. One more harmonic changes both the shape and the scale.
    auto maxDifference = [&bank] (int a, int b)
    {
        float d = 0.0f;
        for (int k = 0; k < N; ++k)
            d = std::max (d, std::abs (bank->getTable (0, a)[k] - bank->getTable (0, b)[k]));
        return d;
    };

    EXPECT_LT (maxDifference (0, 1), 1.0e-6f);
    EXPECT_GT (maxDifference (1, 2), 0.1f);
    EXPECT_LT (maxDifference (2, 5), 1.0e-6f);
    EXPECT_GT (maxDifference (5, 6), 0.1f);
    EXPECT_LT (maxDifference (6, 10), 1.0e-6f);
}

TEST (WavetableBank, FrameCountIsLimitedTo256)
{
    WavetableBank::Frames frames;
    for (int i = 0; i < 300; ++i)
        frames.push_back (cycle (256, 1.0 + (i % 4)));

    const auto bank = WavetableBank::createFromFrames (frames, "many");
    ASSERT_NE (bank, nullptr);
    // Frames beyond the limit are dropped and the bank is still built; the list is not refused as
    // a whole.
    EXPECT_EQ (bank->getNumFrames(), 256);
    EXPECT_EQ (bank->getTableData().size(), (size_t) 256 * WavetableBank::floatsPerFrame);
}

TEST (WavetableBank, EmptyFrameListGivesNoBankAndNamesAreKept)
{
    // An empty list gives a null pointer, while a list holding an empty frame gives a bank with
    // silent tables, so callers have to check for null.
    EXPECT_EQ (WavetableBank::createFromFrames ({}, "none"), nullptr);

    const auto bank = WavetableBank::createFromFrames ({ cycle (100, 1.0) }, juce::String::fromUTF8 ("Gl\xc3\xa4ss 1"));
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->getName(), juce::String::fromUTF8 ("Gl\xc3\xa4ss 1"));
}
} // namespace
