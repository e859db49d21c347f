// The oscillators' and the filters' runs go on across a control update that
// changes nothing they read. Whatever a patch moves (glide, drift, modulated
// pitch, pan, cutoff or drive, smoothers after a change of settings), the
// voices must give bit for bit what they give with both runs ended at every
// control update.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/voice/SynthVoice.h"

#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;

constexpr int blockSize = 128;
constexpr int blocks = 24;

// Four notes in the first block, released in block 16 so the releases (and
// a voice's end) fall within the render.
std::vector<float> render (const std::function<EngineParameters (int)>& patchOf)
{
    auto engine = std::make_unique<kvane::SynthEngine>();
    engine->prepare (48000.0);
    engine->applyParameters (patchOf (0));

    std::vector<kvane::EngineEvent> starts, ends;
    for (int note : { 40, 52, 59, 67 })
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = note;
        e.velocity = 0.8f;
        e.sampleOffset = (int) starts.size() * 5;
        starts.push_back (e);
        e.type = kvane::EngineEventType::noteOff;
        e.sampleOffset = (int) ends.size() * 17;
        ends.push_back (e);
    }

    std::vector<float> left ((std::size_t) (blockSize * blocks)), right (left.size());
    for (int b = 0; b < blocks; ++b)
    {
        engine->applyParameters (patchOf (b));
        const auto* events = b == 0 ? &starts : (b == 16 ? &ends : nullptr);
        engine->render (left.data() + b * blockSize, right.data() + b * blockSize, blockSize,
                        events != nullptr ? events->data() : nullptr, events != nullptr ? (int) events->size() : 0);
    }
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

EngineParameters plain (int unison, int quality)
{
    EngineParameters p;
    p.unisonVoices = unison;
    p.unisonDetuneCents = 25.0f;
    p.stereoSpread = 0.5f;
    p.osc2Gain = 0.4f;
    p.osc3Gain = 0.3f;
    p.subGain = 0.3f;
    p.noiseGain = 0.02f;
    p.filter1CutoffHz = 2500.0f;
    p.filter1Resonance = 0.4f;
    p.qualityMode = quality;
    p.ampReleaseSeconds = 0.01f;
    return p;
}

struct RunCase
{
    std::string name;
    std::function<EngineParameters (int)> patchOf;
};

std::vector<RunCase> cases()
{
    std::vector<RunCase> all;
    // Nothing moves: the runs go on across every update.
    for (int quality : { 0, 1, 2 })
        for (int unison : { 1, 4, 8 })
            all.push_back ({ "plain, unison " + std::to_string (unison) + ", quality " + std::to_string (quality),
                             [=] (int) { return plain (unison, quality); } });

    all.push_back ({ "legato glide", [] (int)
                     {
                         auto p = plain (4, 1);
                         p.voiceMode = 2;
                         p.glideSeconds = 0.02f;
                         return p;
                     } });
    all.push_back ({ "drift", [] (int)
                     {
                         auto p = plain (4, 1);
                         p.soundDnaMotion = 0.7f;
                         return p;
                     } });
    all.push_back ({ "LFO on pitch, eco and high", [] (int block)
                     { return kvane::test::withRoute (plain (8, block < 12 ? 0 : 2), ModSource::Lfo1, ModDestination::AllOscPitch, 0.3f); } });
    all.push_back ({ "envelope on one oscillator's pitch", [] (int)
                     { return kvane::test::withRoute (plain (4, 1), ModSource::Env2, ModDestination::Osc2Pitch, 0.5f); } });
    all.push_back ({ "LFO on one oscillator's pan", [] (int)
                     { return kvane::test::withRoute (plain (4, 1), ModSource::Lfo2, ModDestination::Osc1Pan, 0.6f); } });
    all.push_back ({ "LFO on filter 1's cutoff", [] (int)
                     { return kvane::test::withRoute (plain (4, 1), ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.5f); } });
    // What the filters take once a run, each on its own (one that moves ends
    // every run and would hide another).
    const std::pair<ModDestination, const char*> runWide[] { { ModDestination::Filter1Drive, "drive" },
                                                              { ModDestination::Filter2Mix, "mix" },
                                                              { ModDestination::FilterBalance, "balance" },
                                                              { ModDestination::FilterStereoSpread, "stereo spread" } };
    for (const auto& [destination, what] : runWide)
        all.push_back ({ std::string ("LFO on the filters' ") + what + ", filter 2 low-pass",
                         [destination] (int)
                         {
                             auto p = plain (4, 1);
                             p.filter2Model = 0;
                             p.filter2CutoffHz = 900.0f;
                             p.filter2Mix = 0.5f;
                             p.filterBalance = 0.5f;
                             return kvane::test::withRoute (p, ModSource::Lfo1, destination, 0.5f);
                         } });
    all.push_back ({ "settings changed every few blocks: smoothers move", [] (int block)
                     {
                         auto p = plain (4, 1);
                         const auto step = (float) (block / 3);
                         p.filter1CutoffHz = 800.0f + 300.0f * step;
                         p.filter1Mix = 0.5f + 0.05f * step;
                         p.osc1Pan = 0.1f * step - 0.3f;
                         p.osc3Gain = 0.04f * step;
                         p.osc1CoarseSemitones = block / 6;
                         return p;
                     } });
    // Quiet stretches between changes: updates that would change nothing are
    // passed over, and where the next ones fall decides when a change reaches
    // the pitches, pans and filters.
    for (int quality : { 0, 1, 2 })
        all.push_back ({ "settings changed after quiet blocks, quality " + std::to_string (quality), [quality] (int block)
                         {
                             auto p = plain (2, quality);
                             const int step = block < 3 ? 0 : (block < 14 ? 1 : 2);
                             p.filter1CutoffHz = 1200.0f + 700.0f * (float) step;
                             p.osc1Pan = 0.2f * (float) step - 0.2f;
                             p.osc1CoarseSemitones = step;
                             return p;
                         } });
    all.push_back ({ "serial ladder, stereo spread, high", [] (int)
                     {
                         auto p = kvane::test::withRoute (plain (8, 2), ModSource::Lfo1, ModDestination::Filter2Cutoff, 0.3f);
                         p.filterRouting = 1;
                         p.filter2Model = 1;
                         p.filterStereoSpread = 0.3f;
                         return p;
                     } });
    return all;
}

void expectSameSoundingBits (const std::vector<float>& runs, const std::vector<float>& reference)
{
    ASSERT_EQ (runs.size(), reference.size());
    double energy = 0.0;
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        ASSERT_EQ (std::bit_cast<std::uint32_t> (runs[i]), std::bit_cast<std::uint32_t> (reference[i])) << "sample " << i;
        energy += (double) runs[i] * runs[i];
    }
    EXPECT_GT (energy, 1.0e-3); // the patch does sound
}

TEST (VoiceControlRuns, RunsAcrossControlUpdatesMatchRunsEndedAtEveryUpdate)
{
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        kvane::SynthVoice::setEndRunsAtControlUpdates (true);
        const auto reference = render (c.patchOf);
        kvane::SynthVoice::setEndRunsAtControlUpdates (false);
        const auto runs = render (c.patchOf);

        expectSameSoundingBits (runs, reference);
    }
}

// Settings that move every block keep smoothers gliding through the whole
// render (a scene's lanes do this): the filters' own smoothers (drive, mix,
// balance, spread), whose samples then run their filters one by one at the
// values each kept while the sources' run goes on, and the sculpt smoothers,
// whose weights a ramp then carries sample by sample. Against the filters'
// run ended at every such sample and every source sample rendered on its own.
TEST (VoiceControlRuns, GlidingFilterAndSculptSmoothersMatchSampleBySample)
{
    const auto glide = [] (int block) { return (float) (block % 3) / 2.0f; };
    std::vector<RunCase> gliding {
        { "filter drive and mix gliding", [glide] (int block)
          {
              auto p = plain (4, 1);
              p.filter1Drive = 1.0f + 6.0f * glide (block);
              p.filter1Mix = 0.6f + 0.3f * glide (block);
              return p;
          } },
        { "balance and spread gliding, filter 2 low-pass, sculpt and clouds gliding", [glide] (int block)
          {
              auto p = plain (3, 1);
              p.filter2Model = 0;
              p.filter2CutoffHz = 900.0f;
              p.filter2Mix = 0.5f;
              p.filterBalance = 0.3f + 0.4f * glide (block);
              p.filterStereoSpread = 0.5f * glide (block) - 0.2f;
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = 0.2f + 0.6f * glide (block);
              p.nebulaAmount = 0.5f;
              return p;
          } },
        { "sculpt gliding, positions moving, quality high", [glide] (int block)
          {
              auto p = kvane::test::withRoute (plain (5, 2), ModSource::Lfo1, ModDestination::AllOscWtPos, 0.4f);
              p.vectorSculptMode = 3;
              p.vectorSculptAmount = 0.9f * glide (block);
              return p;
          } },
    };
    // Ramps too fine to move their values (targets set anew a hair from
    // where the smoothers stand): the filters read them as still up to their
    // last step, which lands on the target, within a render call. Alone, and
    // with the mix gliding in from block 10 while the drive's fine ramp
    // runs, under a cutoff LFO whose control updates cut and end the runs.
    for (int quality : { 1, 0, 2 })
        gliding.push_back ({ "drive and balance retargeted by a hair, the mix gliding in, quality " + std::to_string (quality),
                             [quality] (int block)
                             {
                                 auto p = kvane::test::withRoute (plain (4, quality), ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.5f);
                                 p.filter2Model = 0;
                                 p.filter2CutoffHz = 900.0f;
                                 p.filter2Mix = 0.5f;
                                 p.filter1Drive = 6.0f + (block / 7 % 2 == 0 ? 0.0f : 1.0e-5f);
                                 p.filterBalance = 0.4f + (block / 5 % 2 == 0 ? 0.0f : 4.0e-6f);
                                 p.filter1Mix = block < 10 ? 0.6f : 0.8f;
                                 return p;
                             } });
    // The filters' whole run in one pass, each sample at its own drive gain,
    // mix and balance weights: every drive style, with the drive's
    // modulation in dB on top, both filters at 24 dB (filter 1 a high-pass)
    // in the odd styles, and filter 2 held at its input by Bypass or passing
    // it unfiltered (a vowel response outside the formant model). In eco
    // quality the runs between the notes' control updates and the ends of
    // the voices' stretches take odd lengths.
    for (int quality : { 1, 0 })
        for (int style : { 0, 1, 2, 3 })
            for (int response2 : { 0, 3, 6 })
                gliding.push_back ({ "drive gliding, style " + std::to_string (style) + ", filter 2 response " + std::to_string (response2)
                                         + ", quality " + std::to_string (quality),
                                     [glide, quality, style, response2] (int block)
                                     {
                                         auto p = kvane::test::withRoute (plain (4, quality), ModSource::Lfo1, ModDestination::Filter1Drive, 0.4f);
                                         p.filter1DriveStyle = p.filter2DriveStyle = style;
                                         p.filter1Drive = 1.5f + 8.0f * glide (block);
                                         p.filter2Drive = 4.0f - 2.0f * glide (block);
                                         p.filter2Model = 0;
                                         p.filter2Response = response2;
                                         p.filter2CutoffHz = 900.0f;
                                         p.filter2Mix = 0.7f;
                                         p.filterBalance = 0.3f + 0.4f * glide (block);
                                         p.filter1UsesModelV2 = p.filter2UsesModelV2 = true;
                                         p.filter1Slope24 = p.filter2Slope24 = style % 2 == 1;
                                         p.filter1Response = style % 2 == 1 ? 1 : 0;
                                         return p;
                                     } });
    for (const auto& c : gliding)
    {
        SCOPED_TRACE (c.name);
        kvane::SynthVoice::setReplayFilterGlides (false);
        kvane::SynthVoice::setRenderSourcesInRuns (false);
        const auto reference = render (c.patchOf);
        kvane::SynthVoice::setReplayFilterGlides (true);
        kvane::SynthVoice::setRenderSourcesInRuns (true);
        const auto runs = render (c.patchOf);

        expectSameSoundingBits (runs, reference);
    }
}

// A cutoff or resonance that moves under a held note retunes the filters'
// vector path in place: only the filters whose own inputs moved work out
// their coefficients, and the running state stays in the vector. Against the
// vector path stored and reloaded at every coefficient update: each filter
// moving on its own (so the other keeps its coefficients), the sum both
// filters read, two sections, stereo spread, the State Variable model, the
// split routing, and an arrangement that changes in between (a Bypass
// fading in and out, which reloads the vector path with its fade under way).
TEST (VoiceControlRuns, FiltersRetunedInPlaceMatchAReloadAtEveryUpdate)
{
    const auto lowPassFilter2 = [] (EngineParameters p)
    {
        p.filter2Model = 0;
        p.filter2CutoffHz = 900.0f;
        p.filter2Mix = 0.6f;
        p.filterBalance = 0.5f;
        return p;
    };
    const std::vector<RunCase> retuned {
        { "filter 1's cutoff moving, filter 2 steady", [=] (int)
          { return kvane::test::withRoute (lowPassFilter2 (plain (4, 1)), ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.5f); } },
        { "filter 2's cutoff moving at 24 dB high-pass, filter 1 steady", [=] (int)
          {
              auto p = lowPassFilter2 (plain (4, 1));
              p.filter2UsesModelV2 = true;
              p.filter2Slope24 = true;
              p.filter2Response = 1;
              return kvane::test::withRoute (p, ModSource::Lfo2, ModDestination::Filter2Cutoff, 0.4f);
          } },
        { "both filters' cutoff and filter 1's resonance moving, both at 24 dB, stereo spread", [=] (int)
          {
              auto p = lowPassFilter2 (plain (4, 1));
              p.filter1UsesModelV2 = p.filter2UsesModelV2 = true;
              p.filter1Slope24 = p.filter2Slope24 = true;
              p.filter1CutoffSpread = 7.0f;
              p.filter2CutoffSpread = -5.0f;
              p = kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::BothFilterCutoff, 0.3f);
              return kvane::test::withRoute (p, ModSource::Env2, ModDestination::Filter1Resonance, 0.6f);
          } },
        { "State Variable high-pass moving, split routing, quality high", [=] (int)
          {
              auto p = lowPassFilter2 (plain (3, 2));
              p.filter1Model = 4;
              p.filter1Response = 1;
              p.filterRouting = 3;
              return kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.5f);
          } },
        { "cutoff gliding between settings, filter 2 bypassed and back", [=] (int block)
          {
              auto p = lowPassFilter2 (plain (4, 1));
              p.filter1CutoffHz = 700.0f + 250.0f * (float) (block % 5);
              p.filter2Response = block >= 6 && block < 12 ? 3 : 0;
              return kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter2Cutoff, 0.4f);
          } },
    };
    for (const auto& c : retuned)
    {
        SCOPED_TRACE (c.name);
        kvane::SynthVoice::setRetuneFilters (false);
        const auto reference = render (c.patchOf);
        kvane::SynthVoice::setRetuneFilters (true);
        const auto retunedRender = render (c.patchOf);

        expectSameSoundingBits (retunedRender, reference);
    }
}
// A control update that moves only what the filters take once a run (drive,
// mix, balance, spread) or the vector path's coefficients in place no longer
// ends the filters' run: the samples before it run at the values that were in
// force on them, those after at the update's. Against the run ended at every
// such update, with the voices rendered in groups (where only the stretch
// after the last such update goes through the group loop) and one by one:
// every quality (the updates' spacing, the decimation), modulation that
// moves several of these at once, the filters' smoothers gliding over the
// updates (each sample at its kept values), both filters' coefficients
// moving on the vector path, off it (ladders: only the run's sums move
// without a reload), the serial and split arrangements, stereo spread, a
// Bypass fading in (a reload in the middle of the moves), and the voices'
// ends within a run.
TEST (VoiceControlRuns, RunsCutAtFilterUpdatesMatchRunsEndedThere)
{
    const auto twoFilters = [] (EngineParameters p)
    {
        p.filter2Model = 0;
        p.filter2CutoffHz = 900.0f;
        p.filter2Mix = 0.6f;
        p.filterBalance = 0.4f;
        return p;
    };
    const auto cutoffAndDrive = [=] (EngineParameters p)
    {
        p = kvane::test::withRoute (twoFilters (p), ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.5f);
        return kvane::test::withRoute (p, ModSource::Lfo2, ModDestination::Filter1Drive, 0.4f);
    };
    std::vector<RunCase> moving;
    for (int quality : { 0, 1, 2 })
        moving.push_back ({ "cutoff and drive moving, quality " + std::to_string (quality),
                            [=] (int) { return cutoffAndDrive (plain (4, quality)); } });
    moving.push_back ({ "mix, balance and spread moving, filter 2's cutoff too", [=] (int)
                        {
                            auto p = twoFilters (plain (3, 1));
                            p = kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter2Mix, 0.4f);
                            p = kvane::test::withRoute (p, ModSource::Env2, ModDestination::FilterBalance, 0.5f);
                            p = kvane::test::withRoute (p, ModSource::Lfo2, ModDestination::FilterStereoSpread, 0.3f);
                            return kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter2Cutoff, 0.3f);
                        } });
    moving.push_back ({ "drive and mix gliding under a moving cutoff", [=] (int block)
                        {
                            auto p = cutoffAndDrive (plain (4, 1));
                            p.filter1Drive = 1.0f + 3.0f * (float) (block % 3);
                            p.filter2Mix = 0.3f + 0.2f * (float) (block % 2);
                            return p;
                        } });
    moving.push_back ({ "both filters at 24 dB with stereo spread, resonance moving", [=] (int)
                        {
                            auto p = twoFilters (plain (4, 1));
                            p.filter1UsesModelV2 = p.filter2UsesModelV2 = true;
                            p.filter1Slope24 = p.filter2Slope24 = true;
                            p.filter1CutoffSpread = 6.0f;
                            p = kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::BothFilterCutoff, 0.3f);
                            return kvane::test::withRoute (p, ModSource::Env2, ModDestination::Filter1Resonance, 0.6f);
                        } });
    moving.push_back ({ "ladders, drive and mix moving (off the vector path)", [=] (int)
                        {
                            auto p = twoFilters (plain (4, 1));
                            p.filter1Model = p.filter2Model = 1;
                            p = kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter1Drive, 0.5f);
                            return kvane::test::withRoute (p, ModSource::Lfo2, ModDestination::Filter1Mix, 0.4f);
                        } });
    moving.push_back ({ "ladders, cutoff moving (reloads)", [=] (int)
                        {
                            auto p = twoFilters (plain (4, 0));
                            p.filter1Model = 1;
                            return kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.5f);
                        } });
    // A serial arrangement's cutoff moving reloads; its drive and mix alone
    // move only the run's sums.
    for (int routing : { 1, 2 })
    {
        moving.push_back ({ "serial routing " + std::to_string (routing) + ", drive and mix moving", [=] (int)
                            {
                                auto p = twoFilters (plain (4, 1));
                                p.filterRouting = routing;
                                p = kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter1Drive, 0.5f);
                                return kvane::test::withRoute (p, ModSource::Lfo2, ModDestination::Filter2Mix, 0.4f);
                            } });
        moving.push_back ({ "serial routing " + std::to_string (routing) + ", drive and cutoff moving", [=] (int)
                            {
                                auto p = cutoffAndDrive (plain (4, 1));
                                p.filterRouting = routing;
                                return p;
                            } });
    }
    moving.push_back ({ "State Variable, split routing, quality high", [=] (int)
                        {
                            auto p = cutoffAndDrive (plain (3, 2));
                            p.filter1Model = 4;
                            p.filterRouting = 3;
                            return p;
                        } });
    moving.push_back ({ "filter 2 bypassed and back while the cutoff moves", [=] (int block)
                        {
                            auto p = cutoffAndDrive (plain (4, 1));
                            p.filter2Response = block >= 5 && block < 11 ? 3 : 0;
                            return p;
                        } });
    for (bool groups : { true, false })
        for (const auto& c : moving)
        {
            SCOPED_TRACE (c.name + (groups ? ", in groups" : ", one by one"));
            kvane::SynthVoice::setRenderInGroups (groups);
            kvane::SynthVoice::setCutChainRuns (false);
            const auto reference = render (c.patchOf);
            kvane::SynthVoice::setCutChainRuns (true);
            const auto cut = render (c.patchOf);
            kvane::SynthVoice::setRenderInGroups (true);

            expectSameSoundingBits (cut, reference);
        }
}
} // namespace
