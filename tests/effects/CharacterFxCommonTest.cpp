// Behaviour the three character effects share: the exact idle pass-through,
// the clean restart after idle and after the slot's bypass reset, the limits
// of the modulation offsets, defaults for non-finite settings, sanitised
// input, the quality crossfade leaving the extra states at rest, and a soak
// with random settings and modulation.

#include "CharacterFxTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using namespace kvane::test;

template <typename Kind>
class CharacterFx : public ::testing::Test
{
};

using Kinds = ::testing::Types<PhaseReactorKind, FerrixKind, ThermionKind>;

struct KindNames
{
    template <typename Kind>
    static std::string GetName (int) { return Kind::name; }
};
TYPED_TEST_SUITE (CharacterFx, Kinds, KindNames);

template <typename Kind>
void expectIdentical (const StereoBuffer& a, const StereoBuffer& b, int begin, int end)
{
    for (int i = begin; i < end; ++i)
    {
        ASSERT_EQ (a.left[(size_t) i], b.left[(size_t) i]) << Kind::name << " sample " << i;
        ASSERT_EQ (a.right[(size_t) i], b.right[(size_t) i]) << Kind::name << " sample " << i;
    }
}

TYPED_TEST (CharacterFx, AllAmountsZeroPassesTheInputExactly)
{
    using Kind = TypeParam;
    for (bool keepLow : { false, true })
    {
        auto s = Kind::silent (Kind::defaults());
        s.keepLow = keepLow;
        auto fx = prepared<Kind> (s);
        const auto input = noise (4096, 2.0f);
        auto out = input;
        run (fx, out);
        expectIdentical<Kind> (out, input, 0, 4096);
    }

    // Ramping down from a sounding setting: exact once the 30 ms ramps are over.
    auto fx = prepared<Kind> (Kind::defaults());
    auto warm = noise (2000, 1.0f, 7);
    run (fx, warm);
    fx.applySettings (Kind::silent (Kind::defaults()));
    const auto input = noise (4800, 1.0f, 8);
    auto out = input;
    run (fx, out);
    expectIdentical<Kind> (out, input, 1441, 4800);
}

// After idle, and after the slot's bypass reset, the effect sounds exactly
// like a fresh instance: no state of the earlier signal is left.
TYPED_TEST (CharacterFx, IdleAndBypassResetStartFromClearedStates)
{
    using Kind = TypeParam;
    const auto sounding = Kind::defaults();
    const auto silent = Kind::silent (sounding);
    const auto tail = noise (1024, 0.8f, 3);

    // A: sounding, ramps down into idle, back up. B: idle from the start.
    auto a = prepared<Kind> (sounding);
    auto warm = noise (3000, 0.8f, 2);
    run (a, warm);
    a.applySettings (silent);
    auto quiet = noise (3000, 0.8f, 4);
    run (a, quiet);
    auto b = prepared<Kind> (silent);
    auto bQuiet = noise (16, 0.8f, 5);
    run (b, bQuiet);

    a.applySettings (sounding);
    b.applySettings (sounding);
    auto outA = tail, outB = tail;
    run (a, outA);
    run (b, outB);
    expectIdentical<Kind> (outA, outB, 0, 1024);

    // Bypass reset (called every sample while the slot is faded out) against
    // a freshly prepared instance with the same settings.
    auto c = prepared<Kind> (sounding);
    auto cWarm = noise (3000, 0.8f, 6);
    run (c, cWarm);
    for (int i = 0; i < 100; ++i)
        c.bypassReset();
    auto fresh = prepared<Kind> (sounding);
    auto outC = tail, outFresh = tail;
    run (c, outC);
    run (fresh, outFresh);
    expectIdentical<Kind> (outC, outFresh, 0, 1024);
}

TYPED_TEST (CharacterFx, ModulationOffsetsAreLimited)
{
    using Kind = TypeParam;
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // For each offset: the value handed in and the value it must act as.
    const std::pair<float, float> amountCases[] = { { 3.0f, 1.0f }, { -3.0f, -1.0f }, { nan, 0.0f } };
    const std::pair<float, float> frequencyCases[] = { { 6.0f, 4.0f }, { -9.0f, -4.0f }, { nan, 0.0f } };

    auto s = Kind::defaults();
    if constexpr (std::is_same_v<Kind, PhaseReactorKind>)
        s.twist = s.bite = s.coupling = 0.5f; // leave room both ways

    for (int index = 0; index < 4; ++index)
    {
        const bool frequency = index == Kind::frequencyOffset;
        for (auto [given, effective] : frequency ? frequencyCases : amountCases)
        {
            float offsetsGiven[4] = {}, offsetsEffective[4] = {};
            offsetsGiven[index] = given;
            offsetsEffective[index] = effective;

            auto a = prepared<Kind> (s);
            auto b = prepared<Kind> (s);
            auto outA = noise (2048, 0.7f), outB = outA;
            for (size_t i = 0; i < outA.left.size(); ++i)
            {
                a.setModulation (offsetsGiven[0], offsetsGiven[1], offsetsGiven[2], offsetsGiven[3]);
                b.setModulation (offsetsEffective[0], offsetsEffective[1], offsetsEffective[2], offsetsEffective[3]);
                a.process (outA.left[i], outA.right[i]);
                b.process (outB.left[i], outB.right[i]);
            }
            SCOPED_TRACE (::testing::Message() << "offset " << index << " given " << given);
            expectIdentical<Kind> (outA, outB, 0, 2048);
        }
    }
}

TYPED_TEST (CharacterFx, NonFiniteSettingsTakeTheirDefaults)
{
    using Kind = TypeParam;
    const auto input = noise (1024, 0.7f);
    auto reference = prepared<Kind> (Kind::defaults());
    auto expected = input;
    run (reference, expected);

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
        for (const auto& s : Kind::nonFiniteFields (bad))
        {
            auto fx = prepared<Kind> (s);
            auto out = input;
            run (fx, out);
            expectIdentical<Kind> (out, expected, 0, 1024);
        }
}

TYPED_TEST (CharacterFx, BadSamplesAreProcessedAsTheirCleanValue)
{
    using Kind = TypeParam;
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float limit = Kind::clampsInputTo8 ? 8.0f : 20.0f;
    // Sample fed, sample it must act as.
    const std::pair<float, float> cases[] = { { std::numeric_limits<float>::quiet_NaN(), 0.0f },
                                              { inf, 0.0f },
                                              { -inf, 0.0f },
                                              { 1.0e-40f, 0.0f },
                                              { 20.0f, limit },
                                              { -20.0f, -limit } };
    for (auto [fed, clean] : cases)
    {
        auto a = prepared<Kind> (Kind::defaults());
        auto b = prepared<Kind> (Kind::defaults());
        auto outA = noise (512, 0.5f), outB = outA;
        for (size_t i = 100; i < 120; ++i)
        {
            outA.left[i] = fed;
            outB.left[i] = clean;
        }
        run (a, outA);
        run (b, outB);
        SCOPED_TRACE (::testing::Message() << "fed " << fed);
        expectIdentical<Kind> (outA, outB, 0, 512);
    }
}

TYPED_TEST (CharacterFx, SampleRateIsHeldToItsRange)
{
    using Kind = TypeParam;
    const std::pair<double, double> cases[] = { { 4000.0, 8000.0 },
                                                { 1.0e6, 384000.0 },
                                                { std::numeric_limits<double>::infinity(), 48000.0 },
                                                { std::numeric_limits<double>::quiet_NaN(), 48000.0 } };
    for (auto [given, effective] : cases)
    {
        auto a = prepared<Kind> (Kind::defaults(), given);
        auto b = prepared<Kind> (Kind::defaults(), effective);
        auto outA = noise (1024, 0.5f), outB = outA;
        run (a, outA);
        run (b, outB);
        SCOPED_TRACE (::testing::Message() << "rate " << given);
        expectIdentical<Kind> (outA, outB, 0, 1024);
    }
}

// Leaving HIGH quality zeroes the states only HIGH computes once the 30 ms
// crossfade is over: an instance that went HIGH -> ECO -> HIGH then sounds
// exactly like one that was ECO until the same moment.
template <typename Kind>
class CharacterFxQuality : public ::testing::Test
{
};
using KindsWithQuality = ::testing::Types<PhaseReactorKind, FerrixKind>;
TYPED_TEST_SUITE (CharacterFxQuality, KindsWithQuality, KindNames);

TYPED_TEST (CharacterFxQuality, CrossfadeLeavesTheExtraStatesAtRest)
{
    using Kind = TypeParam;
    const auto high = Kind::withQuality (Kind::defaults(), true);
    const auto eco = Kind::withQuality (Kind::defaults(), false);
    auto a = prepared<Kind> (high);
    auto b = prepared<Kind> (eco);
    auto outA = noise (6000, 0.6f), outB = outA;
    run (a, outA, 0, 1000);
    run (b, outB, 0, 1000);
    a.applySettings (eco);
    run (a, outA, 1000, 4000); // crossfade done after 1440 samples
    run (b, outB, 1000, 4000);
    // Switch back on a coefficient refresh (every 16 samples), so both
    // compute their upper coefficients before using them.
    a.applySettings (high);
    b.applySettings (high);
    run (a, outA, 4000, 6000);
    run (b, outB, 4000, 6000);
    expectIdentical<Kind> (outA, outB, 4000, 6000);
}

// Random settings every block and random modulation every sample, with a few
// bad samples mixed in: the output stays finite and below +24 dBFS.
TYPED_TEST (CharacterFx, RandomParameterSoakStaysFiniteAndBounded)
{
    using Kind = TypeParam;
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> offset (-1.5f, 1.5f), octaves (-6.0f, 6.0f), sample (-1.0f, 1.0f);
    constexpr float limit = 15.85f; // +24 dBFS

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        typename Kind::Effect fx;
        fx.prepare (rate);
        fx.reset();
        float peak = 0.0f;
        for (int block = 0; block < 400; ++block)
        {
            fx.applySettings (Kind::random (rng));
            if (block % 37 == 5)
                fx.reset();
            for (int i = 0; i < 64; ++i)
            {
                if (block % 50 == 20)
                {
                    fx.bypassReset();
                    continue;
                }
                float mod[4] = { offset (rng), offset (rng), offset (rng), offset (rng) };
                mod[Kind::frequencyOffset] = octaves (rng);
                fx.setModulation (mod[0], mod[1], mod[2], mod[3]);
                float l = sample (rng), r = sample (rng);
                if (i == 13 && block % 11 == 0)
                    l = std::numeric_limits<float>::quiet_NaN();
                fx.process (l, r);
                ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << block << ":" << i;
                peak = std::max ({ peak, std::abs (l), std::abs (r) });
            }
        }
        EXPECT_LT (peak, limit) << rate;
        EXPECT_GT (peak, 0.01f) << rate;
    }
}
} // namespace
