// Whole voices with ladder, OTA and clean state-variable filters, their
// blocks in vector lanes (on each voice's own run and side by side across a
// group's voices, at every register width the processor runs), and voices whose blocks take no lanes
// but still run over a run, against the same voices with every block run
// sample by sample: notes start, end and are stolen inside blocks,
// so voices join and leave the groups; Bypass fades, the stereo spread, a
// routing crossfade and gliding filter smoothers take the mixdown's other
// paths. Every output sample must match bit for bit.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceFilterLadder.h"
#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceGroupLadder.h"
#include "ScriptedEngineRender.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::VoiceFilter;

std::vector<float> render (const std::function<EngineParameters (int)>& patchOf)
{
    namespace EngineEventType = kvane::EngineEventType;
    std::vector<kvane::test::ScriptedNote> script;
    int offset = 0;
    for (int note : { 36, 40, 43, 48, 52, 55, 59, 62, 65 })
        script.push_back ({ 0, EngineEventType::noteOn, note, (offset += 9) });
    script.push_back ({ 2, EngineEventType::noteOff, 43, 50 });
    script.push_back ({ 4, EngineEventType::noteOff, 55, 77 });
    script.push_back ({ 5, EngineEventType::noteOn, 67, 3 });
    script.push_back ({ 7, EngineEventType::noteOn, 71, 90 });
    script.push_back ({ 9, EngineEventType::noteOn, 74, 64 });
    script.push_back ({ 11, EngineEventType::noteOff, 36, 17 });
    return kvane::test::renderScript (patchOf, 16, script, 0.7f, 0.03f);
}

EngineParameters ladderPatch (int model1, int model2)
{
    EngineParameters p;
    p.unisonVoices = 2;
    p.unisonDetuneCents = 12.0f;
    p.osc2Gain = 0.5f;
    p.osc2FineCents = -8.0f;
    p.osc2FilterRoute = 1; // filter 2 fed
    p.voiceCount = 7;      // later notes steal held ones
    p.ampReleaseSeconds = 0.005f;
    p.filter1Model = model1;
    p.filter1CutoffHz = 1700.0f;
    p.filter1Resonance = 0.5f;
    p.filter1DriveStyle = 2;
    p.filter1Drive = 2.0f;
    p.filter2Model = model2;
    p.filter2CutoffHz = 700.0f;
    p.filter2Resonance = 0.9f;
    p.filter2Response = VoiceFilter::bp;
    p.filter2DriveStyle = 3;
    p.filter2Drive = 3.0f;
    return p;
}

TEST (VoiceLadderRender, LanesRenderAsBlocksSampleBySample)
{
    struct Case
    {
        std::string name;
        std::function<EngineParameters (int)> patch;
    };
    std::vector<Case> cases {
        { "ladder in filter 1, nothing routed to filter 2", [] (int)
          {
              auto p = ladderPatch (VoiceFilter::ladder24, VoiceFilter::cleanSvf);
              p.osc2FilterRoute = 0;
              return p;
          } },
        { "ladder and OTA, both fed", [] (int) { return ladderPatch (VoiceFilter::ladder24, VoiceFilter::ota12); } },
        { "both ladder, high-pass and one pole pair, eco", [] (int)
          {
              auto p = ladderPatch (VoiceFilter::ladder24, VoiceFilter::ladder24);
              p.filter1Response = VoiceFilter::hp;
              p.filter1UsesModelV2 = true;
              p.filter1Slope24 = false;
              p.qualityMode = 0;
              return p;
          } },
        { "OTA beside a comb, filter 1 bypassed then back", [] (int block)
          {
              auto p = ladderPatch (VoiceFilter::ota12, VoiceFilter::comb);
              p.filter1Response = block >= 4 && block < 10 ? VoiceFilter::bypass : VoiceFilter::lp;
              return p;
          } },
        { "ladder, split arrangement, stereo spread and cutoff spread", [] (int)
          {
              auto p = ladderPatch (VoiceFilter::ladder24, VoiceFilter::stateVariable);
              p.filterRouting = 3;
              p.filterStereoSpread = 0.4f;
              p.filter1CutoffSpread = 5.0f;
              p.filterBalance = 0.3f;
              return p;
          } },
        { "ladder, serial then parallel (a routing crossfade)", [] (int block)
          {
              auto p = ladderPatch (VoiceFilter::ladder24, VoiceFilter::ota12);
              p.filterRouting = block < 6 ? 1 : 0;
              return p;
          } },
        // Clean state-variable blocks beside a block of another model run in
        // the lanes too, unless their response passes the input.
        { "ladder beside a fed clean low-pass in two sections, filter 2 bypassed then back", [] (int block)
          {
              auto p = ladderPatch (VoiceFilter::ladder24, VoiceFilter::cleanSvf);
              p.filter2UsesModelV2 = true;
              p.filter2Slope24 = true;
              p.filter2Response = block >= 3 && block < 8 ? VoiceFilter::bypass : VoiceFilter::lp;
              return p;
          } },
        { "clean peak beside a comb, split, no ladder", [] (int)
          {
              auto p = ladderPatch (VoiceFilter::cleanSvf, VoiceFilter::comb);
              p.filterRouting = 3;
              p.filter1Response = VoiceFilter::peak;
              return p;
          } },
        { "OTA beside a clean block whose response passes its input", [] (int)
          {
              auto p = ladderPatch (VoiceFilter::ota12, VoiceFilter::cleanSvf);
              p.filter2Response = VoiceFilter::vowelMorph;
              return p;
          } },
        // No ladder or OTA at all: the blocks off the vector path run one
        // at a time over the run, with the run's mixdown.
        { "comb beside a formant, parallel, stereo spread from block 5", [] (int block)
          {
              auto p = ladderPatch (VoiceFilter::comb, VoiceFilter::formant);
              p.filter2Response = VoiceFilter::vowelMorph;
              p.filterStereoSpread = block >= 5 ? 0.3f : 0.0f;
              return p;
          } },
        { "State Variable beside a comb, split, bypassed then back, balance", [] (int block)
          {
              auto p = ladderPatch (VoiceFilter::stateVariable, VoiceFilter::comb);
              p.filterRouting = 3;
              p.filterBalance = 0.7f;
              p.filter1Response = block >= 3 && block < 8 ? VoiceFilter::bypass : VoiceFilter::hp;
              p.filter2Response = VoiceFilter::combMinus;
              return p;
          } },
        { "ladder, its drive and mix gliding under an LFO", [] (int)
          {
              auto p = ladderPatch (VoiceFilter::ladder24, VoiceFilter::cleanSvf);
              auto& r = p.modRoutes[0];
              r.source = (int) kvane::ModSource::Lfo1;
              r.destination = (int) kvane::ModDestination::Filter1Drive;
              r.amount = 0.6f;
              p.modRoutes[1] = r;
              p.modRoutes[1].destination = (int) kvane::ModDestination::Filter1Cutoff;
              return p;
          } },
    };
    // Comb blocks in both filters, each response in turn at each drive
    // style, one filter's cutoff low enough for the longest delays.
    const int combResponses[] { VoiceFilter::lp, VoiceFilter::hp, VoiceFilter::bp, VoiceFilter::combPlus,
                                VoiceFilter::combMinus, VoiceFilter::notch };
    for (int n = 0; n < 6; ++n)
        cases.push_back ({ "combs, response " + std::to_string (combResponses[n]) + ", style " + std::to_string (n % 5),
                           [n, response = combResponses[n]] (int)
                           {
                               auto p = ladderPatch (VoiceFilter::comb, VoiceFilter::comb);
                               p.filter1Response = response;
                               p.filter2Response = response;
                               p.filter1DriveStyle = p.filter2DriveStyle = n % 5;
                               p.filter1Drive = n % 2 == 0 ? 1.0f : 9.0f;
                               p.filter2CutoffHz = n == 3 ? 10.0f : 300.0f;
                               p.filter1Resonance = n == 4 ? 1.0f : 0.6f;
                               return p;
                           } });

    // The filters' own drive, mix and balance moved from block to block, so
    // that their smoothers glide under held notes: the blocks off the vector
    // path take those runs in one pass, each sample at its own drive and mix.
    struct Glide
    {
        const char* name;
        int model1, model2, style1, style2, routing;
        int bypassFrom; // filter 2 bypassed from this block (-1 never)
    };
    const Glide glides[] {
        { "ladder and OTA, tanh and asymmetric", VoiceFilter::ladder24, VoiceFilter::ota12, 2, 3, 0, -1 },
        { "comb and ladder, clean and soft clip, split", VoiceFilter::comb, VoiceFilter::ladder24, 0, 1, 3, -1 },
        { "comb beside a formant, no drive", VoiceFilter::comb, VoiceFilter::formant, 4, 2, 0, -1 },
        { "ladder beside a comb that is bypassed, then fades", VoiceFilter::ladder24, VoiceFilter::comb, 1, 2, 0, 6 },
        { "OTA beside a State Variable", VoiceFilter::ota12, VoiceFilter::stateVariable, 3, 0, 0, -1 },
    };
    for (const auto& g : glides)
        cases.push_back ({ std::string ("gliding drive, mix and balance: ") + g.name, [g] (int block)
                           {
                               auto p = ladderPatch (g.model1, g.model2);
                               p.filter1DriveStyle = g.style1;
                               p.filter2DriveStyle = g.style2;
                               p.filterRouting = g.routing;
                               p.filter2Response = VoiceFilter::lp;
                               p.filter1Drive = block % 3 == 0 ? 1.0f : (block % 3 == 1 ? 12.0f : 3.0f);
                               p.filter2Drive = block % 2 == 0 ? 6.0f : 1.5f;
                               p.filter1Mix = block % 2 == 0 ? 1.0f : 0.4f;
                               p.filter2Mix = block % 4 < 2 ? 0.7f : 1.0f;
                               p.filterBalance = block % 5 < 2 ? 0.5f : (block % 5 < 4 ? 0.2f : 0.9f);
                               if (g.bypassFrom >= 0 && block >= g.bypassFrom - 3 && block < g.bypassFrom)
                                   p.filter2Response = VoiceFilter::bypass;
                               return p;
                           } });

    const int groupWidth = kvane::voicegroupfilter::width();
    const int ladderLanes = kvane::voicegroupfilter::ladderLanesInUse();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        kvane::VoiceLadderLanes::setLanesInUse (false);
        kvane::SynthVoice::setRenderInGroups (false);
        const auto reference = render (c.patch);
        double energy = 0.0;
        for (float v : reference)
            energy += (double) v * v;
        EXPECT_GT (energy, 1.0e-3); // the patch does sound

        kvane::VoiceLadderLanes::setLanesInUse (true);
        for (bool grouped : { false, true })
            for (int width : { 2, 4 })
                for (int floats : { 4, 8, 16 })
                {
                    if ((! grouped && width > 2) || ! kvane::voicegroupfilter::useWidth (width)
                        || ! kvane::voicegroupfilter::useLadderLanes (floats))
                        continue;
                    kvane::SynthVoice::setRenderInGroups (grouped);
                    const auto laned = render (c.patch);
                    ASSERT_EQ (laned.size(), reference.size());
                    std::size_t differing = 0, first = 0;
                    for (std::size_t i = 0; i < laned.size(); ++i)
                        if (std::bit_cast<std::uint32_t> (laned[i]) != std::bit_cast<std::uint32_t> (reference[i]))
                            first = differing++ == 0 ? i : first;
                    EXPECT_EQ (differing, 0u) << (grouped ? "grouped" : "alone") << ", width " << width << ", "
                                              << floats << " lanes a register: first at sample " << first;
                }
    }
    kvane::voicegroupfilter::useWidth (groupWidth);
    kvane::voicegroupfilter::useLadderLanes (ladderLanes);
    kvane::SynthVoice::setRenderInGroups (true);
}
} // namespace
