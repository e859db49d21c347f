#include "engine/modulation/Envelope.h"
#include "engine/SampleRates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
using kvane::Envelope;
using kvane::EnvelopeSettings;

EnvelopeSettings adsr (float attack, float decay, float sustain, float release, float hold = 0.0f)
{
    EnvelopeSettings s;
    s.attackSeconds = attack;
    s.decaySeconds = decay;
    s.sustain = sustain;
    s.releaseSeconds = release;
    s.holdSeconds = hold;
    return s;
}

Envelope makeEnvelope (const EnvelopeSettings& settings, double rate = 48000.0)
{
    Envelope env;
    env.prepare (rate);
    env.setSettings (settings);
    return env;
}

void advance (Envelope& env, int steps)
{
    for (int i = 0; i < steps; ++i)
        env.getNextValue();
}

TEST (Envelope, AttackAndDecayTakeTheirExactStepCounts)
{
    auto env = makeEnvelope (adsr (0.01f, 0.15f, 0.75f, 0.25f));
    env.noteOn (true);

    advance (env, 479);
    EXPECT_LT (env.getLevel(), 1.0f);
    EXPECT_EQ (env.getStage(), Envelope::attack);
    EXPECT_EQ (env.getNextValue(), 1.0f); // step 480
    EXPECT_EQ (env.getStage(), Envelope::decay);

    advance (env, 7199);
    EXPECT_GT (env.getLevel(), 0.75f);
    EXPECT_EQ (env.getNextValue(), 0.75f); // 7,200 steps later
    EXPECT_EQ (env.getStage(), Envelope::sustainStage);

    advance (env, 1000);
    EXPECT_EQ (env.getLevel(), 0.75f);
    EXPECT_FLOAT_EQ (env.getStageProgress(), 1.0f);
}

TEST (Envelope, CurvesBendTheRampMidpoint)
{
    struct Case
    {
        float curve;
        float midpoint;
    };

    const Case cases[] { { 1.0f, 0.015625f }, { -1.0f, 0.984375f }, { 0.0f, 0.5f }, { 0.000005f, 0.5f },
                         { 0.5f, std::pow (0.5f, 3.5f) } };

    for (const auto& c : cases)
    {
        auto settings = adsr (0.01f, 0.15f, 0.75f, 0.25f);
        settings.attackCurve = c.curve;
        auto env = makeEnvelope (settings);
        env.noteOn (true);
        advance (env, 240);
        EXPECT_FLOAT_EQ (env.getLevel(), c.midpoint) << "curve " << c.curve;
        EXPECT_FLOAT_EQ (env.getStageProgress(), 0.5f);
    }
}

TEST (Envelope, ReleaseAndDecayCurvesApplyToTheirRamps)
{
    auto settings = adsr (0.0f, 0.01f, 0.0f, 0.01f);
    settings.decayCurve = 1.0f;
    settings.releaseCurve = -1.0f;
    auto env = makeEnvelope (settings);

    env.noteOn (true);
    advance (env, 240);
    EXPECT_FLOAT_EQ (env.getLevel(), 1.0f - 0.015625f); // slow start of the fall

    settings.sustain = 1.0f;
    settings.decayCurve = 0.0f;
    env = makeEnvelope (settings);
    env.noteOn (true);
    env.noteOff();
    advance (env, 240);
    EXPECT_FLOAT_EQ (env.getLevel(), 1.0f - 0.984375f); // fast start of the fall
}

TEST (Envelope, ZeroTimeStagesAreSkipped)
{
    // Attack and hold 0: at 1 in the note-on call, then decaying.
    auto env = makeEnvelope (adsr (0.0f, 0.1f, 0.5f, 0.1f));
    env.noteOn (true);
    EXPECT_EQ (env.getLevel(), 1.0f);
    EXPECT_EQ (env.getStage(), Envelope::decay);

    // Attack, hold and decay 0: at the sustain level in the same call.
    env = makeEnvelope (adsr (0.0f, 0.0f, 0.4f, 0.0f));
    env.noteOn (true);
    EXPECT_EQ (env.getLevel(), 0.4f);
    EXPECT_EQ (env.getStage(), Envelope::sustainStage);
    EXPECT_EQ (env.getNextValue(), 0.4f);

    // Release 0: idle at once.
    env.noteOff();
    EXPECT_EQ (env.getStage(), Envelope::idle);
    EXPECT_EQ (env.getLevel(), 0.0f);
    EXPECT_FALSE (env.isActive());
    EXPECT_EQ (env.getNextValue(), 0.0f);

    // 1e-5 s and less counts as zero.
    env = makeEnvelope (adsr (1.0e-5f, 0.1f, 0.5f, 0.1f));
    env.noteOn (true);
    EXPECT_EQ (env.getStage(), Envelope::decay);
}

TEST (Envelope, HoldStaysAtOneForItsTime)
{
    auto env = makeEnvelope (adsr (0.0f, 0.1f, 0.5f, 0.1f, 0.01f));
    env.noteOn (true);
    EXPECT_EQ (env.getStage(), Envelope::hold);
    for (int i = 0; i < 479; ++i)
        ASSERT_EQ (env.getNextValue(), 1.0f);
    EXPECT_EQ (env.getStage(), Envelope::hold);
    env.getNextValue();
    EXPECT_EQ (env.getStage(), Envelope::decay);
}

TEST (Envelope, NoteOnDuringReleaseRisesFromThePresentLevelOverTheFullAttack)
{
    auto env = makeEnvelope (adsr (0.01f, 0.1f, 0.8f, 0.1f));
    env.noteOn (true);
    advance (env, 480 + 4800 + 10);
    env.noteOff();
    advance (env, 2400);
    const float present = env.getLevel();
    ASSERT_GT (present, 0.3f);
    ASSERT_LT (present, 0.5f);

    env.noteOn (false);
    EXPECT_EQ (env.getStage(), Envelope::attack);
    EXPECT_FLOAT_EQ (env.getNextValue(), present + (1.0f - present) / 480.0f);
    advance (env, 478);
    EXPECT_LT (env.getLevel(), 1.0f);
    EXPECT_EQ (env.getNextValue(), 1.0f);

    // With retrigger the level drops to 0 first.
    env.noteOn (true);
    EXPECT_FLOAT_EQ (env.getNextValue(), 1.0f / 480.0f);
}

TEST (Envelope, ChangedSustainGlidesOver5Ms)
{
    auto settings = adsr (0.0f, 0.0f, 0.75f, 0.1f);
    auto env = makeEnvelope (settings);
    env.noteOn (true);
    env.getNextValue();

    settings.sustain = 0.25f;
    env.setSettings (settings);
    float previous = env.getLevel();
    for (int i = 0; i < 239; ++i)
    {
        const float v = env.getNextValue();
        ASSERT_LT (v, previous);
        ASSERT_GT (v, 0.25f);
        previous = v;
    }
    EXPECT_FLOAT_EQ (env.getNextValue(), 0.25f); // 240 steps at 48 kHz
    EXPECT_EQ (env.getNextValue(), 0.25f);
}

TEST (Envelope, ShorterDecayMidwayContinuesFromThePresentLevel)
{
    auto settings = adsr (0.0f, 0.15f, 0.0f, 0.1f);
    auto env = makeEnvelope (settings);
    env.noteOn (true);
    advance (env, 3600);
    const float present = env.getLevel();
    EXPECT_FLOAT_EQ (present, 0.5f);

    settings.decaySeconds = 0.075f;
    env.setSettings (settings);
    EXPECT_EQ (env.getLevel(), present);

    // New length 3,600 with the position rescaled to 1,800: 1,800 steps remain.
    advance (env, 900);
    EXPECT_NEAR (env.getLevel(), 0.25f, 1.0e-6f);
    advance (env, 899);
    EXPECT_EQ (env.getStage(), Envelope::decay);
    env.getNextValue();
    EXPECT_EQ (env.getStage(), Envelope::sustainStage);
    EXPECT_EQ (env.getLevel(), 0.0f);
}

TEST (Envelope, RateChangeKeepsTheShareOfTheRunningStage)
{
    auto env = makeEnvelope (adsr (0.01f, 0.1f, 0.5f, 0.1f));
    env.noteOn (true);
    advance (env, 240);
    EXPECT_FLOAT_EQ (env.getLevel(), 0.5f);

    env.prepare (96000.0); // 960 samples, position 480
    EXPECT_FLOAT_EQ (env.getStageProgress(), 0.5f);
    advance (env, 479);
    EXPECT_LT (env.getLevel(), 1.0f);
    EXPECT_EQ (env.getNextValue(), 1.0f);
}

TEST (Envelope, LoopCyclesBetweenPeakAndSustainUntilReleased)
{
    auto settings = adsr (0.001f, 0.001f, 0.5f, 0.01f);
    settings.loop = true;
    auto env = makeEnvelope (settings);
    env.noteOn (true);

    int peaks = 0;
    int sustainSteps = 0;
    float minimumAfterFirstPeak = 1.0f;
    for (int i = 0; i < 48 * 20; ++i)
    {
        const float v = env.getNextValue();
        if (v == 1.0f)
            ++peaks;
        if (peaks > 0)
            minimumAfterFirstPeak = std::min (minimumAfterFirstPeak, v);
        if (env.getStage() == Envelope::attack && v == 0.5f)
            ++sustainSteps; // the one sustain step of a cycle hands straight back to the attack
    }

    EXPECT_GE (peaks, 9);
    EXPECT_EQ (minimumAfterFirstPeak, 0.5f);
    EXPECT_GE (sustainSteps, 9);

    env.noteOff();
    EXPECT_TRUE (env.isReleasing());
    advance (env, 480);
    EXPECT_FALSE (env.isActive());
}

TEST (Envelope, NonFiniteSettingsAreIgnoredAndRangesClamped)
{
    auto env = makeEnvelope (adsr (0.02f, 0.2f, 0.6f, 0.3f));

    EnvelopeSettings bad;
    bad.attackSeconds = std::numeric_limits<float>::quiet_NaN();
    bad.decaySeconds = std::numeric_limits<float>::infinity();
    bad.sustain = 7.0f;
    bad.releaseSeconds = 500.0f;
    bad.holdSeconds = -1.0f;
    bad.attackCurve = -9.0f;
    env.setSettings (bad);

    const auto& s = env.getSettings();
    EXPECT_EQ (s.attackSeconds, 0.02f);
    EXPECT_EQ (s.decaySeconds, 0.2f);
    EXPECT_EQ (s.sustain, 1.0f);
    EXPECT_EQ (s.releaseSeconds, 60.0f);
    EXPECT_EQ (s.holdSeconds, 0.0f);
    EXPECT_EQ (s.attackCurve, -1.0f);

    env.prepare (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (env.getSampleRate(), 44100.0);
    env.prepare (1.0e7);
    EXPECT_EQ (env.getSampleRate(), kvane::maxInternalSampleRate); // four times the highest host rate
}

TEST (Envelope, ResetAndNoteOffFromIdle)
{
    auto env = makeEnvelope (adsr (0.01f, 0.1f, 0.5f, 0.1f));
    env.noteOff();
    EXPECT_EQ (env.getStage(), Envelope::idle);

    env.noteOn (true);
    advance (env, 100);
    env.reset();
    EXPECT_EQ (env.getStage(), Envelope::idle);
    EXPECT_EQ (env.getLevel(), 0.0f);
    EXPECT_EQ (env.getStageProgress(), 0.0f);
    EXPECT_EQ (env.getNextValue(), 0.0f);
}

// Settings whose stages the step-by-step comparisons below cross: curved
// attack, decay and release with a hold, and a loop.
struct StageCase
{
    const char* name;
    EnvelopeSettings settings;
};

EnvelopeSettings curvedWithHold()
{
    auto curved = adsr (0.003f, 0.005f, 0.4f, 0.004f, 0.002f);
    curved.attackCurve = 0.7f;
    curved.decayCurve = -0.5f;
    curved.releaseCurve = 0.3f;
    return curved;
}

EnvelopeSettings looping()
{
    auto settings = adsr (0.001f, 0.002f, 0.6f, 0.003f);
    settings.loop = true;
    return settings;
}
} // namespace

TEST (Envelope, AdvanceByMatchesSingleStepsThroughEveryStage)
{
    // Runs of unread steps of every length, across stage changes, against the
    // same number of getNextValue() calls: the level, stage and progress after
    // each run and the values read after it must agree bit for bit.
    const StageCase cases[] {
        { "curved with hold", curvedWithHold() },
        { "looping", looping() },
        { "zero attack, decay and release", adsr (0.0f, 0.0f, 0.5f, 0.0f) },
        { "zero hold and release", adsr (0.002f, 0.004f, 0.8f, 0.0f, 0.0f) },
    };
    const int runs[] { 1, 2, 17, 64, 95, 0, 3, 250, 31 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stepped = makeEnvelope (c.settings);
        auto jumped = makeEnvelope (c.settings);
        for (int round = 0; round < 60; ++round)
        {
            // Notes, retriggers, a sustain change that glides, and releases.
            for (auto* env : { &stepped, &jumped })
            {
                if (round == 0 || round == 30)
                    env->noteOn (round == 30);
                if (round == 12)
                {
                    auto changed = c.settings;
                    changed.sustain = 0.2f;
                    env->setSettings (changed);
                }
                if (round == 22 || round == 50)
                    env->noteOff();
            }

            const int n = runs[round % std::size (runs)];
            advance (stepped, n);
            jumped.advanceBy (n);
            ASSERT_EQ (stepped.getLevel(), jumped.getLevel()) << "round " << round;
            ASSERT_EQ (stepped.getStage(), jumped.getStage()) << "round " << round;
            ASSERT_EQ (stepped.getStageProgress(), jumped.getStageProgress()) << "round " << round;
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ (stepped.getNextValue(), jumped.getNextValue()) << "round " << round;
        }
    }
}

TEST (Envelope, BlockOfStepsGivesTheValuesOfSingleSteps)
{
    // A block of steps of every length, across stage changes, against as many
    // getNextValue() calls: each value, the level, stage and progress after it
    // must agree bit for bit, and the block stops on the step that ends the
    // envelope.
    const StageCase cases[] {
        { "curved with hold", curvedWithHold() },
        { "looping", looping() },
        { "zero attack, decay and release", adsr (0.0f, 0.0f, 0.5f, 0.0f) },
        { "one-step stages", adsr (1.5f / 48000.0f, 1.0f / 48000.0f, 0.3f, 1.0f / 48000.0f, 1.0f / 48000.0f) },
        { "straight, zero hold", adsr (0.002f, 0.004f, 0.8f, 0.002f) },
    };
    const int blocks[] { 1, 2, 17, 32, 31, 5, 3, 30, 29 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stepped = makeEnvelope (c.settings);
        auto blocked = makeEnvelope (c.settings);
        int endings = 0;
        for (int round = 0; round < 90; ++round)
        {
            // Notes, retriggers, a sustain change that glides, and releases
            // that end the envelope within a block.
            for (auto* env : { &stepped, &blocked })
            {
                if (round == 0 || round == 30 || round == 60)
                    env->noteOn (round == 30);
                if (round == 12)
                {
                    auto changed = c.settings;
                    changed.sustain = 0.2f;
                    env->setSettings (changed);
                }
                if (round == 22 || round == 50 || round == 75)
                    env->noteOff();
            }

            const int n = blocks[round % std::size (blocks)];
            float values[32];
            const int taken = blocked.getNextValues (values, n);
            ASSERT_GE (taken, 1);
            ASSERT_LE (taken, n);
            for (int i = 0; i < taken; ++i)
            {
                const float v = stepped.getNextValue();
                ASSERT_EQ (std::bit_cast<std::uint32_t> (v), std::bit_cast<std::uint32_t> (values[i]))
                    << "round " << round << " step " << i;
                // The block goes on past no step that ends the envelope.
                if (i < taken - 1)
                    ASSERT_TRUE (stepped.isActive()) << "round " << round << " step " << i;
            }
            if (taken < n)
            {
                ++endings;
                ASSERT_FALSE (blocked.isActive()) << "round " << round;
            }
            ASSERT_EQ (stepped.getLevel(), blocked.getLevel()) << "round " << round;
            ASSERT_EQ (stepped.getStage(), blocked.getStage()) << "round " << round;
            ASSERT_EQ (stepped.getStageProgress(), blocked.getStageProgress()) << "round " << round;
        }
        EXPECT_GT (endings, 0); // a release ended within a block
    }
}

TEST (Envelope, HeldStepsAreTakenOnlyWhileAPlainSustainHolds)
{
    // Steps taken as a held level where the envelope allows, and as a block
    // otherwise, against single steps: a held level must be what every one of
    // them gives (never during a ramp, a sustain glide or a loop), and leave
    // the envelope where they leave it.
    const StageCase cases[] {
        { "curved with hold", curvedWithHold() },
        { "looping", looping() },
        { "straight, zero hold", adsr (0.002f, 0.004f, 0.8f, 0.002f) },
    };
    const int blocks[] { 1, 17, 32, 64, 5, 128, 30 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto stepped = makeEnvelope (c.settings);
        auto fast = makeEnvelope (c.settings);
        int heldRounds = 0;
        for (int round = 0; round < 90; ++round)
        {
            for (auto* env : { &stepped, &fast })
            {
                if (round == 0 || round == 40)
                    env->noteOn (round == 40);
                if (round == 20)
                {
                    auto changed = c.settings;
                    changed.sustain = 0.2f;
                    env->setSettings (changed);
                }
                if (round == 60)
                    env->noteOff();
            }

            const int n = blocks[round % std::size (blocks)];
            float held = -1.0f;
            float values[128];
            const bool isHeld = fast.takeHeldSteps (held);
            const int taken = isHeld ? n : fast.getNextValues (values, n);
            heldRounds += isHeld ? 1 : 0;
            for (int i = 0; i < taken; ++i)
            {
                const float v = stepped.getNextValue();
                ASSERT_EQ (std::bit_cast<std::uint32_t> (v), std::bit_cast<std::uint32_t> (isHeld ? held : values[i]))
                    << "round " << round << " step " << i;
            }
            ASSERT_EQ (stepped.getLevel(), fast.getLevel()) << "round " << round;
            ASSERT_EQ (stepped.getStage(), fast.getStage()) << "round " << round;
            ASSERT_EQ (stepped.getStageProgress(), fast.getStageProgress()) << "round " << round;
        }
        if (! c.settings.loop)
            EXPECT_GT (heldRounds, 0); // the sustain did hold for a while
    }
}

TEST (Envelope, ANoteOffOnAnyStepReleasesFromThePresentLevel)
{
    // Whatever the contour (the amplitude envelope's, ENV 2-4's, an FM
    // operator's) and wherever the note-off falls (with the note-on, a step
    // later, 1, 10 and 100 ms in, and around every stage change, a loop's
    // restart among them), the release starts from the level the envelope
    // stands at and lasts the release time, so a longer note is never
    // quieter nor shorter than a shorter one.
    struct Case
    {
        const char* what;
        EnvelopeSettings settings;
    };
    const auto curved = [] (EnvelopeSettings s, float a, float d, float r) {
        s.attackCurve = a;
        s.decayCurve = d;
        s.releaseCurve = r;
        return s;
    };
    const auto looping = [] (EnvelopeSettings s) {
        s.loop = true;
        return s;
    };
    const Case cases[] = {
        { "attack 0", adsr (0.0f, 0.15f, 0.75f, 0.25f) },
        { "attack 0, decay 0", adsr (0.0f, 0.0f, 0.6f, 0.05f) },
        { "one-step attack", adsr (2.0e-5f, 0.01f, 0.5f, 0.02f) },
        { "10 ms attack", adsr (0.01f, 0.15f, 0.75f, 0.25f) },
        { "curved ramps", curved (adsr (0.01f, 0.04f, 0.5f, 0.06f), 1.0f, -1.0f, 1.0f) },
        { "fast-start release", curved (adsr (0.02f, 0.04f, 0.5f, 0.06f), -1.0f, 1.0f, -1.0f) },
        { "hold", adsr (0.002f, 0.03f, 0.4f, 0.0f, 0.02f) },
        { "a slow pad", adsr (4.0f, 0.5f, 0.8f, 0.3f) },
        { "an FM operator's slow attack", adsr (2.2f, 1.0f, 0.0f, 1.5f) },
        { "loop, attack 1 s, sustain 0.5", looping (adsr (1.0f, 0.1f, 0.5f, 0.2f)) },
        { "loop with a hold, curved", looping (curved (adsr (0.005f, 0.01f, 0.3f, 0.04f, 0.005f), -1.0f, 1.0f, -0.5f)) },
        { "loop, attack 0", looping (adsr (0.0f, 0.01f, 0.2f, 0.01f)) },
    };

    for (const auto& c : cases)
    {
        // Where the stages change when nothing lets go (two loop cycles).
        std::vector<int> offs { 0, 1, 48, 480, 4800 };
        {
            auto env = makeEnvelope (c.settings);
            env.noteOn (true);
            int stage = env.getStage(), changes = 0;
            for (int step = 1; step < 400000 && changes < 8; ++step)
            {
                env.getNextValue();
                if (env.getStage() != stage || (c.settings.loop && env.getStage() == Envelope::attack
                                                && env.getStagePosition() == 0))
                {
                    for (const int d : { -1, 0, 1 })
                        offs.push_back (step + d);
                    ++changes;
                }
                stage = env.getStage();
            }
        }
        std::sort (offs.begin(), offs.end());
        offs.erase (std::unique (offs.begin(), offs.end()), offs.end());

        const int releaseSteps = c.settings.releaseSeconds <= 1.0e-5f
                                     ? 0
                                     : (int) std::lround (c.settings.releaseSeconds * 48000.0);
        float lastPeak = 0.0f;
        int lastEnd = -1;
        for (const int off : offs)
        {
            auto env = makeEnvelope (c.settings);
            env.noteOn (true);
            float peak = 0.0f;
            for (int i = 0; i < off; ++i)
                peak = std::max (peak, env.getNextValue());
            const float from = env.getLevel();
            env.noteOff();

            if (releaseSteps == 0)
            {
                EXPECT_FALSE (env.isActive()) << c.what << ", off at " << off;
                continue;
            }
            if (! env.isReleasing())
            {
                ADD_FAILURE() << c.what << ", off at " << off << ": still in stage " << env.getStage();
                continue;
            }
            // The first release step leaves the present level at the
            // release's pace, whatever its curve.
            float previous = from;
            int steps = 0;
            while (env.isActive() && steps <= releaseSteps)
            {
                const float v = env.getNextValue();
                if (steps == 0)
                    EXPECT_GE (v, from * (1.0f - 7.0f / (float) releaseSteps) - 1.0e-6f) << c.what << ", off at " << off;
                EXPECT_LE (v, previous + 1.0e-6f) << c.what << ", off at " << off << ", release step " << steps;
                previous = v;
                peak = std::max (peak, v);
                ++steps;
            }
            EXPECT_EQ (steps, releaseSteps) << c.what << ", off at " << off;
            EXPECT_GE (peak, lastPeak) << c.what << ", off at " << off;
            EXPECT_GT (off + steps, lastEnd) << c.what << ", off at " << off;
            lastPeak = peak;
            lastEnd = off + steps;
        }
    }

    // A note-off with the note-on, on a rising attack: the release starts
    // from 0 at once, and a new note-on starts the attack again.
    auto env = makeEnvelope (adsr (0.002f, 0.1f, 0.5f, 0.01f));
    env.noteOn (true);
    env.noteOff();
    EXPECT_TRUE (env.isReleasing());
    EXPECT_EQ (env.getLevel(), 0.0f);
    env.noteOn (true);
    advance (env, 200);
    EXPECT_EQ (env.getStage(), Envelope::decay);
}
