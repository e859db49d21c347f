#include "engine/modulation/CurveBend.h"
#include "engine/modulation/Envelope.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/voice/VoiceAmpAhead.h"
#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
using kvane::AmpLevelsAhead;
using kvane::Envelope;
using kvane::EnvelopeSettings;

EnvelopeSettings adsr (float attack, float decay, float sustain, float release, float hold, float curve)
{
    EnvelopeSettings s;
    s.attackSeconds = attack;
    s.decaySeconds = decay;
    s.sustain = sustain;
    s.releaseSeconds = release;
    s.holdSeconds = hold;
    s.attackCurve = curve;
    s.decayCurve = -curve;
    s.releaseCurve = 0.5f * curve;
    return s;
}

// Bends shared through the memo or not for a while, as the test asks (a
// failed check leaves the test early: they are shared again all the same).
struct MemoSharing
{
    explicit MemoSharing (bool on) { kvane::curvebends::setSharing (on); }
    ~MemoSharing() { kvane::curvebends::setSharing (true); }
    MemoSharing (const MemoSharing&) = delete;
    MemoSharing& operator= (const MemoSharing&) = delete;
};

struct AheadCase
{
    const char* name;
    EnvelopeSettings settings;
    bool memo; // bends through a thread's memo, or worked out one by one
};

// What a voice does with its amplifier over render calls: steps through
// AmpLevelsAhead, made ahead levels dropped at each call's start, where notes
// and settings come, and a stretch of steps taken by the envelope itself.
// Every value, and the envelope's level, stage and progress after it, must be
// what getNextValue() gives, bit for bit.
TEST (VoiceAmpAhead, StepsGiveTheValuesOfSingleStepsAcrossCallsAndStages)
{
    auto looping = adsr (0.001f, 0.002f, 0.6f, 0.003f, 0.0f, 0.4f);
    looping.loop = true;
    const AheadCase cases[] {
        { "curved with hold, memo", adsr (0.003f, 0.005f, 0.4f, 0.004f, 0.002f, 0.7f), true },
        { "curved with hold, no memo", adsr (0.003f, 0.005f, 0.4f, 0.004f, 0.002f, 0.7f), false },
        { "straight", adsr (0.002f, 0.004f, 0.8f, 0.002f, 0.0f, 0.0f), true },
        { "curve too small to bend", adsr (0.002f, 0.004f, 0.8f, 0.002f, 0.0f, 1.0e-6f), true },
        { "looping", looping, true },
        { "one-step stages", adsr (1.5f / 48000.0f, 1.0f / 48000.0f, 0.3f, 1.0f / 48000.0f, 1.0f / 48000.0f, 0.6f), true },
    };
    // Calls of these lengths: shorter and longer than a row made ahead.
    const int calls[] { 7, 40, 3, 16, 17, 1, 64, 33 };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const MemoSharing sharing (c.memo);
        const kvane::curvebends::Scope scope;
        Envelope single, ahead;
        for (auto* env : { &single, &ahead })
        {
            env->prepare (48000.0);
            env->setSettings (c.settings);
        }
        AmpLevelsAhead row;
        for (int call = 0; call < 60; ++call)
        {
            row.drop();
            for (auto* env : { &single, &ahead })
            {
                if (call == 0 || call == 20 || call == 40)
                    env->noteOn (call == 20);
                // A new curve mid-ramp leaves the position where it is.
                if (call == 2 || call == 43)
                {
                    auto changed = c.settings;
                    changed.attackCurve = -0.3f;
                    changed.sustain = 0.2f;
                    env->setSettings (changed);
                }
                if (call == 12 || call == 33 || call == 52)
                    env->noteOff();
            }
            const int n = calls[call % std::size (calls)];
            for (int i = 0; i < n; ++i)
            {
                // Midway through some calls the envelope takes a stretch of
                // steps of its own (the voice's quiet stretches).
                if (i == n / 2 && call % 3 == 1)
                {
                    float a[5], b[5];
                    ASSERT_EQ (single.getNextValues (a, 5), ahead.getNextValues (b, 5));
                    row.drop();
                }
                const float want = single.getNextValue();
                const float got = row.next (ahead);
                ASSERT_EQ (std::bit_cast<std::uint32_t> (want), std::bit_cast<std::uint32_t> (got))
                    << "call " << call << " step " << i;
                ASSERT_EQ (single.getLevel(), ahead.getLevel()) << "call " << call << " step " << i;
                ASSERT_EQ (single.getStage(), ahead.getStage()) << "call " << call << " step " << i;
                ASSERT_EQ (single.getStageProgress(), ahead.getStageProgress()) << "call " << call << " step " << i;
            }
        }
    }
}

// Levels made ahead follow the position they were made at: a step the row
// did not see (the envelope stepped by someone else, without a drop) makes it
// make them again rather than give a level one step late.
TEST (VoiceAmpAhead, AStepTheRowDidNotTakeMakesItsLevelsAgain)
{
    const kvane::curvebends::Scope scope;
    Envelope single, ahead;
    for (auto* env : { &single, &ahead })
    {
        env->prepare (48000.0);
        env->setSettings (adsr (0.004f, 0.004f, 0.5f, 0.004f, 0.0f, 0.8f));
        env->noteOn (false);
    }
    AmpLevelsAhead row;
    for (int i = 0; i < 300; ++i)
    {
        if (i % 7 == 3)
        {
            single.getNextValue();
            ahead.getNextValue();
        }
        const float want = single.getNextValue();
        ASSERT_EQ (std::bit_cast<std::uint32_t> (want), std::bit_cast<std::uint32_t> (row.next (ahead))) << "step " << i;
    }
}

// A voice's render call may leave levels made ahead of its amplifier's
// attack; a curve or time changed before the next call moves the ramp from
// where it stands (same position, new origin), so those levels must go. The
// reference is the amplifier's envelope on its own, given the same settings
// and stepped once per internal sample.
TEST (VoiceAmpAhead, SettingsBetweenCallsMidRampTakeHoldAtOnce)
{
    // An LFO on a wavetable position keeps the voice off its quiet
    // stretches, which step the amplifier themselves.
    auto p = kvane::test::withRoute ({}, kvane::ModSource::Lfo1, kvane::ModDestination::Osc1WtPos, 0.4f);
    p.ampAttackSeconds = 0.08f;
    p.ampAttackCurve = 0.6f;
    const auto envelopeOf = [&p]
    {
        auto s = adsr (p.ampAttackSeconds, p.ampDecaySeconds, p.ampSustain, p.ampReleaseSeconds, p.ampHoldSeconds, 0.0f);
        s.attackCurve = p.ampAttackCurve;
        s.decayCurve = p.ampDecayCurve;
        s.releaseCurve = p.ampReleaseCurve;
        return s;
    };
    auto voice = kvane::test::makePlayingVoice (p, 50, 0.9f);
    Envelope reference;
    reference.prepare (voice->getInternalRate());
    reference.setSettings (envelopeOf());
    reference.noteOn (false);

    const int lengths[] { 7, 40, 19, 64, 3, 33 };
    for (int b = 0; b < 48; ++b)
    {
        if (b % 4 == 1)
        {
            p.ampAttackCurve = b % 8 == 1 ? -0.4f : 0.6f;
            if (b == 25)
                p.ampAttackSeconds = 0.09f;
            voice->applySettings (p);
            reference.setSettings (envelopeOf());
        }
        // The call after a change is one host sample long, so the level it
        // leaves is one of its first steps'.
        const int n = b % 4 == 1 ? 1 : lengths[b % std::size (lengths)];
        std::vector<float> left ((std::size_t) n), right ((std::size_t) n);
        voice->renderBlock (left.data(), right.data(), n, nullptr, -1, true);
        for (int k = 0; k < n * voice->getOversamplingFactor(); ++k)
            reference.getNextValue();
        ASSERT_EQ (std::bit_cast<std::uint32_t> (voice->getLevel()), std::bit_cast<std::uint32_t> (reference.getLevel()))
            << "block " << b;
    }
    // Still within the attack: every block above compared a ramp.
    EXPECT_EQ (reference.getStage(), Envelope::attack);
}
} // namespace
