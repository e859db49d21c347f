// Voices side by side against voices one at a time: busy patches (unison,
// glide, drift, both filters in every model and many responses, drive styles,
// Bypass fades, FM, ring, noise, every quality and filter arrangement) with
// notes starting, ending and stolen inside blocks, rendered with the group
// loop at every width the processor runs and without it.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/voice/SynthVoice.h"
#include "ScriptedEngineRender.h"
#include "engine/voice/VoiceGroupFilter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;

// Notes that start together and apart, one released early on a short
// release, and (with a low voice limit) later notes stealing held ones.
std::vector<float> render (const std::function<EngineParameters (int)>& patchOf, int blocks)
{
    namespace EngineEventType = kvane::EngineEventType;
    std::vector<kvane::test::ScriptedNote> script;
    int offset = 0;
    for (int note : { 36, 43, 48, 52, 55, 59, 62 })
        script.push_back ({ 0, EngineEventType::noteOn, note, (offset += 7) });
    script.push_back ({ 3, EngineEventType::noteOff, 43, 50 });
    script.push_back ({ 3, EngineEventType::noteOff, 55, 51 });
    script.push_back ({ 6, EngineEventType::noteOn, 67, 3 });
    script.push_back ({ 6, EngineEventType::noteOn, 71, 90 });
    script.push_back ({ 9, EngineEventType::noteOn, 74, 64 });
    script.push_back ({ 12, EngineEventType::noteOff, 36, 17 });
    return kvane::test::renderScript (patchOf, blocks, script, 0.7f, 0.02f);
}

EngineParameters busy (int unison, int quality)
{
    EngineParameters p;
    p.unisonVoices = unison;
    p.unisonDetuneCents = 30.0f;
    p.unisonRandomDetune = 8.0f;
    p.unisonPhaseSpread = 0.6f;
    p.stereoSpread = 0.7f;
    p.osc2Gain = 0.45f;
    p.osc3Gain = 0.3f;
    p.osc4Gain = 0.3f;
    p.osc3CoarseSemitones = 12;
    p.osc2FilterRoute = 1;
    p.osc4FilterRoute = 1;
    p.fmAmount = 0.4f;
    p.ringAmount = 0.25f;
    p.subGain = 0.2f;
    p.noiseGain = 0.04f;
    p.soundDnaMotion = 0.6f; // the drift
    p.qualityMode = quality;
    p.voiceCount = 6;
    p.ampReleaseSeconds = 0.004f;
    p.filter1CutoffHz = 2500.0f;
    p.filter1Resonance = 0.4f;
    p.filter2CutoffHz = 900.0f;
    p.filter2Resonance = 0.2f;
    return p;
}

TEST (VoiceGroupExactness, GroupedVoicesRenderAsVoicesOneAtATime)
{
    struct Case
    {
        std::string name;
        std::function<EngineParameters (int)> patch;
    };
    std::vector<Case> cases {
        { "unison 4, both filters Clean SVF low-pass, Tanh", [] (int) { return busy (4, 1); } },
        { "unison 8, eco", [] (int) { return busy (8, 0); } },
        { "unison 3, high", [] (int) { return busy (3, 2); } },
        { "glide between notes, LFO on filter 1's cutoff and drive",
          [] (int)
          {
              auto p = busy (2, 1);
              p.glideSeconds = 0.05f;
              auto& r = p.modRoutes[0];
              r.source = (int) kvane::ModSource::Lfo1;
              r.destination = (int) kvane::ModDestination::Filter1Cutoff;
              r.amount = 0.5f;
              p.modRoutes[1] = r;
              p.modRoutes[1].destination = (int) kvane::ModDestination::Filter1Drive;
              return p;
          } },
        { "filter 2 bypassed, then fading in, then out again",
          [] (int block)
          {
              auto p = busy (4, 1);
              p.filter2Response = block < 5 || block >= 14 ? 3 : 1;
              p.filter1DriveStyle = 1;
              p.filter1Drive = 3.0f;
              p.filter2DriveStyle = 1;
              return p;
          } },
        { "split arrangement, balance and mixes, asymmetric drive",
          [] (int)
          {
              auto p = busy (4, 1);
              p.filterRouting = 3;
              p.filterBalance = 0.3f;
              p.filter1Mix = 0.7f;
              p.filter2Mix = 0.5f;
              p.filter1DriveStyle = p.filter2DriveStyle = 3;
              p.filter1Drive = p.filter2Drive = 5.0f;
              return p;
          } },
        { "filter stereo spread and cutoff spread",
          [] (int)
          {
              auto p = busy (2, 1);
              p.filterStereoSpread = 0.5f;
              p.filter1CutoffSpread = 7.0f;
              return p;
          } },
        { "serial arrangements, strict and not",
          [] (int block)
          {
              auto p = busy (2, 1);
              p.filterRouting = block < 8 ? 1 : 2;
              p.filterStrictSerial = block >= 16;
              return p;
          } },
    };
    // Every model in filter 1 and the next in filter 2, through the
    // responses, drive styles (4: none) and slopes in turn.
    for (int model = 0; model < 6; ++model)
        for (int response = 0; response < 9; response += 2)
        {
            const int style = (model + response) % 5;
            cases.push_back ({ "models " + std::to_string (model) + "/" + std::to_string ((model + 4) % 6) + ", response "
                                   + std::to_string (response) + ", drive style " + std::to_string (style),
                               [=] (int block)
                               {
                                   auto p = busy (3, response % 3);
                                   p.filter1Model = model;
                                   p.filter1UsesModelV2 = response >= 4;
                                   p.filter1Slope24 = (model + response) % 2 == 0;
                                   p.filter1Response = response;
                                   p.filter1DriveStyle = style;
                                   p.filter1Drive = 1.0f + (float) response;
                                   p.filter2Model = (model + 4) % 6;
                                   p.filter2UsesModelV2 = true;
                                   p.filter2Slope24 = block >= 10;
                                   p.filter2Response = (response + 1) % 9;
                                   p.filter2DriveStyle = style;
                                   return p;
                               } });
        }

    // The group loop runs each lane's operations in the voice's own order,
    // so nothing may differ at all (well inside the 1e-6 of full scale a
    // changed order of operations would be allowed).
    const int inUse = kvane::voicegroupfilter::width();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        kvane::SynthVoice::setRenderInGroups (false);
        const auto reference = render (c.patch, 20);
        kvane::SynthVoice::setRenderInGroups (true);
        double energy = 0.0;
        for (float v : reference)
            energy += (double) v * v;
        EXPECT_GT (energy, 1.0e-3); // the patch does sound
        for (int width : { 2, 4 })
        {
            if (! kvane::voicegroupfilter::useWidth (width))
                continue;
            const auto grouped = render (c.patch, 20);
            ASSERT_EQ (grouped.size(), reference.size());
            float worst = 0.0f;
            std::size_t differing = 0, first = 0;
            for (std::size_t i = 0; i < grouped.size(); ++i)
                if (std::bit_cast<std::uint32_t> (grouped[i]) != std::bit_cast<std::uint32_t> (reference[i]))
                {
                    first = differing++ == 0 ? i : first;
                    const float d = std::abs (grouped[i] - reference[i]);
                    worst = d > worst || std::isnan (d) ? d : worst;
                }
            EXPECT_EQ (differing, 0u) << "width " << width << ": first at sample " << first << ", worst " << worst;
        }
        kvane::voicegroupfilter::useWidth (inUse);
    }
}
} // namespace
