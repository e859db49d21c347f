// The voice's own AVX2 filter kernel against the loops it stands for, at the
// engine: busy patches (unison, glide, drift, both filters in every model,
// drive styles and strengths, Bypass held and fading, FM, ring, noise, every
// quality) with notes starting, ending and stolen inside blocks, rendered
// with the kernel and without it, voices one at a time and side by side.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/voice/SynthVoice.h"
#include "ScriptedEngineRender.h"
#include "engine/voice/VoiceFilters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;

std::vector<float> render (const std::function<EngineParameters (int)>& patchOf, int blocks)
{
    namespace EngineEventType = kvane::EngineEventType;
    std::vector<kvane::test::ScriptedNote> script;
    int offset = 0;
    for (int note : { 36, 43, 48, 55, 62 })
        script.push_back ({ 0, EngineEventType::noteOn, note, (offset += 9) });
    script.push_back ({ 2, EngineEventType::noteOff, 43, 33 });
    script.push_back ({ 4, EngineEventType::noteOn, 67, 70 });
    script.push_back ({ 5, EngineEventType::noteOn, 71, 5 });
    script.push_back ({ 8, EngineEventType::noteOff, 36, 101 });
    return kvane::test::renderScript (patchOf, blocks, script, 0.6f, 0.03f);
}

EngineParameters busy (int unison, int quality)
{
    EngineParameters p;
    p.unisonVoices = unison;
    p.unisonDetuneCents = 25.0f;
    p.unisonPhaseSpread = 0.5f;
    p.stereoSpread = 0.6f;
    p.osc2Gain = 0.5f;
    p.osc3Gain = 0.3f;
    p.osc4Gain = 0.25f;
    p.osc2FilterRoute = 1;
    p.osc4FilterRoute = 1;
    p.fmAmount = 0.3f;
    p.ringAmount = 0.2f;
    p.noiseGain = 0.05f;
    p.soundDnaMotion = 0.5f; // the drift
    p.glideSeconds = 0.03f;
    p.qualityMode = quality;
    p.voiceCount = 4; // the later notes steal
    p.ampReleaseSeconds = 0.005f;
    p.filter1CutoffHz = 1800.0f;
    p.filter1Resonance = 0.5f;
    p.filter2CutoffHz = 700.0f;
    p.filter2Resonance = 0.3f;
    return p;
}

TEST (VoiceFilterKernelRender, TheVoiceKernelRendersAsTheLoopsItStandsFor)
{
    using kvane::unisonlanes::KernelKind;
    const auto before = kvane::unisonlanes::activeKernelKind();
    if (! kvane::unisonlanes::useKernel (KernelKind::avx2))
        GTEST_SKIP() << "the processor lacks AVX2";

    struct Case
    {
        std::string name;
        std::function<EngineParameters (int)> patch;
    };
    std::vector<Case> cases;
    // Every model in filter 1 and another in filter 2, every response of
    // filter 1 in turn, each drive style at a moderate, strong or unit gain,
    // both slopes, at every quality; filter 2 in Bypass (held, then fading in
    // and out) where the response number says so.
    for (int model = 0; model < 6; ++model)
        for (int response = 0; response < 9; ++response)
        {
            const int style = (model + response) % 5;
            const int quality = (model + 2 * response) % 3;
            cases.push_back ({ "model " + std::to_string (model) + " response " + std::to_string (response) + " style "
                                   + std::to_string (style) + " quality " + std::to_string (quality),
                               [=] (int block)
                               {
                                   auto p = busy (1 + response % 4, quality);
                                   p.filter1Model = model;
                                   p.filter1Response = response;
                                   p.filter1Slope24 = response % 2 == 0;
                                   p.filter1DriveStyle = style;
                                   p.filter1Drive = response % 3 == 0 ? 1.0f : (response % 3 == 1 ? 4.0f : 30.0f);
                                   p.filter2Model = (model + response) % 3 == 0 ? model : (model + 4) % 6;
                                   p.filter2Response = response % 2 == 0 ? (block < 3 || block >= 7 ? 3 : 0) : response;
                                   p.filter2Slope24 = block >= 5;
                                   p.filter2DriveStyle = style;
                                   p.filter2Drive = p.filter1Drive;
                                   return p;
                               } });
        }
    cases.push_back ({ "LFO on filter 1's cutoff and drive, split arrangement", [] (int)
                       {
                           auto p = busy (3, 1);
                           p.filterRouting = 3;
                           p.filter1DriveStyle = p.filter2DriveStyle = 2;
                           p.filter1Drive = p.filter2Drive = 6.0f;
                           auto& r = p.modRoutes[0];
                           r.source = (int) kvane::ModSource::Lfo1;
                           r.destination = (int) kvane::ModDestination::Filter1Cutoff;
                           r.amount = 0.5f;
                           p.modRoutes[1] = r;
                           p.modRoutes[1].destination = (int) kvane::ModDestination::Filter1Drive;
                           return p;
                       } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (bool groups : { false, true })
        {
            kvane::SynthVoice::setRenderInGroups (groups);
            kvane::VoiceFilterQuad::setVoiceKernel (false);
            const auto reference = render (c.patch, 10);
            kvane::VoiceFilterQuad::setVoiceKernel (true);
            const auto kernel = render (c.patch, 10);
            double energy = 0.0;
            for (float v : reference)
                energy += (double) v * v;
            EXPECT_GT (energy, 1.0e-4); // the patch does sound
            std::size_t differing = 0, first = 0;
            for (std::size_t i = 0; i < kernel.size(); ++i)
                if (std::bit_cast<std::uint32_t> (kernel[i]) != std::bit_cast<std::uint32_t> (reference[i]))
                    first = differing++ == 0 ? i : first;
            EXPECT_EQ (differing, 0u) << (groups ? "side by side" : "one at a time") << ": first at sample " << first;
        }
    }
    kvane::SynthVoice::setRenderInGroups (true);
    kvane::unisonlanes::useKernel (before);
}
} // namespace
