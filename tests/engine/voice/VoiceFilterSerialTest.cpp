// The serial arrangements on the vector path (voicefilterserial::run) against
// the per-sample path they stand for, at the engine: both orders, both
// injections, every response with Bypass held and fading, both slopes, every
// drive style at unit, moderate and strong gain, cutoffs and resonance at
// their limits, mixes, modulated cutoff and drive, drives and mixes
// gliding, and the routing switched while notes sound; voices one at a time
// and side by side.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceFilterSerial.h"
#include "ScriptedEngineRender.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;

std::vector<float> render (const std::function<EngineParameters (int)>& patchOf)
{
    namespace EngineEventType = kvane::EngineEventType;
    std::vector<kvane::test::ScriptedNote> script;
    int offset = 0;
    for (int note : { 33, 45, 52, 60, 64, 71 })
        script.push_back ({ 0, EngineEventType::noteOn, note, (offset += 7) });
    script.push_back ({ 3, EngineEventType::noteOff, 45, 17 });
    script.push_back ({ 5, EngineEventType::noteOn, 76, 90 });
    script.push_back ({ 7, EngineEventType::noteOff, 33, 3 });
    return kvane::test::renderScript (patchOf, 10, script, 0.55f, 0.04f);
}

EngineParameters serialPatch (int routing, bool strict)
{
    EngineParameters p;
    p.unisonVoices = 2;
    p.unisonDetuneCents = 18.0f;
    p.stereoSpread = 0.5f;
    p.osc2Gain = 0.6f;
    p.osc2FilterRoute = 1; // filter 2 has an input of its own
    p.noiseGain = 0.04f;
    p.glideSeconds = 0.02f;
    p.ampReleaseSeconds = 0.01f;
    p.filterRouting = routing;
    p.filterStrictSerial = strict;
    p.filter1CutoffHz = 900.0f;
    p.filter1Resonance = 0.4f;
    p.filter2CutoffHz = 2400.0f;
    p.filter2Resonance = 0.2f;
    return p;
}

struct Case
{
    std::string name;
    std::function<EngineParameters (int)> patch;
};

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (int routing : { 1, 2 })
        for (bool strict : { false, true })
        {
            const std::string arrangement = "routing " + std::to_string (routing) + (strict ? " strict" : " inject");
            // Each response of filter 1 in turn (a Bypass held from the start
            // or fading in and out), filter 2 in another; each drive style at
            // a unit, moderate or strong gain; both slopes; Clean SVF, or
            // State Variable, which keeps to the per-sample path.
            for (int response = 0; response < 9; ++response)
            {
                const int style = (response + routing) % 5;
                const float drive = response % 3 == 0 ? 1.0f : (response % 3 == 1 ? 4.0f : 30.0f);
                const int model = response == 8 ? 4 : 0;
                all.push_back ({ arrangement + " response " + std::to_string (response) + " style " + std::to_string (style),
                                 [=] (int block)
                                 {
                                     auto p = serialPatch (routing, strict);
                                     p.filter1Model = model;
                                     p.filter2Model = model;
                                     p.filter1Response = response == 6 ? (block < 3 || block >= 6 ? 3 : 1) : response;
                                     p.filter2Response = (response + 1) % 6;
                                     p.filter1Slope24 = response % 2 == 0;
                                     p.filter2Slope24 = response % 4 == 1;
                                     p.filter1DriveStyle = p.filter2DriveStyle = style;
                                     p.filter1Drive = p.filter2Drive = drive;
                                     p.filter1Mix = response == 4 ? 0.35f : 1.0f;
                                     p.filter2Mix = response == 5 ? 0.6f : 1.0f;
                                     return p;
                                 } });
            }
            // Cutoffs and resonance at their limits.
            for (float cutoff : { 10.0f, 30000.0f })
                for (float resonance : { 0.0f, 1.0f })
                    all.push_back ({ arrangement + " cutoff " + std::to_string (cutoff) + " resonance "
                                         + std::to_string (resonance),
                                     [=] (int)
                                     {
                                         auto p = serialPatch (routing, strict);
                                         p.filter1CutoffHz = cutoff;
                                         p.filter2CutoffHz = 40000.0f - cutoff;
                                         p.filter1Resonance = p.filter2Resonance = resonance;
                                         p.filter2Response = 1;
                                         p.filter1DriveStyle = p.filter2DriveStyle = 2;
                                         p.filter1Drive = p.filter2Drive = 8.0f;
                                         return p;
                                     } });
            // The cutoff and the drive under an LFO: control updates inside
            // the runs and drive gains that glide sample by sample.
            all.push_back ({ arrangement + " LFO on cutoff and drive", [=] (int)
                             {
                                 auto p = serialPatch (routing, strict);
                                 p.filter1DriveStyle = p.filter2DriveStyle = 3;
                                 p.filter1Drive = p.filter2Drive = 3.0f;
                                 auto& r = p.modRoutes[0];
                                 r.source = (int) kvane::ModSource::Lfo1;
                                 r.destination = (int) kvane::ModDestination::Filter1Cutoff;
                                 r.amount = 0.6f;
                                 p.modRoutes[1] = r;
                                 p.modRoutes[1].destination = (int) kvane::ModDestination::Filter2Drive;
                                 return p;
                             } });
            // The filters' own drive and mix smoothers gliding after a
            // change: each sample at its own values.
            all.push_back ({ arrangement + " drive and mix gliding", [=] (int block)
                             {
                                 auto p = serialPatch (routing, strict);
                                 p.filter1DriveStyle = p.filter2DriveStyle = 1;
                                 p.filter1Drive = block % 3 == 1 ? 12.0f : 2.0f;
                                 p.filter2Drive = block % 4 == 2 ? 1.0f : 6.0f;
                                 p.filter1Mix = block % 2 == 0 ? 0.8f : 0.3f;
                                 p.filter2Mix = block >= 6 ? 0.5f : 1.0f;
                                 return p;
                             } });
        }
    // The routing switched while notes sound (a crossfade from the old
    // arrangement's output): parallel to serial, between the serial orders,
    // and back to parallel.
    all.push_back ({ "routing switched", [] (int block)
                     {
                         const int routing[] { 0, 0, 1, 1, 2, 2, 2, 3, 1, 0 };
                         auto p = serialPatch (routing[block], block >= 5);
                         p.filter2Response = 2;
                         return p;
                     } });
    return all;
}

TEST (VoiceFilterSerial, SerialArrangementsRenderAsThePerSamplePath)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        for (bool groups : { false, true })
        {
            kvane::SynthVoice::setRenderInGroups (groups);
            kvane::voicefilterserial::setEnabled (false);
            const auto reference = render (c.patch);
            kvane::voicefilterserial::setEnabled (true);
            const auto lanes = render (c.patch);
            double energy = 0.0;
            for (float v : reference)
                energy += (double) v * v;
            EXPECT_GT (energy, 1.0e-6); // the patch does sound
            std::size_t differing = 0, first = 0;
            for (std::size_t i = 0; i < lanes.size(); ++i)
                if (std::bit_cast<std::uint32_t> (lanes[i]) != std::bit_cast<std::uint32_t> (reference[i]))
                    first = differing++ == 0 ? i : first;
            EXPECT_EQ (differing, 0u) << (groups ? "side by side" : "one at a time") << ": first at sample " << first;
        }
    }
    kvane::SynthVoice::setRenderInGroups (true);
    kvane::voicefilterserial::setEnabled (true);
}
} // namespace
