/*
 * Checks sampleTableLinear, which reads a bank at a level, phase and frame position, against
 * simpler reads of the same tables. makeRampBank supplies banks whose frames differ, and readLevel
 * interpolates within one frame, so a test can form the expected blend itself. Out-of-range
 * arguments are compared with the in-range call they should equal. The last test needs no table as
 * reference: it compares the factory bank's level 0 with std::sin.
 */
#include "engine/sources/WavetableBank.h"
#include "engine/sources/TableSampling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kvane::WavetableBank;
using kvane::ui::sampleTableLinear;

constexpr int N = WavetableBank::tableSize;
constexpr double twoPi = 6.283185307179586476925286766559;

// Frame F carries a second harmonic of weight F / 63, so frames differ at level 1 and up.
std::shared_ptr<const WavetableBank> makeRampBank (int frames)
{
    WavetableBank::Frames list;
    for (int f = 0; f < frames; ++f)
    {
        std::vector<float> frame ((size_t) N);
        // The divisor stays 63 whatever the frame count: 64 frames reach weight 1, but 8 frames
        // only 7 / 63 = 0.11.
        for (int k = 0; k < N; ++k)
            frame[(size_t) k] = static_cast<float> (std::sin (twoPi * k / N) + f / 63.0 * std::sin (twoPi * 2 * k / N));
        list.push_back (frame);
    }
    return WavetableBank::createFromFrames (list, "ramp");
}

// Needs a phase in [0, 1): the cast truncates, and in the last interval t[i + 1] is t[N], the
// sample stored after the cycle.
float readLevel (const WavetableBank& bank, int frame, int level, double phase)
{
    const float* t = bank.getTable (frame, level);
    const double x = phase * N;
    const int i = static_cast<int> (x);
    const float f = static_cast<float> (x - i);
    return t[i] + (t[i + 1] - t[i]) * f;
}

TEST (TableSampling, BlendsTheTwoFramesAroundThePosition)
{
    const auto bank = makeRampBank (64);
    ASSERT_NE (bank, nullptr);

    // 63 x 0.5 = 31.5: frames 31 and 32, half each.
    for (double phase : { 0.0, 0.1, 0.3, 0.77 })
    {
        // Mind the argument order: readLevel takes frame, level, phase, while sampleTableLinear
        // takes level, phase, position.
        const float expected = 0.5f * (readLevel (*bank, 31, 3, phase) + readLevel (*bank, 32, 3, phase));
        EXPECT_NEAR (sampleTableLinear (*bank, 3, phase, 0.5f), expected, 1.0e-6f) << phase;
    }

    // Whole positions land exactly on one frame.
    EXPECT_FLOAT_EQ (sampleTableLinear (*bank, 3, 0.2, 0.0f), readLevel (*bank, 0, 3, 0.2));
    EXPECT_FLOAT_EQ (sampleTableLinear (*bank, 3, 0.2, 1.0f), readLevel (*bank, 63, 3, 0.2));
}

TEST (TableSampling, OutOfRangeInputsAreWrappedOrClamped)
{
    const auto bank = makeRampBank (8);
    ASSERT_NE (bank, nullptr);
    const auto& b = *bank;

    struct Case
    {
        const char* what;
        float got;
        float expected;
    };

    // Position 0.3 over 8 frames is 0.3 x 7 = 2.1, so the phase and level cases also blend two
    // frames. The tiny negative phase matters because -1.0e-20 plus 1 rounds to exactly 1.0, one
    // past the valid range, unless it is brought back to 0.
    const Case cases[] {
        { "phase above 1 wraps", sampleTableLinear (b, 4, 1.25, 0.3f), sampleTableLinear (b, 4, 0.25, 0.3f) },
        { "negative phase wraps", sampleTableLinear (b, 4, -0.75, 0.3f), sampleTableLinear (b, 4, 0.25, 0.3f) },
        { "tiny negative phase reads phase 0", sampleTableLinear (b, 4, -1.0e-20, 0.3f), sampleTableLinear (b, 4, 0.0, 0.3f) },
        { "level above 10 is level 10", sampleTableLinear (b, 15, 0.4, 0.3f), sampleTableLinear (b, 10, 0.4, 0.3f) },
        { "negative level is level 0", sampleTableLinear (b, -3, 0.4, 0.3f), sampleTableLinear (b, 0, 0.4, 0.3f) },
        { "position below 0 is the first frame", sampleTableLinear (b, 4, 0.4, -2.0f), sampleTableLinear (b, 4, 0.4, 0.0f) },
        { "position above 1 is the last frame", sampleTableLinear (b, 4, 0.4, 7.0f), sampleTableLinear (b, 4, 0.4, 1.0f) },
        { "NaN position is the first frame", sampleTableLinear (b, 4, 0.4, std::numeric_limits<float>::quiet_NaN()),
          sampleTableLinear (b, 4, 0.4, 0.0f) },
        { "NaN phase reads phase 0", sampleTableLinear (b, 4, std::numeric_limits<double>::quiet_NaN(), 0.3f),
          sampleTableLinear (b, 4, 0.0, 0.3f) },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, 1.0e-6f) << c.what;
}

TEST (TableSampling, SingleFrameBankIgnoresThePosition)
{
    const auto& factory = WavetableBank::getFactoryBank();
    // The inner parentheses pick the iterator constructor, copying N samples; the outer braces
    // make a list of that one frame.
    const auto single = WavetableBank::createFromFrames (
        { std::vector<float> (factory.getTable (2, 10), factory.getTable (2, 10) + N) }, "one");
    ASSERT_NE (single, nullptr);

    for (float position : { 0.0f, 0.4f, 1.0f })
        EXPECT_FLOAT_EQ (sampleTableLinear (*single, 7, 0.123, position), readLevel (*single, 0, 7, 0.123));
}

TEST (TableSampling, FactoryLevelZeroReadsASine)
{
    const auto& factory = WavetableBank::getFactoryBank();
    // Linear interpolation of a sine misses by up to (2 pi / N)^2 / 8, about 1.2e-6 for 2048
    // samples, hence the tolerance of 2.0e-6.
    for (double phase = 0.0; phase < 1.0; phase += 0.0371)
        ASSERT_NEAR (sampleTableLinear (factory, 0, phase, 0.66f), std::sin (twoPi * phase), 2.0e-6) << phase;
}
} // namespace
