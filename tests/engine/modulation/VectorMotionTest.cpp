/*
 * Checks VectorMotion, which turns a running phase into x and y offsets, and the function that
 * turns an x and y position into four corner gains. The motion tests build a generator from
 * settings, tick it a known number of times and compare the offsets or the cycle position with
 * values worked out from rate and tempo. The gain tests compare computeVectorCornerGains first
 * with figures worked by hand, then bit for bit with a scalar version written out here.
 */
#include "engine/modulation/VectorMotion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
using kvane::VectorMotion;
using kvane::VectorMotionSettings;

constexpr double twoPi = 6.283185307179586476925286766559;

// Turns the motion on, since offsets stay 0 while it is off. Settings not named here keep their
// defaults, and tests change single fields before passing the result to prepared.
VectorMotionSettings enabled (int shape, float rateHz = 1.0f)
{
    VectorMotionSettings s;
    s.vectorMotionEnabled = true;
    s.vectorMotionShape = shape;
    s.vectorMotionRateHz = rateHz;
    return s;
}

VectorMotion prepared (const VectorMotionSettings& s, double rate = 48000.0)
{
    VectorMotion m;
    m.prepare (rate);
    m.setSettings (s);
    return m;
}

TEST (VectorMotion, OrbitStartsOnTheRightAndTurnsByDirection)
{
    auto clockwise = prepared (enabled (VectorMotion::orbit, 2.0f));
    const auto first = clockwise.tick();
    // tick moves the phase before it reads it, so the first output is already one step of 2 /
    // 48000 cycles along, on a circle of radius 0.5.
    EXPECT_NEAR (first.x, 0.5 * std::cos (twoPi * 2.0 / 48000.0), 1.0e-6);
    EXPECT_NEAR (first.y, 0.5 * std::sin (twoPi * 2.0 / 48000.0), 1.0e-6);
    EXPECT_GT (first.y, 0.0f);

    auto s = enabled (VectorMotion::orbit, 2.0f);
    s.vectorMotionDirection = 1;
    auto counter = prepared (s);
    // Direction 1 runs the circle the other way, so the first step takes y below 0 instead of
    // above.
    EXPECT_LT (counter.tick().y, 0.0f);
}

TEST (VectorMotion, DiamondCornersFollowTheTriangle)
{
    // At 0.01 Hz one tick moves the phase by about 2e-7, so the output is still at the corner
    // within the tolerance.
    auto m = prepared (enabled (VectorMotion::diamond, 0.01f));
    const auto start = m.tick();
    EXPECT_NEAR (start.x, -0.5f, 1.0e-5f);
    EXPECT_NEAR (start.y, 0.0f, 1.0e-5f);

    auto quarter = enabled (VectorMotion::diamond, 0.01f);
    // A quarter of a cycle leads from the corner at (-0.5, 0) to the one at (0, 0.5); the offset
    // also shows in the phase put out.
    quarter.vectorMotionPhase = 0.25f;
    auto q = prepared (quarter);
    const auto atQuarter = q.tick();
    EXPECT_NEAR (atQuarter.x, 0.0f, 1.0e-5f);
    EXPECT_NEAR (atQuarter.y, 0.5f, 1.0e-5f);
    EXPECT_NEAR (atQuarter.phase, 0.25f, 1.0e-5f);
}

TEST (VectorMotion, RatesInHertzOrSyncedToTheTempo)
{
    const struct
    {
        int rateMode, syncRate;
        float hz;
        // A synced rate is BPM / 60 divided by the beats in a cycle: at 120 BPM, "1/16T" is a
        // sixth of a beat and gives 2 * 6 = 12 cycles a second, and four bars give 2 / 16 = 0.125.
        double bpm, cyclesPerSecond;
    } cases[] {
        { 1, 2, 0.2f, 120.0, 0.5 },     // "1 Bar": a cycle every 2 s
        { 1, 8, 0.2f, 120.0, 12.0 },    // "1/16T"
        { 1, 0, 0.2f, 120.0, 0.125 },   // "4 Bars"
        { 1, 42, 0.2f, 120.0, 0.5 },    // unknown rates last a bar
        { 1, 4, 0.2f, 1000.0, 400.0 / 60.0 }, // tempo held to 400 BPM
        { 0, 8, 3.0f, 120.0, 3.0 },
        { 0, 0, 50.0f, 120.0, 20.0 },   // held to 20 Hz
    };
    for (const auto& c : cases)
    {
        auto s = enabled (VectorMotion::orbit, c.hz);
        s.vectorMotionRateMode = c.rateMode;
        s.vectorMotionSyncRate = c.syncRate;
        auto m = prepared (s);
        m.setTempo (c.bpm);
        for (int i = 0; i < 1000; ++i)
            m.tick();
        // For the row at 12 cycles a second, 1000 ticks come to 0.25 of a cycle.
        const double expected = std::fmod (c.cyclesPerSecond * 1000.0 / 48000.0, 1.0);
        EXPECT_NEAR (m.getCyclePosition(), expected, 1.0e-9) << c.rateMode << " " << c.syncRate;
    }
}

TEST (VectorMotion, RandomSmoothGlidesToItsFirstPointWhateverTheDirection)
{
    for (const int direction : { 0, 1 })
    {
        auto s = enabled (VectorMotion::randomSmooth, 1.0f);
        s.vectorMotionDirection = direction;
        auto m = prepared (s, 1000.0);
        VectorMotion::Output last;
        // At 1 Hz and a rate of 1000, 999 ticks reach 0.999 of the cycle, where the glide has all
        // but arrived. The target is the same in both passes, so the random sequence must start
        // alike in each new generator.
        for (int i = 0; i < 999; ++i)
            last = m.tick();
        EXPECT_NEAR (last.x, -0.4738663f, 1.0e-4f);
        EXPECT_NEAR (last.y, -0.1362430f, 1.0e-4f);

        // The next cycle leaves from where this one arrived.
        const auto next = m.tick();
        // The sum of a thousand steps of 0.001 may land just below or above 1; the point is the
        // same on either side of the wrap.
        EXPECT_NEAR (next.x, -0.4738663f, 1.0e-4f);
        EXPECT_NEAR (next.y, -0.1362430f, 1.0e-4f);
    }
}

TEST (VectorMotion, DepthAndSwitchShapeTheOffsetsOnly)
{
    auto vertical = enabled (VectorMotion::orbit, 5.0f);
    vertical.vectorMotionDepthX = 0.0f;
    auto m = prepared (vertical);
    float largestY = 0.0f;
    // One second holds five whole cycles, so y is sure to pass its peak.
    for (int i = 0; i < 48000; ++i)
    {
        const auto out = m.tick();
        ASSERT_EQ (out.x, 0.0f);
        largestY = std::max (largestY, std::abs (out.y));
    }
    EXPECT_NEAR (largestY, 0.5f, 1.0e-3f);

    // Off, the generator keeps running: the phase moves, the offsets stay 0.
    auto off = enabled (VectorMotion::orbit, 5.0f);
    off.vectorMotionEnabled = false;
    auto silent = prepared (off);
    for (int i = 0; i < 100; ++i)
        silent.tick();
    EXPECT_EQ (silent.getOutput().x, 0.0f);
    // 100 ticks at 5 Hz bring the phase to about 0.01.
    EXPECT_GT (silent.getOutput().phase, 0.0f);
}

TEST (VectorMotion, RetriggerRestartsOnlyInRetrigMode)
{
    auto free = prepared (enabled (VectorMotion::orbit, 5.0f));
    for (int i = 0; i < 1000; ++i)
        free.tick();
    free.retrigger();
    // The position is about 0.104 by now and has not wrapped, so anything above 0 means that no
    // restart took place.
    EXPECT_GT (free.getCyclePosition(), 0.0);

    auto s = enabled (VectorMotion::orbit, 5.0f);
    s.vectorMotionRetrigger = 1;
    auto retrig = prepared (s);
    for (int i = 0; i < 1000; ++i)
        retrig.tick();
    retrig.retrigger();
    EXPECT_EQ (retrig.getCyclePosition(), 0.0);
}

TEST (VectorMotion, SettingsAreClampedAndPhaseWrapped)
{
    VectorMotionSettings s;
    s.vectorMotionRateHz = 0.0f;
    s.vectorMotionDepthX = 3.0f;
    s.vectorMotionDepthY = std::nanf ("");
    s.vectorMotionPhase = -1.25f;
    VectorMotion m;
    // Settings are repaired even before prepare. The phase wraps by whole cycles, so -1.25 becomes
    // 0.75 rather than being clamped to 0.
    m.setSettings (s);
    EXPECT_EQ (m.getSettings().vectorMotionRateHz, 0.01f);
    EXPECT_EQ (m.getSettings().vectorMotionDepthX, 1.0f);
    EXPECT_EQ (m.getSettings().vectorMotionDepthY, 1.0f);
    EXPECT_FLOAT_EQ (m.getSettings().vectorMotionPhase, 0.75f);
}

TEST (VectorCornerGains, EqualPowerAtFullAmountUnityAtNone)
{
    const struct
    {
        float x, y, amount;
        float a, b, c, d;
    } cases[] {
        { 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f },
        { 0.5f, 0.5f, 0.5f, 0.75f, 0.75f, 0.75f, 0.75f },
        { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
        { 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f },
        { -3.0f, 7.0f, 2.0f, 1.0f, 0.0f, 0.0f, 0.0f }, // clamped
        { 0.3f, 0.8f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        const auto g = kvane::computeVectorCornerGains (c.x, c.y, c.amount);
        EXPECT_NEAR (g[0], c.a, 1.0e-6f);
        EXPECT_NEAR (g[1], c.b, 1.0e-6f);
        EXPECT_NEAR (g[2], c.c, 1.0e-6f);
        EXPECT_NEAR (g[3], c.d, 1.0e-6f);
    }

    // 0.125 is exact in binary, so both loops reach 1 itself. At full amount the squared gains are
    // the four products, which add up to 1.
    for (float x = 0.0f; x <= 1.0f; x += 0.125f)
        for (float y = 0.0f; y <= 1.0f; y += 0.125f)
        {
            const auto g = kvane::computeVectorCornerGains (x, y, 1.0f);
            EXPECT_NEAR (g[0] * g[0] + g[1] * g[1] + g[2] * g[2] + g[3] * g[3], 1.0f, 1.0e-5f);
        }
}

// The gains from their scalar definition: each input NaN-or-clamped to 0..1,
// then corner k's gain is 1 + (sqrt (p_k) - 1) a for its product p_k, and 0
// for the square root of a product at or below 0.
std::array<float, 4> cornerGainsByDefinition (float x, float y, float amount)
{
    // The NaN test has to come first, as std::clamp would hand a NaN back.
    const auto unit = [] (float v) { return std::isnan (v) ? 0.0f : std::clamp (v, 0.0f, 1.0f); };
    x = unit (x);
    y = unit (y);
    const float a = unit (amount);
    const float products[] { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };
    std::array<float, 4> gains;
    // Bits are compared below, so the order of operations counts: the same formula rearranged
    // could round differently.
    for (std::size_t k = 0; k < 4; ++k)
        gains[k] = ((products[k] > 0.0f ? std::sqrt (products[k]) : 0.0f) - 1.0f) * a + 1.0f;
    return gains;
}

TEST (VectorCornerGains, TheLanesGiveTheScalarGainsBitForBitWhateverTheInput)
{
    // Edges of the clamp (a NaN, either zero, infinities, the ends, just
    // outside them, a subnormal), and values inside.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float inputs[] { nan, -0.0f, 0.0f, inf, -inf, 1.0f, -1.0e-7f, 1.0000001f, 1.0e-40f,
                           0.5f, 0.2500001f, 0.37f, 0.999f, 1.0e-3f, 3.0f, -2.0f };
    for (const float x : inputs)
        for (const float y : inputs)
            for (const float a : inputs)
            {
                const auto lanes = kvane::computeVectorCornerGains (x, y, a);
                const auto scalar = cornerGainsByDefinition (x, y, a);
                // Compared as bits because == takes -0 for 0 and finds a NaN unequal to itself.
                for (std::size_t k = 0; k < 4; ++k)
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (lanes[k]), std::bit_cast<std::uint32_t> (scalar[k]))
                        << "x " << x << " y " << y << " amount " << a << " corner " << k << ": " << lanes[k] << " vs "
                        << scalar[k];
            }
}
} // namespace
