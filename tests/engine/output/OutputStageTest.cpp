/*
 * The tests send single values or whole blocks through a stereo gain that ramps to its target,
 * covers a jump with a decaying offset on request and turns unusable samples into zero.
 * makeStage() gives a new stage at a known rate, and run() pushes one value through both channels,
 * so the ramp, the last output and a pending declick carry over from call to call. The last test
 * takes process() as the reference and demands the same bits, and the same state afterwards, from
 * processBlock().
 */
#include "engine/output/OutputStage.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using kvane::OutputStage;

OutputStage makeStage (double rate)
{
    OutputStage stage;
    stage.setSampleRate (rate);
    return stage;
}

// Both channels get the same value and only the left one is returned, so a difference between
// channels cannot be seen through this helper.
float run (OutputStage& stage, float in)
{
    float l = in, r = in;
    stage.process (l, r);
    return l;
}

TEST (OutputStage, GainRampTakesTenMillisecondsAndLandsExactly)
{
    auto stage = makeStage (48000.0);
    stage.setGain (0.0f);
    // 10 ms at 48 kHz is 480 samples.
    EXPECT_EQ (stage.getRampSamplesLeft(), 480);

    // This runs 479 samples, one short of the whole ramp, so the gain must still be above its
    // target.
    for (int i = 1; i < 480; ++i)
        run (stage, 1.0f);
    EXPECT_GT (stage.getGain(), 0.0f);
    EXPECT_EQ (run (stage, 1.0f), 0.0f); // the 480th sample is exactly the target
    EXPECT_EQ (stage.getGain(), 0.0f);

    // The same value every block never restarts a ramp.
    stage.setGain (1.0f);
    for (int i = 0; i < 100; ++i)
        run (stage, 1.0f);
    stage.setGain (1.0f);
    // The new ramp started at 480 and 100 samples have gone by. A restart by the repeated
    // setGain() would read 480 here.
    EXPECT_EQ (stage.getRampSamplesLeft(), 380);
}

TEST (OutputStage, GainIsLimitedToZeroToFour)
{
    // Infinity still compares as larger than 4 and is held there. NaN has no order, so it is
    // tested apart below and falls back to unity.
    const std::pair<float, float> cases[] {
        { 10.0f, 4.0f }, { -1.0f, 0.0f }, { std::numeric_limits<float>::infinity(), 4.0f },
    };
    for (const auto& [gain, expected] : cases)
    {
        auto stage = makeStage (48000.0);
        stage.setGain (gain);
        EXPECT_EQ (stage.getGainTarget(), expected) << gain;
    }

    auto stage = makeStage (48000.0);
    stage.setGain (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (stage.getGainTarget(), 1.0f);
}

TEST (OutputStage, DeclickStartsAtTheLastSampleAndDecaysInTwoMilliseconds)
{
    auto stage = makeStage (48000.0);
    run (stage, 0.5f);
    stage.requestDeclick();

    // The last output was 0.5 and the new input is 0, so the offset starts at 0.5 and the output
    // does not jump.
    EXPECT_EQ (run (stage, 0.0f), 0.5f);
    float last = 0.5f;
    // The sample above was number 0 of the decay and this loop covers 1 to 95, so the next call is
    // number 96, where 0.5 / e = 0.184 is expected.
    for (int i = 1; i < 96; ++i)
        last = run (stage, 0.0f);
    // Time constant 2 ms: 96 samples at 48 kHz fall to 1/e.
    EXPECT_NEAR (run (stage, 0.0f), 0.5f * std::exp (-1.0f), 1.0e-3f);
    EXPECT_LT (last, 0.5f);

    for (int i = 0; i < 48000; ++i)
        last = run (stage, 0.0f);
    EXPECT_EQ (last, 0.0f); // the offset is dropped once it is negligible
}

TEST (OutputStage, DeclickBetweenSilencesChangesNothing)
{
    auto stage = makeStage (48000.0);
    stage.requestDeclick();
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (run (stage, 0.0f), 0.0f);
    // The request is used up even though there was no jump to cover; left pending, it would act on
    // some later sound.
    EXPECT_FALSE (stage.isDeclickPending());
}

TEST (OutputStage, BadSamplesLeaveAsZero)
{
    // The last value is finite but subnormal, and it has to be flushed like the others.
    const float cases[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() };
    for (float bad : cases)
    {
        auto stage = makeStage (48000.0);
        // A last output other than zero shows that the bad sample really becomes 0 and is not
        // replaced by the sample before it.
        run (stage, 0.25f);
        EXPECT_EQ (run (stage, bad), 0.0f) << bad;
        EXPECT_EQ (run (stage, 0.25f), 0.25f); // and the next good sample passes again
    }
}

// processBlock against the engine's sample-by-sample use of process (a +0
// pair is left alone while the stage is at rest), over states that take the
// settled fast path, a ramp and a declick that end inside the block, silence
// with either sign and samples that must be flushed.
TEST (OutputStage, BlockMatchesSampleBySampleUse)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto plain = [] (int i) { return 0.4f * std::sin (0.05f * (float) i); };
    // setUp brings a new stage into the state under test, and input gives the sample at index i
    // for channel 0 (left) or 1 (right).
    struct Case
    {
        const char* name;
        std::function<void (OutputStage&)> setUp;
        std::function<float (int i, int channel)> input;
    };
    // setGain() followed by reset() leaves the gain settled, while setGain() alone leaves a ramp
    // of 480 samples, which ends inside the 700-sample block only.
    const Case cases[] {
        { "settled, unity", [] (OutputStage&) {}, [&] (int i, int) { return plain (i); } },
        { "settled, gain 2.5", [] (OutputStage& s) { s.setGain (2.5f); s.reset(); },
          [&] (int i, int c) { return c ? -plain (i) : plain (i); } },
        { "settled, gain 0", [] (OutputStage& s) { s.setGain (0.0f); s.reset(); }, [&] (int i, int) { return plain (i); } },
        { "ramp ends inside", [] (OutputStage& s) { s.setGain (0.5f); }, [&] (int i, int) { return plain (i); } },
        { "declick decays inside",
          [] (OutputStage& s) { float l = 0.8f, r = -0.6f; s.process (l, r); s.requestDeclick(); },
          [] (int, int) { return 0.0f; } },
        { "silence of both signs", [] (OutputStage&) {},
          [] (int i, int c) { return (i + c) % 3 == 0 ? -0.0f : 0.0f; } },
        { "sound then silence", [] (OutputStage&) {}, [&] (int i, int) { return i < 37 ? plain (i + 1) : 0.0f; } },
        { "bad samples", [] (OutputStage& s) { s.setGain (1.5f); s.reset(); },
          [&] (int i, int c) {
              const float bad[] { nan, inf, -inf, 1.0e-39f, -1.0e-40f, 1.0e38f };
              // Bad values land on the left at i = 0, 5, 10 and on the right at i = 1, 6, 11, so a
              // bad sample always sits beside a good one. The six values take 30 samples to go
              // round, so the blocks of 64 and 700 see them all.
              return i % 5 == c ? bad[(std::size_t) (i / 5) % 6] : plain (i);
          } },
    };
    // -0 equals +0 in a comparison, so the sign bit has to be looked at as well: only +0 pairs may
    // be skipped below.
    const auto isPositiveZero = [] (float v) { return v == 0.0f && ! std::signbit (v); };

    for (const auto& c : cases)
    {
        for (const int length : { 1, 3, 4, 9, 64, 700 })
        {
            SCOPED_TRACE (std::string (c.name) + ", " + std::to_string (length));
            auto bySample = makeStage (48000.0);
            c.setUp (bySample);
            // The copy is taken after setUp, so both stages start from the same state and differ
            // only in how they are fed.
            auto byBlock = bySample;

            std::vector<float> expectedL, expectedR;
            for (int i = 0; i < length; ++i)
            {
                expectedL.push_back (c.input (i, 0));
                expectedR.push_back (c.input (i, 1));
            }
            // The inputs have to be copied first, because the loop below overwrites expectedL and
            // expectedR with the reference output.
            auto l = expectedL, r = expectedR;
            // The rest state is asked for again at each sample, since a ramp or a declick can end
            // partway through the block.
            for (std::size_t i = 0; i < expectedL.size(); ++i)
                if (! (isPositiveZero (expectedL[i]) && isPositiveZero (expectedR[i]) && bySample.isAtRestForSilence()))
                    bySample.process (expectedL[i], expectedR[i]);
            byBlock.processBlock (l.data(), r.data(), length);

            for (std::size_t i = 0; i < l.size(); ++i)
            {
                // Comparing bits tells -0 from +0, which a float comparison would accept as equal.
                ASSERT_EQ (std::bit_cast<std::uint32_t> (l[i]), std::bit_cast<std::uint32_t> (expectedL[i])) << i;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (r[i]), std::bit_cast<std::uint32_t> (expectedR[i])) << i;
            }
            // The state left behind: the gain, the rest and the last sample a
            // declick would start from.
            EXPECT_EQ (byBlock.getGain(), bySample.getGain());
            EXPECT_EQ (byBlock.getRampSamplesLeft(), bySample.getRampSamplesLeft());
            EXPECT_EQ (byBlock.isAtRestForSilence(), bySample.isAtRestForSilence());
            // The last sample has no getter in use here, so a declick makes it audible: the first
            // output starts from it, and the next two show the decay.
            bySample.requestDeclick();
            byBlock.requestDeclick();
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ (std::bit_cast<std::uint32_t> (run (byBlock, 0.1f)), std::bit_cast<std::uint32_t> (run (bySample, 0.1f)));
        }
    }
}
} // namespace
