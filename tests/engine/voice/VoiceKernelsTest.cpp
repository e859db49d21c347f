// The whole voice through each oscillator kernel (and the sculpt's form
// that goes with it), with silent sources
// skipped or rendered, and with the oscillators rendering runs of samples or
// one sample at a time: a busy patch at unison 8 and 5 (full and part-filled
// lane groups, phase modulation, sync, ring, warp), a patch whose sources fall
// silent and come back, and patches that hold still for long stretches or
// keep moving give the same samples bit for bit.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/VoiceMixLanes.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::unisonlanes::KernelKind;

// The patch for each block: the caller's function may change it as the render goes.
template <typename PatchOf>
std::vector<float> render (PatchOf patchOf, int blocks)
{
    auto engine = std::make_unique<kvane::SynthEngine>();
    engine->prepare (48000.0);
    engine->applyParameters (patchOf (0));

    std::vector<kvane::EngineEvent> events;
    for (int note : { 40, 52, 59, 67 })
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = note;
        e.velocity = 0.8f;
        e.sampleOffset = (int) events.size() * 5;
        events.push_back (e);
    }

    constexpr int block = 128;
    std::vector<float> left ((std::size_t) (block * blocks)), right (left.size()), both;
    for (int b = 0; b < blocks; ++b)
    {
        engine->applyParameters (patchOf (b));
        engine->render (left.data() + b * block, right.data() + b * block, block, b == 0 ? events.data() : nullptr,
                        b == 0 ? (int) events.size() : 0);
    }
    both = left;
    both.insert (both.end(), right.begin(), right.end());
    return both;
}

void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    double energy = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (std::bit_cast<std::uint32_t> (a[i]), std::bit_cast<std::uint32_t> (b[i])) << what << " sample " << i;
        energy += a[i] * a[i];
    }
    EXPECT_GT (energy, 1.0e-3) << what; // the patch does sound
}

EngineParameters busyPatch (int unison)
{
    EngineParameters p;
    p.unisonVoices = unison;
    p.unisonDetuneCents = 35.0f;
    p.unisonRandomDetune = 10.0f;
    p.unisonPhaseSpread = 0.7f;
    p.osc2Gain = 0.4f;
    p.osc3Gain = 0.3f;
    p.osc4Gain = 0.3f;
    p.osc3CoarseSemitones = 24;
    p.osc3WarpMode = 3;
    p.osc3WarpAmount = 0.5f;
    p.oscillatorEngines[3].engine = 2; // Hard Digital
    p.fmAmount = 0.6f;
    p.ringAmount = 0.3f;
    p.syncMode = 1;
    p.subGain = 0.3f;
    p.noiseGain = 0.05f;
    p.soundDnaMotion = 0.8f;
    p.filter1CutoffHz = 6000.0f;
    auto& r = p.modRoutes[0];
    r.source = (int) kvane::ModSource::Lfo1;
    r.destination = (int) kvane::ModDestination::AllOscWtPos;
    r.amount = 0.4f;
    return p;
}

TEST (VoiceKernels, EveryKernelRendersTheBusyPatchAlike)
{
    // The busy patch, and sculpted copies (the kernel kind picks the
    // sculpt's form too) in runs, broken by phase modulation, and with the
    // clouds sculpted beside them.
    const auto sculpted = [] (int unison, int mode, float fm, float nebula, float vectorX)
    {
        EngineParameters p;
        p.unisonVoices = unison;
        p.unisonDetuneCents = 20.0f;
        p.osc2Gain = 0.6f;
        p.osc3Gain = 0.4f;
        p.fmAmount = fm;
        p.nebulaAmount = nebula;
        p.vectorSculptMode = mode;
        p.vectorSculptAmount = 0.8f;
        p.vectorX = vectorX;
        p.vectorY = 0.4f;
        return p;
    };
    struct KernelCase
    {
        const char* name;
        EngineParameters patch;
    };
    const KernelCase cases[] {
        { "busy, unison 8", busyPatch (8) },
        { "busy, unison 5", busyPatch (5) },
        { "sculpt round, unison 3, runs", sculpted (3, 2, 0.0f, 0.0f, 0.2f) },
        { "sculpt sharpen, unison 6, phase modulation", sculpted (6, 1, 0.3f, 0.0f, 0.7f) },
        { "sculpt flatten, unison 8, clouds", sculpted (8, 3, 0.0f, 0.4f, 0.5f) },
        { "sculpt invert, unison 1, clouds and phase modulation", sculpted (1, 4, 0.2f, 0.6f, 0.9f) },
    };
    const auto startUp = kvane::unisonlanes::activeKernelKind();
    for (const auto& c : cases)
    {
        const auto patch = [&c] (int) { return c.patch; };
        ASSERT_TRUE (kvane::unisonlanes::useKernel (KernelKind::scalar));
        const auto reference = render (patch, 40);
        for (auto kind : { KernelKind::sse2, KernelKind::avx2 })
            if (kvane::unisonlanes::useKernel (kind))
                expectSameBits (render (patch, 40), reference,
                                (std::string (c.name) + (kind == KernelKind::sse2 ? " (sse2)" : " (avx2)")).c_str());
    }
    kvane::unisonlanes::useKernel (startUp);
}

TEST (VoiceKernels, SkippingSilentSourcesIsBitIdenticalToRenderingThem)
{
    // Oscillators 2-4, the sub and the noise silent for stretches (osc2 also
    // switching engine while silent), osc1 silent once while ring and phase
    // modulation are off, then everything back.
    const auto patch = [] (int block)
    {
        EngineParameters p;
        p.unisonVoices = 3;
        p.unisonDetuneCents = 20.0f;
        p.syncMode = 1;
        const bool quiet = block >= 4 && block < 14;
        p.osc1Gain = block >= 8 && block < 10 ? 0.0f : 1.0f;
        p.osc2Gain = quiet ? 0.0f : 0.5f;
        p.osc3Gain = quiet ? 0.0f : 0.25f;
        p.osc4Gain = block < 20 ? 0.0f : 0.25f;
        p.osc4WarpMode = 1;
        p.osc4WarpAmount = 0.3f;
        p.subGain = quiet ? 0.0f : 0.4f;
        p.noiseGain = quiet ? 0.0f : 0.05f;
        p.fmAmount = quiet ? 0.0f : 0.2f;
        p.ringAmount = quiet ? 0.0f : 0.2f;
        if (block >= 12)
            p.oscillatorEngines[1].engine = 1; // Vintage, switched while silent
        return p;
    };
    kvane::SynthVoice::setSkipSilentSources (false);
    const auto rendered = render (patch, 30);
    kvane::SynthVoice::setSkipSilentSources (true);
    const auto skipped = render (patch, 30);
    expectSameBits (skipped, rendered, "skipped");
}

TEST (VoiceKernels, RenderingSourcesInRunsIsBitIdenticalToSampleBySample)
{
    // Patches that hold still for long runs (no modulation, or modulation
    // the oscillators are not given) with every source heard, skipped or
    // asleep, and patches whose runs keep breaking: gains gliding, a glide
    // between legato notes, the FM index gliding, clouds, modulated levels,
    // phase modulation, sync and warp.
    const auto still = [] (int unison)
    {
        EngineParameters p;
        p.unisonVoices = unison;
        p.unisonDetuneCents = 25.0f;
        p.unisonRandomDetune = 5.0f;
        p.stereoSpread = 0.7f;
        p.osc2Gain = 0.5f;
        p.osc3Gain = 0.3f;
        p.osc3CoarseSemitones = 12;
        p.osc2FilterRoute = 1;
        p.osc3FilterRoute = 2;
        p.osc4FilterRoute = 3;
        p.oscillatorEngines[2].engine = 2; // Hard Digital
        p.ringAmount = 0.25f;
        p.subGain = 0.3f;
        p.noiseGain = 0.05f;
        p.noiseType = 1;
        return p;
    };
    const auto synced = [] (int unison)
    {
        EngineParameters p;
        p.unisonVoices = unison;
        p.unisonDetuneCents = 30.0f;
        p.unisonPhaseSpread = 0.6f;
        p.randomPhase = 0.4f;
        p.osc1WarpMode = 5;
        p.osc1WarpAmount = 0.32f;
        p.osc2CoarseSemitones = 19;
        p.osc2Gain = 0.5f;
        p.syncMode = 1;
        p.subGain = 0.2f;
        return p;
    };
    struct RunCase
    {
        const char* name;
        std::function<EngineParameters (int)> patch;
        bool everyKind = false; // with the baseline kernels too, not only the widest
    };
    const RunCase cases[] {
        { "still, unison 8", [&] (int) { return still (8); } },
        { "still, unison 3, osc2 silent, ring off, eco",
          [&] (int)
          {
              auto p = still (3);
              p.osc2Gain = 0.0f;
              p.ringAmount = 0.0f;
              p.qualityMode = 0;
              return p;
          } },
        { "still, unison 1, sculpted, split routing, high",
          [&] (int)
          {
              auto p = still (1);
              p.vectorSculptMode = 3;
              p.vectorSculptAmount = 0.6f;
              p.filterRouting = 3;
              p.qualityMode = 2;
              return p;
          } },
        { "gains and sculpt gliding, osc4 waking",
          [&] (int block)
          {
              auto p = still (4);
              p.osc1Gain = block % 3 == 0 ? 0.6f : 0.9f;
              p.osc4Gain = block < 10 ? 0.0f : 0.2f;
              p.vectorSculptMode = 1;
              p.vectorSculptAmount = 0.1f * (float) (block % 4);
              return p;
          } },
        { "legato glide",
          [&] (int)
          {
              auto p = still (2);
              p.voiceMode = 2;
              p.glideSeconds = 0.03f;
              return p;
          } },
        { "FM index gliding",
          [&] (int)
          {
              auto p = still (4);
              p.fmModSource = 5; // ENV 2
              p.fmModDepth = 0.7f;
              p.oscillatorEngines[0].engine = 4; // FM operators, which read the index
              return p;
          } },
        { "clouds",
          [&] (int block)
          {
              auto p = still (2);
              p.nebulaAmount = block < 8 ? 0.5f : 0.0f;
              return p;
          } },
        { "LFO on the filter, then on osc2's position, then on the sub's and the noise's levels",
          [&] (int block)
          {
              auto p = still (4);
              auto& r = p.modRoutes[0];
              r.source = (int) kvane::ModSource::Lfo1;
              r.destination = (int) kvane::ModDestination::Filter1Cutoff;
              r.amount = 0.5f;
              if (block >= 6 && block < 12)
              {
                  p.modRoutes[1] = r;
                  p.modRoutes[1].destination = (int) kvane::ModDestination::Osc2WtPos;
              }
              if (block >= 12)
              {
                  p.modRoutes[1] = r;
                  p.modRoutes[1].destination = (int) kvane::ModDestination::SubLevel;
                  p.modRoutes[2] = r;
                  p.modRoutes[2].destination = (int) kvane::ModDestination::NoiseLevel;
              }
              return p;
          } },
        { "busy: modulation, phase modulation, sync, warp", [] (int) { return busyPatch (5); } },
        // Hard sync without phase modulation runs too: osc2 reset wherever
        // an osc1 copy wraps, the wraps falling anywhere in a run, several
        // copies at once or none for a whole run.
        { "sync, osc1 warped, osc2 a twelfth up, unison 5", [&] (int) { return synced (5); }, true },
        { "sync, unison 1, osc2 a semitone up (few wraps a run)",
          [&] (int)
          {
              auto p = synced (1);
              p.osc2CoarseSemitones = 1;
              p.osc1WarpMode = 0;
              return p;
          } },
        { "sync, unison 8, osc2 warped, positions and osc1's warp moving",
          [&] (int)
          {
              auto p = synced (8);
              p.osc2WarpMode = 2;
              p.osc2WarpAmount = 0.4f;
              auto& r = p.modRoutes[0];
              r.source = (int) kvane::ModSource::Lfo1;
              r.destination = (int) kvane::ModDestination::AllOscWtPos;
              r.amount = 0.3f;
              p.modRoutes[1] = r;
              p.modRoutes[1].destination = (int) kvane::ModDestination::Osc1Warp;
              return p;
          } },
        { "sync, osc1 silent (its wraps still reset osc2), then osc2 silent, then both heard",
          [&] (int block)
          {
              auto p = synced (3);
              p.osc1Gain = block < 8 ? 0.0f : 0.8f;
              p.osc2Gain = block >= 8 && block < 16 ? 0.0f : 0.5f;
              return p;
          } },
        { "sync and phase modulation, osc2 sculpted before osc1 reads it, unison 6",
          [&] (int)
          {
              auto p = synced (6);
              p.fmAmount = 0.3f;
              p.vectorSculptMode = 1;
              p.vectorSculptAmount = 0.7f;
              p.vectorX = 0.8f;
              return p;
          } },
        { "sync and phase modulation, its amount and osc2's position moving, sculpt weights gliding",
          [&] (int block)
          {
              auto p = synced (2);
              p.fmAmount = 0.2f;
              p.vectorSculptMode = 3;
              p.vectorSculptAmount = block % 3 == 0 ? 0.3f : 0.8f;
              auto& r = p.modRoutes[0];
              r.source = (int) kvane::ModSource::Lfo1;
              r.destination = (int) kvane::ModDestination::FmAmount;
              r.amount = 0.4f;
              p.modRoutes[1] = r;
              p.modRoutes[1].destination = (int) kvane::ModDestination::Osc2WtPos;
              return p;
          } },
        // osc1's wraps told ahead under phase modulation: one or two warped
        // copies, whose modulated run takes the samples across the lanes.
        { "sync and phase modulation, unison 1, osc1 folded",
          [&] (int)
          {
              auto p = synced (1);
              p.fmAmount = 0.25f;
              return p;
          },
          true },
        { "sync and phase modulation, unison 2, osc1 in two slopes, its warp moving, sculpted",
          [&] (int)
          {
              auto p = synced (2);
              p.fmAmount = 0.4f;
              p.osc1WarpMode = 4;
              p.vectorSculptMode = 1;
              p.vectorSculptAmount = 0.5f;
              auto& r = p.modRoutes[0];
              r.source = (int) kvane::ModSource::Lfo1;
              r.destination = (int) kvane::ModDestination::Osc1Warp;
              r.amount = 0.3f;
              return p;
          },
          true },
        { "sync, clouds and sculpt, unison 4",
          [&] (int)
          {
              auto p = synced (4);
              p.nebulaAmount = 0.4f;
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = 0.6f;
              return p;
          } },
    };
    const auto startUp = kvane::unisonlanes::activeKernelKind();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (int pass = 0; pass < 2; ++pass)
        {
            const auto kind = pass == 0 ? startUp : KernelKind::sse2;
            if ((pass == 1 && (! c.everyKind || kind == startUp)) || ! kvane::unisonlanes::useKernel (kind))
                continue;
            kvane::SynthVoice::setRenderSourcesInRuns (false);
            const auto reference = render (c.patch, 24);
            kvane::SynthVoice::setRenderSourcesInRuns (true);
            expectSameBits (render (c.patch, 24), reference, kind == startUp ? c.name : "sse2");
        }
        kvane::unisonlanes::useKernel (startUp);
    }
}
} // namespace

namespace
{
TEST (VoiceKernels, ARunsMixMatchesSampleBySampleAcrossCopiesAndSources)
{
    // Still patches, so the samples form runs: every unison count's lane
    // groups (one part-filled, one full, two), one to four oscillators heard
    // on their own pans and routes, ring on and off, the sub and the noise
    // heard, silent or the noise coloured, silent for a while and then heard
    // (a silent stretch must leave them where single steps would), sculpting,
    // split routing; with the baseline mix and the AVX2 one.
    struct MixCase
    {
        const char* name;
        int unison, oscillators;
        float ring, sub, noise;
        int noiseType = 0;
        float sculpt = 0.0f;
        int routing = 0;
        int quietBlocks = 0; // the sub and the noise silent before this block
    };
    const MixCase cases[] {
        { "unison 1, one oscillator, nothing else", 1, 1, 0.0f, 0.0f, 0.0f },
        { "unison 2, two oscillators, ring, sub", 2, 2, 0.4f, 0.3f, 0.0f },
        { "unison 4, three oscillators, white noise", 4, 3, 0.0f, 0.0f, 0.05f },
        { "unison 8, four oscillators, ring, sub and pink noise", 8, 4, 0.3f, 0.2f, 0.05f, 1 },
        { "unison 8, two oscillators, sub and noise silent", 8, 2, 0.0f, 0.0f, 0.0f },
        { "unison 6, four oscillators, sculpted, split", 6, 4, 0.2f, 0.0f, 0.04f, 0, 0.6f, 3 },
        { "unison 3, one oscillator, ring with osc2 silent, sculpted", 3, 1, 0.5f, 0.25f, 0.0f, 0, 0.3f },
        { "unison 2, sub and white noise silent, then heard", 2, 2, 0.0f, 0.3f, 0.05f, 0, 0.0f, 0, 6 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto patch = [&c] (int block)
        {
            EngineParameters p;
            const bool quiet = block < c.quietBlocks;
            p.unisonVoices = c.unison;
            p.unisonDetuneCents = 30.0f;
            p.unisonRandomPan = 0.5f;
            p.stereoSpread = 0.8f;
            const float gains[] { 0.7f, 0.5f, 0.35f, 0.3f };
            p.osc1Gain = gains[0];
            p.osc2Gain = c.oscillators > 1 ? gains[1] : 0.0f;
            p.osc3Gain = c.oscillators > 2 ? gains[2] : 0.0f;
            p.osc4Gain = c.oscillators > 3 ? gains[3] : 0.0f;
            p.osc1Pan = -0.6f;
            p.osc2Pan = 0.4f;
            p.osc3Pan = 0.9f;
            p.osc4Pan = -0.2f;
            p.osc3CoarseSemitones = 7;
            p.osc2FilterRoute = 1;
            p.osc3FilterRoute = 2;
            p.osc4FilterRoute = 3;
            p.ringAmount = c.ring;
            p.subGain = quiet ? 0.0f : c.sub;
            p.noiseGain = quiet ? 0.0f : c.noise;
            p.noiseType = c.noiseType;
            p.vectorSculptMode = c.sculpt > 0.0f ? 2 : 0;
            p.vectorSculptAmount = c.sculpt;
            p.filterRouting = c.routing;
            return p;
        };
        kvane::SynthVoice::setRenderSourcesInRuns (false);
        const auto reference = render (patch, 12);
        kvane::SynthVoice::setRenderSourcesInRuns (true);
        // The baseline mix and, where the processor has it, the AVX2 one.
        const auto startUp = kvane::unisonlanes::activeKernelKind();
        for (auto kind : { KernelKind::sse2, KernelKind::avx2 })
            if (kvane::unisonlanes::useKernel (kind))
                expectSameBits (render (patch, 12), reference, kind == KernelKind::sse2 ? "sse2" : "avx2");
        kvane::unisonlanes::useKernel (startUp);
    }
}
} // namespace

namespace
{
TEST (VoiceKernels, ARunMixedWholeMatchesFourSamplesAtATime)
{
    // The whole-run mix (one or two copies, or the AVX2 fold with the
    // routing in the same pass) against the four-sample one and against
    // sample by sample. Oscillators heard, silent, asleep, routed
    // nowhere; ring, phase modulation and sync reading a silent oscillator;
    // the sub and the noise on or off; split and parallel routing; levels
    // moved by an LFO mid-run.
    struct WholeCase
    {
        const char* name;
        int unison;
        std::array<float, 4> gains;
        std::array<int, 4> routes;
        float ring = 0.0f, sub = 0.0f, noise = 0.0f;
        int routing = 0;
        bool levelLfo = false;
        float fm = 0.0f;
        bool sync = false;
    };
    const WholeCase cases[] {
        { "unison 1, osc1 alone", 1, { 0.8f, 0.0f, 0.0f, 0.0f }, { 0, 0, 0, 0 } },
        { "unison 2, osc1 alone into both", 2, { 0.8f, 0.0f, 0.0f, 0.0f }, { 2, 0, 0, 0 } },
        { "unison 1, osc1 silent, osc2 into filter 2, sub", 1, { 0.0f, 0.6f, 0.0f, 0.0f }, { 0, 1, 0, 0 }, 0.0f, 0.3f },
        { "unison 2, all four, every route, noise", 2, { 0.5f, 0.4f, 0.3f, 0.3f }, { 0, 1, 2, 3 }, 0.0f, 0.0f, 0.05f },
        { "unison 1, ring reading silent osc2", 1, { 0.7f, 0.0f, 0.0f, 0.0f }, { 3, 0, 0, 0 }, 0.6f },
        { "unison 2, ring of two heard, split", 2, { 0.7f, 0.5f, 0.0f, 0.0f }, { 2, 2, 0, 0 }, 0.4f, 0.2f, 0.0f, 3 },
        { "unison 1, osc2 routed nowhere", 1, { 0.6f, 0.5f, 0.0f, 0.0f }, { 0, 7, 1, 0 } },
        { "unison 2, levels moving", 2, { 0.6f, 0.5f, 0.4f, 0.0f }, { 0, 1, 3, 0 }, 0.2f, 0.1f, 0.02f, 0, true },
        { "unison 4, all four, every route, ring, sub, noise", 4, { 0.5f, 0.4f, 0.3f, 0.3f }, { 0, 1, 2, 3 }, 0.3f, 0.2f, 0.03f },
        { "unison 4, osc1 alone, ring reading silent osc2, split", 4, { 0.8f, 0.0f, 0.0f, 0.0f }, { 2, 0, 0, 0 }, 0.5f, 0.0f, 0.0f, 3 },
        { "unison 3, osc3 routed nowhere, levels moving", 3, { 0.6f, 0.5f, 0.4f, 0.0f }, { 1, 2, 7, 0 }, 0.2f, 0.0f, 0.02f, 0, true },
        { "unison 8, two oscillators into both, sub", 8, { 0.6f, 0.5f, 0.0f, 0.0f }, { 2, 2, 0, 0 }, 0.0f, 0.3f },
        { "unison 2, phase modulation and sync reading silent osc2, sub", 2, { 0.7f, 0.0f, 0.0f, 0.0f }, { 0, 0, 0, 0 },
          0.0f, 0.3f, 0.0f, 0, false, 0.5f, true },
        { "unison 4, phase modulation reading silent osc2", 4, { 0.7f, 0.0f, 0.3f, 0.0f }, { 0, 0, 1, 0 },
          0.0f, 0.0f, 0.02f, 0, false, 0.5f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto patch = [&c] (int)
        {
            EngineParameters p;
            p.unisonVoices = c.unison;
            p.unisonDetuneCents = 30.0f;
            p.unisonRandomPan = 0.5f;
            p.stereoSpread = 0.8f;
            p.osc1Gain = c.gains[0];
            p.osc2Gain = c.gains[1];
            p.osc3Gain = c.gains[2];
            p.osc4Gain = c.gains[3];
            p.osc1Pan = -0.6f;
            p.osc2Pan = 0.4f;
            p.osc3Pan = 0.9f;
            p.osc3CoarseSemitones = 7;
            p.osc1FilterRoute = c.routes[0];
            p.osc2FilterRoute = c.routes[1];
            p.osc3FilterRoute = c.routes[2];
            p.osc4FilterRoute = c.routes[3];
            p.ringAmount = c.ring;
            p.subGain = c.sub;
            p.noiseGain = c.noise;
            p.filterRouting = c.routing;
            p.fmAmount = c.fm;
            p.syncMode = c.sync ? 1 : 0;
            if (c.levelLfo)
            {
                auto& r = p.modRoutes[0];
                r.source = (int) kvane::ModSource::Lfo1;
                r.destination = (int) kvane::ModDestination::Osc1Level;
                r.amount = 0.5f;
            }
            return p;
        };
        kvane::SynthVoice::setRenderSourcesInRuns (false);
        const auto reference = render (patch, 10);
        kvane::SynthVoice::setRenderSourcesInRuns (true);
        kvane::SynthVoice::setMixRunsWhole (false);
        const auto byQuads = render (patch, 10);
        kvane::SynthVoice::setMixRunsWhole (true);
        expectSameBits (byQuads, reference, "four samples at a time");
        expectSameBits (render (patch, 10), reference, "whole runs");
        // The AVX2 fold-and-route where the voices take the AVX-512 one.
        if (kvane::voicemixlanes::useWideFoldRoute (false))
        {
            const auto narrow = render (patch, 10);
            kvane::voicemixlanes::useWideFoldRoute (true);
            expectSameBits (narrow, reference, "whole runs, AVX2 fold");
        }
    }
}
} // namespace
