// A voice refreshes what follows from one settings group alone (the clouds,
// the corner gains, the drift's target) only when that group moved. Each row
// moves one input of such a refresh on a playing voice and requires the move
// to be heard, the clouds to hold the new values, and the voice to play
// exactly as a copy of it told that every group moved.

#include "VoiceTestVoices.h"

#include "engine/voice/VoiceSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::SynthVoice;
using kvane::VoiceSettings;
using kvane::VoiceSettingsChanges;

// Clouds sounding, the vector morph open on corners of its own, and drift.
EngineParameters cloudyPatch()
{
    EngineParameters p;
    p.nebulaAmount = 0.5f;
    p.nebulaSizeMs = 60.0f;
    p.nebulaSpread = 0.4f;
    p.nebulaTravel = 0.3f;
    p.vectorAmount = 0.8f;
    p.vectorX = 0.2f;
    p.vectorY = 0.7f;
    p.activeSceneAnchors[0] = { 0.1f, 0.2f };
    p.activeSceneAnchors[2] = { 0.9f, 0.6f };
    p.soundDnaMotion = 0.3f;
    p.osc2Gain = 0.8f;
    return p;
}

std::vector<float> play (SynthVoice& voice, int samples)
{
    std::vector<float> out;
    for (int i = 0; i < samples; ++i)
    {
        float l = 0.0f, r = 0.0f;
        voice.renderSample (l, r, false);
        out.push_back (l);
        out.push_back (r);
    }
    return out;
}

TEST (VoiceGroupRefresh, AnInputMovedAloneIsTakenAsWithEveryGroupMoved)
{
    struct Move
    {
        const char* name;
        std::function<void (EngineParameters&)> set;
    };
    const Move moves[] {
        { "nebula amount", [] (EngineParameters& p) { p.nebulaAmount = 0.9f; } },
        { "nebula size", [] (EngineParameters& p) { p.nebulaSizeMs = 20.0f; } },
        { "nebula spread", [] (EngineParameters& p) { p.nebulaSpread = 1.0f; } },
        { "nebula travel", [] (EngineParameters& p) { p.nebulaTravel = 0.9f; } },
        { "one scene anchor", [] (EngineParameters& p) { p.activeSceneAnchors[2] = { 0.3f, 0.95f }; } },
        { "the anchors back to the corners",
          [] (EngineParameters& p) { p.activeSceneAnchors = kvane::defaultSceneAnchors; } },
        { "sound DNA motion", [] (EngineParameters& p) { p.soundDnaMotion = 0.9f; } },
        { "amplitude release (no refresh follows)", [] (EngineParameters& p) { p.ampReleaseSeconds = 1.5f; } },
    };

    for (const auto& m : moves)
    {
        const auto before = cloudyPatch();
        auto voice = kvane::test::makePlayingVoice (before);
        play (*voice, 700);

        auto moved = before;
        m.set (moved);
        VoiceSettings taken;
        taken.takeFrom (moved);

        // The reference is the same voice told that every group moved.
        auto reference = std::make_unique<SynthVoice> (*voice);
        auto everything = VoiceSettingsChanges::between (reference->getSettings(), taken);
        everything.groups = VoiceSettings::allGroups;
        reference->applySettings (moved, taken, everything);
        voice->applySettings (moved, taken);

        const auto out = play (*voice, 3000);
        const auto expected = play (*reference, 3000);
        EXPECT_EQ (std::memcmp (out.data(), expected.data(), out.size() * sizeof (float)), 0) << m.name;
        // The clouds hold the settings' nebula, and the move is heard (the
        // release, which held notes do not show, at least is taken).
        const auto& s = voice->getSettings();
        for (int k = 0; k < 4; ++k)
        {
            const auto& c = voice->getCloud (k);
            EXPECT_TRUE (c.amount == s.nebulaAmount && c.grainSizeMs == s.nebulaSizeMs && c.spread == s.nebulaSpread
                         && c.travel == s.nebulaTravel)
                << m.name << ", cloud " << k;
        }
        auto unmoved = kvane::test::makePlayingVoice (before);
        play (*unmoved, 700);
        if (std::string_view (m.name).starts_with ("amplitude"))
            EXPECT_EQ (voice->getSettings().amp.releaseSeconds, 1.5f);
        else
            EXPECT_NE (play (*unmoved, 3000), out) << m.name << ": the move should change the sound";
    }
}
} // namespace
