// A character effect run a block at a time (processBlock) gives bit for bit
// what it gives one sample at a time, with the gain reduction the slot would
// read after each sample, through settings ramps and modulation that settle
// inside a block, every shape, mode and quality (random records), idle
// stretches, input that stands still, tiny input whose cascade runs into
// subnormals and input beyond float range.

#include "CharacterFxTestKinds.h"

#include "effects/FxMeters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

namespace
{
using namespace kvane::test;

// The fixture holds nothing; it exists so that each effect kind can be handed to the typed test as
// TypeParam.
template <typename Kind>
class CharacterFxBlock : public ::testing::Test
{
};

struct KindNames
{
    // GoogleTest calls this with the index of the type and puts the returned text in the test's
    // name, so a failure shows the effect instead of a number.
    template <typename Kind>
    static std::string GetName (int)
    {
        return Kind::name;
    }
};

using KindsWithBlocks = ::testing::Types<PhaseReactorKind, ThermionKind>;
TYPED_TEST_SUITE (CharacterFxBlock, KindsWithBlocks, KindNames);

enum class Change
{
    none,
    defaults,
    random,
    silent, // every amount 0: the idle pass-through
    modulate,
    unmodulate,
};

enum class Signal
{
    music,
    silence, // the shapers' input stands still
    tiny,    // normal floats whose cascade outputs fall below float's normal range
    huge,    // overflows inside the effect
};

struct Stretch
{
    // Applied once, before the first block of the stretch. Settings and offsets stay in force
    // afterwards, so Change::none carries on with whatever earlier stretches left.
    Change change;
    Signal signal;
    int samples;
    // The longest block. The last one takes the remainder: 600 samples in blocks of 64 give nine
    // full blocks and one of 24.
    int block;
};

// The order matters, since both instances keep their state from one stretch to the next.
// Modulation set in the third stretch lasts until unmodulate in the ninth, so silence, tiny and
// huge input run with offsets applied.
constexpr Stretch script[] {
    { Change::none, Signal::music, 600, 64 },        { Change::random, Signal::music, 2000, 64 },
    { Change::modulate, Signal::music, 6000, 37 },   { Change::random, Signal::music, 3000, 64 },
    { Change::none, Signal::silence, 300, 64 },      { Change::none, Signal::tiny, 700, 64 },
    { Change::none, Signal::huge, 64, 16 },          { Change::none, Signal::music, 500, 100 },
    { Change::unmodulate, Signal::music, 5000, 64 }, { Change::silent, Signal::music, 2000, 50 },
    { Change::random, Signal::tiny, 1600, 64 },      { Change::defaults, Signal::music, 2500, 1 },
    { Change::random, Signal::music, 2000, 7 },      { Change::random, Signal::silence, 2000, 64 },
};

float signal (Signal kind, int i, int channel)
{
    const float music = 0.7f * std::sin (0.021f * (float) i + 0.9f * (float) channel) + 0.3f * std::sin (0.37f * (float) i);
    switch (kind)
    {
        case Signal::silence: return 0.0f;
        // 1.0e-37 is still above the smallest normal float, about 1.18e-38, so the input itself is
        // not subnormal.
        case Signal::tiny: return 1.0e-37f * (music > 0.0f ? 1.0f : -1.0f);
        // Neighbouring samples have opposite signs, so even their difference, 6.0e38, is beyond
        // the float maximum of about 3.4e38.
        case Signal::huge: return (i & 1) != 0 ? 3.0e38f : -3.0e38f;
        default: return music;
    }
}

template <typename Effect>
float reading (const Effect& fx)
{
    // An effect without a gain reduction getter reads 0 on both sides, so the meter checks below
    // compile and hold for it too.
    if constexpr (requires { fx.getGainReductionDb(); })
        return fx.getGainReductionDb();
    else
        return 0.0f;
}

void expectSameBits (float a, float b, const char* what, unsigned seed, int stretch, int sample)
{
    // Comparing bits tells -0 from +0 and lets a NaN match a NaN with the same bits, neither of
    // which a float comparison does.
    ASSERT_EQ (std::bit_cast<std::uint32_t> (a), std::bit_cast<std::uint32_t> (b))
        << what << ", seed " << seed << ", stretch " << stretch << ", sample " << sample << ": " << a << " against " << b;
}

TYPED_TEST (CharacterFxBlock, ABlockGivesWhatItsSamplesGiveOneAtATime)
{
    using Kind = TypeParam;
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        std::mt19937 rng (seed);
        auto settings = Kind::defaults();
        auto bySample = prepared<Kind> (settings), byBlock = prepared<Kind> (settings);
        std::array<float, 4> offsets {};
        // Counts samples across stretches, so the phase of the music runs on when the block length
        // or the settings change.
        int at = 0;
        for (int s = 0; s < (int) std::size (script); ++s)
        {
            const auto& stretch = script[s];
            switch (stretch.change)
            {
                case Change::defaults: settings = Kind::defaults(); break;
                case Change::random: settings = Kind::random (rng); break;
                case Change::silent: settings = Kind::silent (settings); break;
                case Change::modulate: offsets = { 0.3f, -0.7f, 0.25f, -0.4f }; break;
                case Change::unmodulate: offsets = {}; break;
                case Change::none: break;
            }
            bySample.applySettings (settings);
            byBlock.applySettings (settings);

            for (int from = 0; from < stretch.samples; from += stretch.block)
            {
                const int n = std::min (stretch.block, stretch.samples - from);
                std::vector<float> l1 (n), r1 (n);
                for (int i = 0; i < n; ++i)
                {
                    l1[(size_t) i] = signal (stretch.signal, at + i, 0);
                    r1[(size_t) i] = signal (stretch.signal, at + i, 1);
                }
                // Both paths write over their input, so the copy has to be taken before either
                // runs.
                auto l2 = l1, r2 = r1;
                at += n;

                float peak1 = 0.0f, peak2 = 0.0f;
                for (int i = 0; i < n; ++i)
                {
                    // Set before each sample here but once per block below, so processBlock has to
                    // keep the offsets in force for all n samples.
                    bySample.setModulation (offsets[0], offsets[1], offsets[2], offsets[3]);
                    bySample.process (l1[(size_t) i], r1[(size_t) i]);
                    kvane::FxRackMeters::capture (peak1, reading (bySample));
                }
                byBlock.setModulation (offsets[0], offsets[1], offsets[2], offsets[3]);
                byBlock.processBlock (l2.data(), r2.data(), n, peak2);

                for (int i = 0; i < n; ++i)
                {
                    expectSameBits (l1[(size_t) i], l2[(size_t) i], "left", seed, s, from + i);
                    expectSameBits (r1[(size_t) i], r2[(size_t) i], "right", seed, s, from + i);
                }
                expectSameBits (peak1, peak2, "gain reduction", seed, s, from);
                // The peak alone could hide a different final reading, so the value left after the
                // block is compared as well.
                expectSameBits (reading (bySample), reading (byBlock), "reading", seed, s, from);
            }
        }
    }
}
} // namespace
