// The rows of a voice's runs (each sample's ramp values, clouds, sums, the
// filters' shares while they glide) live in the render call's frame, shared
// by every voice that renders after it, and nothing clears them: every row a
// call reads must have been written by that call. Filled with zeros, with NaN
// or with a huge number before each call, they must give the same output bit
// for bit, for voices side by side in the engine as for a voice alone.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/voice/SynthVoice.h"

#include "engine/voice/ScriptedEngineRender.h"
#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;
using kvane::SynthVoice;

// Leaves the rows as they come however a test ends.
struct FillRestored
{
    ~FillRestored() { SynthVoice::setCallRowsFill (false); }
};

const float fills[] { 0.0f, std::numeric_limits<float>::quiet_NaN(), 1.0e30f };

EngineParameters basePatch (int quality)
{
    EngineParameters p;
    p.unisonVoices = 4;
    p.unisonDetuneCents = 14.0f;
    p.osc2Gain = 0.5f;
    p.osc3Gain = 0.3f;
    p.osc2FilterRoute = 1;
    p.subGain = 0.2f;
    p.noiseGain = 0.02f;
    p.filter1CutoffHz = 3000.0f;
    p.qualityMode = quality;
    p.ampAttackSeconds = 0.002f;
    p.ampDecaySeconds = 0.01f;
    p.ampSustain = 0.7f;
    p.ampReleaseSeconds = 0.005f;
    p.voiceCount = 4;
    return p;
}

struct RowsCase
{
    std::string name;
    std::function<EngineParameters (int block)> patchOf;
};

std::vector<RowsCase> cases()
{
    using kvane::test::withRoute;
    std::vector<RowsCase> all;
    for (int quality : { 0, 1, 2 })
        all.push_back ({ "position, level and warp ramps, quality " + std::to_string (quality),
                         [quality] (int)
                         {
                             auto p = withRoute (basePatch (quality), ModSource::Lfo1, ModDestination::Osc1WtPos, 0.4f);
                             p = withRoute (p, ModSource::Lfo2, ModDestination::Osc2Level, 0.5f);
                             p.osc1WarpAmount = 0.3f;
                             return withRoute (p, ModSource::Lfo1, ModDestination::Osc1Warp, 0.3f);
                         } });
    all.push_back ({ "phase modulation amount ramp",
                     [] (int)
                     {
                         auto p = basePatch (1);
                         p.fmAmount = 0.2f;
                         return withRoute (p, ModSource::Lfo1, ModDestination::FmAmount, 0.3f);
                     } });
    all.push_back ({ "ring amount and vector sculpt",
                     [] (int)
                     {
                         auto p = withRoute (basePatch (1), ModSource::Lfo2, ModDestination::RingAmount, 0.4f);
                         p.osc4Gain = 0.3f;
                         p.vectorAmount = 0.6f;
                         p.vectorSculptAmount = 0.5f;
                         return withRoute (p, ModSource::Lfo1, ModDestination::VectorX, 0.5f);
                     } });
    all.push_back ({ "clouds over a moving position",
                     [] (int)
                     {
                         auto p = withRoute (basePatch (1), ModSource::Lfo1, ModDestination::Osc1WtPos, 0.4f);
                         p.nebulaAmount = 0.5f;
                         return p;
                     } });
    // An awake oscillator at gain 0 renders sample by sample while the
    // clouds wait for the run's end with each sample's sums.
    all.push_back ({ "clouds behind a silent oscillator",
                     [] (int)
                     {
                         auto p = basePatch (1);
                         p.osc1Gain = 0.0f;
                         p.nebulaAmount = 0.5f;
                         return withRoute (p, ModSource::Lfo2, ModDestination::Osc2Level, 0.3f);
                     } });
    // The filters' drive and mix glide after every block's change: each
    // pending sample keeps the shares its filters read.
    for (int quality : { 1, 2 })
        all.push_back ({ "filter drive and mix gliding, quality " + std::to_string (quality),
                         [quality] (int block)
                         {
                             auto p = basePatch (quality);
                             p.filter1Drive = 1.0f + 0.8f * (float) (block % 3);
                             p.filter1Mix = 0.4f + 0.2f * (float) (block % 2);
                             p.filterRouting = 0;
                             return p;
                         } });
    return all;
}

TEST (VoiceCallRows, EngineVoicesGiveTheSameWhateverTheRowsHeld)
{
    FillRestored restore;
    namespace EngineEventType = kvane::EngineEventType;
    std::vector<kvane::test::ScriptedNote> script;
    int offset = 0;
    for (int note : { 40, 47, 52, 56, 59 })
        script.push_back ({ 0, EngineEventType::noteOn, note, (offset += 11) });
    script.push_back ({ 3, EngineEventType::noteOff, 47, 50 });
    script.push_back ({ 5, EngineEventType::noteOn, 64, 20 });
    script.push_back ({ 8, EngineEventType::noteOff, 40, 3 });

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        SynthVoice::setCallRowsFill (true, fills[0]);
        const auto reference = kvane::test::renderScript (c.patchOf, 12, script, 0.7f, 0.02f);
        double energy = 0.0;
        for (float v : reference)
            energy += (double) v * v;
        EXPECT_GT (energy, 1.0e-3); // the patch does sound
        for (float fill : { fills[1], fills[2] })
        {
            SCOPED_TRACE ("rows filled with " + std::to_string (fill));
            SynthVoice::setCallRowsFill (true, fill);
            const auto filled = kvane::test::renderScript (c.patchOf, 12, script, 0.7f, 0.02f);
            ASSERT_EQ (reference.size(), filled.size());
            EXPECT_EQ (std::memcmp (reference.data(), filled.data(), sizeof (float) * reference.size()), 0);
        }
    }
}

// A voice alone, through calls of odd lengths and single samples, whose runs
// end inside and at the end of every call.
TEST (VoiceCallRows, AVoiceAloneGivesTheSameWhateverTheRowsHeld)
{
    FillRestored restore;
    const int lengths[] { 200, 1, 64, 0, 70, 3, 128, 0, 65, 33, 129 };
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        std::vector<std::vector<float>> outputs;
        for (float fill : fills)
        {
            SynthVoice::setCallRowsFill (true, fill);
            auto settings = c.patchOf (0);
            auto voice = kvane::test::makePlayingVoice (settings);
            std::vector<float> out;
            for (int call = 0; call < 40; ++call)
            {
                if (call % 5 == 4)
                {
                    settings = c.patchOf (call);
                    voice->applySettings (settings);
                }
                if (call == 30)
                    voice->noteOff();
                const int length = lengths[call % std::size (lengths)];
                std::vector<float> l ((std::size_t) std::max (length, 1)), r (l.size());
                if (length == 0)
                    voice->renderSample (l[0], r[0], call % 2 == 0);
                else
                    voice->renderBlock (l.data(), r.data(), length, nullptr, call % 3 == 0 ? length - 1 : -1, true);
                out.insert (out.end(), l.begin(), l.end());
                out.insert (out.end(), r.begin(), r.end());
            }
            outputs.push_back (std::move (out));
        }
        double energy = 0.0;
        for (float v : outputs[0])
            energy += (double) v * v;
        EXPECT_GT (energy, 1.0e-3);
        for (std::size_t i = 1; i < outputs.size(); ++i)
            EXPECT_EQ (std::memcmp (outputs[0].data(), outputs[i].data(), sizeof (float) * outputs[0].size()), 0)
                << "fill " << fills[i];
    }
}
} // namespace
