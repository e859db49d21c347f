// Samples whose oscillators render one by one (an awake oscillator at gain 0
// whose copies cannot skip their reads) while their clouds blend in: the
// clouds wait for the end of the run of such samples and render over it as a
// run's clouds do. Against every sample rendering its clouds on its own,
// patches that move everything a
// waiting cloud keeps per sample (positions, gains, sculpt amounts and
// weights, pans, the blend), end the wait (a cloud's gain crossing the
// floor, the pitch moving, the blend going to 0, a run of the oscillators
// taking over) and draw grains at every quality give the same samples bit
// for bit.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/voice/SynthVoice.h"
#include "engine/voice/ScriptedEngineRender.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;

std::vector<float> render (const std::function<EngineParameters (int)>& patchOf, int blocks)
{
    std::vector<kvane::test::ScriptedNote> chord;
    for (int note : { 40, 52, 59, 67 })
        chord.push_back ({ 0, kvane::EngineEventType::noteOn, note, (int) chord.size() * 11 });
    return kvane::test::renderScript (patchOf, blocks, chord, 0.8f, 0.0f);
}

void route (EngineParameters& p, int slot, ModSource source, ModDestination destination, float amount)
{
    auto& r = p.modRoutes[(std::size_t) slot];
    r.source = (int) source;
    r.destination = (int) destination;
    r.amount = amount;
}

// Two oscillators heard, osc2 warped, clouds on; osc3 runs FM operators at
// gain 0, awake and no plain read, so it cannot skip and no sample renders in
// a run.
EngineParameters warpedClouds (int unison)
{
    EngineParameters p;
    p.oscillatorEngines[2].engine = 4; // FM operators
    p.osc3Gain = 0.0f;
    p.unisonVoices = unison;
    p.unisonDetuneCents = 18.0f;
    p.stereoSpread = 0.5f;
    p.osc2Gain = 0.5f;
    p.osc2CoarseSemitones = 12;
    p.osc2WarpMode = 5;
    p.osc2WarpAmount = 0.3f;
    p.osc2FilterRoute = 1;
    p.nebulaAmount = 0.6f;
    p.subGain = 0.2f;
    p.noiseGain = 0.02f;
    route (p, 0, ModSource::Lfo1, ModDestination::AllOscWtPos, 0.4f);
    return p;
}

TEST (VoiceWaitingClouds, CloudsWaitingForTheRunsEndRenderAsEachSampleOnItsOwn)
{
    struct Case
    {
        const char* name;
        std::function<EngineParameters (int)> patch;
    };
    const Case cases[] {
        { "warped osc2, moving positions, unison 1", [] (int) { return warpedClouds (1); } },
        { "warped osc2, moving positions, unison 5, eco", [] (int)
          {
              auto p = warpedClouds (5);
              p.qualityMode = 0;
              return p;
          } },
        { "warped osc2, unison 8, high, full blend", [] (int)
          {
              auto p = warpedClouds (8);
              p.qualityMode = 2;
              p.nebulaAmount = 1.0f;
              return p;
          } },
        { "hard sync, four clouds, sculpt weights gliding block by block", [] (int block)
          {
              auto p = warpedClouds (3);
              p.osc2WarpMode = 0;
              p.syncMode = 1;
              p.osc3Gain = 0.4f;
              p.osc4Gain = 0.3f;
              p.osc3FilterRoute = 2;
              p.osc4FilterRoute = 3;
              p.vectorSculptMode = 1 + block % 4;
              p.vectorSculptAmount = 0.8f;
              return p;
          } },
        { "sculpt amounts and gains moving with the vector, one amount at 0", [] (int)
          {
              auto p = warpedClouds (4);
              p.osc3Gain = 0.4f;
              p.vectorSculptMode = 3;
              p.vectorSculptAmount = 0.9f;
              p.vectorAmount = 1.0f;
              route (p, 1, ModSource::Lfo1, ModDestination::VectorX, 0.5f);
              route (p, 2, ModSource::Lfo2, ModDestination::VectorY, -0.6f);
              return p;
          } },
        { "sculpt turned on and off block by block", [] (int block)
          {
              auto p = warpedClouds (2);
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = block % 4 < 2 ? 0.7f : 0.0f;
              return p;
          } },
        { "pans and pitch moving, the pan settings jumping", [] (int block)
          {
              auto p = warpedClouds (3);
              p.osc1Pan = block % 4 < 2 ? 0.2f : 0.8f;
              route (p, 1, ModSource::Lfo2, ModDestination::Osc1Pan, 0.7f);
              route (p, 2, ModSource::Lfo1, ModDestination::Osc2Pan, -0.5f);
              route (p, 3, ModSource::Lfo2, ModDestination::AllOscPitch, 0.2f);
              return p;
          } },
        { "a legato glide", [] (int)
          {
              auto p = warpedClouds (4);
              p.voiceMode = 2;
              p.glideSeconds = 0.05f;
              return p;
          } },
        { "osc2's gain gliding across the clouds' floor block by block", [] (int block)
          {
              auto p = warpedClouds (3);
              p.osc1WarpMode = 4;
              p.osc1WarpAmount = 0.3f;
              p.osc2WarpMode = 0;
              p.osc2Gain = block / 8 % 2 == 0 ? 0.5f : 0.0f;
              return p;
          } },
        { "the blend gliding to 0 and back block by block", [] (int block)
          {
              auto p = warpedClouds (2);
              p.nebulaAmount = block % 6 < 3 ? 0.5f : 0.0f;
              return p;
          } },
        { "osc3's engine switched to the plain read and back block by block (runs take over)", [] (int block)
          {
              auto p = warpedClouds (4);
              p.oscillatorEngines[2].engine = block % 4 < 2 ? 4 : 0;
              return p;
          } },
        { "osc2 phase-modulating osc1, ring on, hard sync", [] (int)
          {
              auto p = warpedClouds (5);
              p.syncMode = 1;
              p.fmAmount = 0.4f;
              p.ringAmount = 0.3f;
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = 0.5f;
              return p;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        kvane::SynthVoice::setRenderSourcesInRuns (false);
        const auto onItsOwn = render (c.patch, 24);
        kvane::SynthVoice::setRenderSourcesInRuns (true);
        const auto waiting = render (c.patch, 24);
        ASSERT_EQ (waiting.size(), onItsOwn.size());
        double energy = 0.0;
        for (std::size_t i = 0; i < waiting.size(); ++i)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (waiting[i]), std::bit_cast<std::uint32_t> (onItsOwn[i])) << "sample " << i;
            energy += waiting[i] * waiting[i];
        }
        EXPECT_GT (energy, 1.0e-3); // the patch does sound
    }
}
} // namespace
