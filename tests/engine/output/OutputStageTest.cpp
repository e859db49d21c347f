#include "engine/output/OutputStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kvane::OutputStage;

OutputStage makeStage (double rate)
{
    OutputStage stage;
    stage.setSampleRate (rate);
    return stage;
}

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
    EXPECT_EQ (stage.getRampSamplesLeft(), 480);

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
    EXPECT_EQ (stage.getRampSamplesLeft(), 380);
}

TEST (OutputStage, GainIsLimitedToZeroToFour)
{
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

    EXPECT_EQ (run (stage, 0.0f), 0.5f);
    float last = 0.5f;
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
    EXPECT_FALSE (stage.isDeclickPending());
}

TEST (OutputStage, BadSamplesLeaveAsZero)
{
    const float cases[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min() };
    for (float bad : cases)
    {
        auto stage = makeStage (48000.0);
        run (stage, 0.25f);
        EXPECT_EQ (run (stage, bad), 0.0f) << bad;
        EXPECT_EQ (run (stage, 0.25f), 0.25f); // and the next good sample passes again
    }
}
} // namespace
