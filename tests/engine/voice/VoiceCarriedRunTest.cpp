// A voice's pass over a stretch of host samples ends its sources' run only
// because the stretch's buffers end; while what the run was made from holds,
// the next pass takes the run on instead of planning it afresh. Whatever a
// patch does across pass ends (ramps of a modulated position, skipped and
// sleeping oscillators, FM index glides, hard sync, clouds, glide, drift,
// vector motion, settings and notes between calls, the telemetry's sample,
// one-sample calls), the voice must give bit for bit what it gives starting
// every pass's run afresh, alone and side by side in the engine.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/voice/SynthVoice.h"

#include "engine/voice/ScriptedEngineRender.h"
#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;
using kvane::SynthVoice;
using kvane::VoiceHostInputs;

// Puts the carrying back on however a test ends.
struct CarryRestored
{
    ~CarryRestored() { SynthVoice::setCarrySourceRuns (true); }
};

EngineParameters sustainedPatch (int quality)
{
    EngineParameters p;
    p.unisonVoices = 4;
    p.unisonDetuneCents = 18.0f;
    p.osc2Gain = 0.4f;
    p.osc3Gain = 0.3f;
    p.osc2FilterRoute = 1;
    p.subGain = 0.3f;
    p.noiseGain = 0.02f;
    p.filter1CutoffHz = 2500.0f;
    p.qualityMode = quality;
    p.ampAttackSeconds = 0.001f;
    p.ampDecaySeconds = 0.003f;
    p.ampSustain = 0.7f;
    p.ampReleaseSeconds = 0.004f;
    return p;
}

struct CarryCase
{
    std::string name;
    EngineParameters patch;
    // Between calls: note and settings changes.
    std::function<void (SynthVoice&, EngineParameters&, int call)> events;
    bool motionMoves = false; // the vector motion steps on a few host samples
};

// A release late on, a new note once the voice has ended.
void releaseAndReplay (SynthVoice& v, EngineParameters&, int call)
{
    if (call == 40)
        v.noteOff();
    if (call == 46)
        v.noteOn (62, 0.6f, 1, 2);
}

std::vector<CarryCase> cases()
{
    std::vector<CarryCase> all;
    for (int quality : { 0, 1, 2 })
        all.push_back ({ "sustained, quality " + std::to_string (quality), sustainedPatch (quality), releaseAndReplay });

    // Runs that are ramps when their pass ends.
    all.push_back ({ "LFO on a wavetable position",
                     kvane::test::withRoute (sustainedPatch (1), ModSource::Lfo1, ModDestination::Osc1WtPos, 0.3f),
                     releaseAndReplay });
    all.push_back ({ "LFO on oscillator 2's level",
                     kvane::test::withRoute (sustainedPatch (1), ModSource::Lfo2, ModDestination::Osc2Level, 0.5f),
                     releaseAndReplay });
    all.push_back ({ "LFO on the sub's level",
                     kvane::test::withRoute (sustainedPatch (1), ModSource::Lfo1, ModDestination::SubLevel, 0.6f),
                     releaseAndReplay });

    // Oscillators that only step their phases, and oscillator 3 falling
    // asleep and waking between calls.
    auto silent = sustainedPatch (1);
    silent.osc1Gain = 0.0f;
    all.push_back ({ "a silent oscillator, another sleeping and waking", silent,
                     [] (SynthVoice& v, EngineParameters& p, int call)
                     {
                         if (call == 10 || call == 24)
                         {
                             p.osc3Gain = call == 10 ? 0.0f : 0.3f;
                             v.applySettings (p);
                         }
                         releaseAndReplay (v, p, call);
                     } });

    // The FM index glides towards the velocity's depth: passes that begin
    // while it moves, and once it has settled.
    auto fmIndex = sustainedPatch (1);
    fmIndex.fmModSource = 16;
    fmIndex.fmModDepth = 0.6f;
    all.push_back ({ "FM index from the velocity", fmIndex, releaseAndReplay });

    auto fm = sustainedPatch (1);
    fm.fmAmount = 0.3f;
    all.push_back ({ "phase modulation (no runs)", fm, releaseAndReplay });
    auto sync = sustainedPatch (1);
    sync.syncMode = 1;
    all.push_back ({ "hard sync", sync, releaseAndReplay });
    auto clouds = sustainedPatch (1);
    clouds.nebulaAmount = 0.4f;
    all.push_back ({ "cloud blend", clouds, releaseAndReplay });
    auto drift = sustainedPatch (1);
    drift.soundDnaMotion = 0.5f;
    all.push_back ({ "drift", drift, releaseAndReplay });

    all.push_back ({ "glide, bend and settings between calls", sustainedPatch (1),
                     [] (SynthVoice& v, EngineParameters& p, int call)
                     {
                         if (call == 8)
                             v.legatoNoteOn (64, 0.7f, 1, 3, 0.004f, false, false);
                         if (call % 9 == 4)
                         {
                             p.osc2Gain = 0.1f + 0.05f * (float) (call % 4);
                             p.unisonVoices = 2 + call % 5;
                             p.osc1WarpMode = call >= 30 ? 1 : 0;
                             p.osc1WarpAmount = 0.3f;
                             v.applySettings (p);
                         }
                         if (call % 7 == 2)
                             v.setPitchBend (0.25f * (float) (call % 5) - 0.5f);
                         releaseAndReplay (v, p, call);
                     } });

    auto vector = sustainedPatch (1);
    vector.vectorAmount = 0.6f;
    vector.osc4Gain = 0.3f;
    all.push_back ({ "vector motion steps", vector, releaseAndReplay, true });
    return all;
}

TEST (VoiceCarriedRun, CarriedRunsMatchRunsPlannedAfreshBitForBit)
{
    CarryRestored restore;
    // One-sample calls (a pass each), calls of a few passes and odd lengths;
    // 0 stands for a renderSample call.
    const int lengths[] { 200, 1, 64, 0, 70, 3, 128, 0, 0, 65, 33, 129 };

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        auto freshSettings = c.patch, carriedSettings = c.patch;
        auto fresh = kvane::test::makePlayingVoice (freshSettings);
        auto carried = kvane::test::makePlayingVoice (carriedSettings);

        int done = 0;
        double energy = 0.0;
        for (int call = 0; call < 60; ++call)
        {
            c.events (*fresh, freshSettings, call);
            c.events (*carried, carriedSettings, call);

            const int length = lengths[call % std::size (lengths)];
            const int n = std::max (length, 1);
            std::vector<VoiceHostInputs> inputs ((size_t) n);
            for (int k = 0; k < n; ++k)
            {
                const int t = done + k;
                inputs[(size_t) k].motionX = c.motionMoves ? 0.05f * (float) ((t / 37) % 5) : 0.0f;
                inputs[(size_t) k].motionY = c.motionMoves ? -0.04f * (float) ((t / 53) % 3) : 0.0f;
            }
            // The telemetry's sample: the last, the first of the second pass, or none.
            const int publishAt = call % 3 == 0 ? n - 1 : (call % 3 == 1 ? 64 : -1);

            std::vector<float> freshL ((size_t) n), freshR ((size_t) n), carriedL ((size_t) n), carriedR ((size_t) n);
            const auto render = [&] (SynthVoice& v, float* l, float* r)
            {
                if (length == 0)
                    v.renderSample (l[0], r[0], call % 2 == 0);
                else
                    v.renderBlock (l, r, n, inputs.data(), publishAt, true);
            };
            SynthVoice::setCarrySourceRuns (false);
            render (*fresh, freshL.data(), freshR.data());
            SynthVoice::setCarrySourceRuns (true);
            render (*carried, carriedL.data(), carriedR.data());
            done += n;

            ASSERT_EQ (std::memcmp (freshL.data(), carriedL.data(), sizeof (float) * (size_t) n), 0) << "call " << call;
            ASSERT_EQ (std::memcmp (freshR.data(), carriedR.data(), sizeof (float) * (size_t) n), 0) << "call " << call;
            ASSERT_EQ (fresh->isActive(), carried->isActive()) << "call " << call;
            for (int copy = 0; copy < 4; ++copy)
                ASSERT_EQ (fresh->getOscillatorPhase (0, copy), carried->getOscillatorPhase (0, copy)) << "call " << call;
            for (int i = 0; i < n; ++i)
                energy += (double) freshL[(size_t) i] * freshL[(size_t) i];
        }
        EXPECT_GT (energy, 1.0e-3); // the patch does sound
    }
}

// Voices side by side (the group loop where the processor has it) with notes
// starting, ending and stolen inside blocks.
TEST (VoiceCarriedRun, EngineVoicesMatchRunsPlannedAfresh)
{
    CarryRestored restore;
    namespace EngineEventType = kvane::EngineEventType;
    std::vector<kvane::test::ScriptedNote> script;
    int offset = 0;
    for (int note : { 36, 43, 48, 52, 55 })
        script.push_back ({ 0, EngineEventType::noteOn, note, (offset += 9) });
    script.push_back ({ 3, EngineEventType::noteOff, 43, 70 });
    script.push_back ({ 5, EngineEventType::noteOn, 67, 66 });
    script.push_back ({ 8, EngineEventType::noteOff, 36, 1 });

    for (int quality : { 0, 1, 2 })
    {
        SCOPED_TRACE ("quality " + std::to_string (quality));
        const auto patchOf = [quality] (int block)
        {
            auto p = sustainedPatch (quality);
            p.voiceCount = 4;
            p.osc4Gain = block >= 6 ? 0.2f : 0.0f;
            return p;
        };
        SynthVoice::setCarrySourceRuns (false);
        const auto fresh = kvane::test::renderScript (patchOf, 12, script, 0.7f, 0.02f);
        SynthVoice::setCarrySourceRuns (true);
        const auto carried = kvane::test::renderScript (patchOf, 12, script, 0.7f, 0.02f);
        ASSERT_EQ (fresh.size(), carried.size());
        EXPECT_EQ (std::memcmp (fresh.data(), carried.data(), sizeof (float) * fresh.size()), 0);
        double energy = 0.0;
        for (float v : fresh)
            energy += (double) v * v;
        EXPECT_GT (energy, 1.0e-3);
    }
}
} // namespace
