// Golden values of short engine renders, so that later optimisation cannot
// change the sound unnoticed: the default patch, and a busy patch that runs
// most of the voice's paths (unison, four oscillators, FM, ring, sync, sub,
// noise, sculpt, clouds, both filters with drive, modulation routes).
// The values were taken from the voice as first built; a deliberate change of
// the sound updates them.

#include "engine/modulation/ModulationTargets.h"
#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;

// The reference data for one render: a few sampled frames plus the level of the whole of it. The
// three vectors run in parallel, so left[i] and right[i] belong to the frame at indices[i].
// renderPatch fills one from the engine, each test builds a second from recorded literals, and
// expectGolden compares the two.
struct Golden
{
    std::vector<int> indices;
    std::vector<float> left;
    std::vector<float> right;
    double rms;
};

// Renders with a fresh engine, so nothing carries over from one test to the next. samples must be
// a multiple of 128, because each pass writes a full block into the buffers, and above 3000,
// because that frame is read back. 4096 gives 32 blocks.
Golden renderPatch (const EngineParameters& patch, const std::vector<int>& notes, int samples)
{
    auto engine = std::make_unique<kvane::SynthEngine>();
    engine->prepare (48000.0);
    engine->applyParameters (patch);

    std::vector<kvane::EngineEvent> events;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = notes[i];
        e.velocity = 0.8f;
        // Staggers the starts by 7 samples: three notes begin at 0, 7 and 14. The events all go in
        // with the first block, so offsets must stay below 128, which leaves room for 19 notes (18
        // * 7 = 126).
        e.sampleOffset = (int) i * 7;
        events.push_back (e);
    }

    std::vector<float> left ((size_t) samples), right ((size_t) samples);
    constexpr int block = 128;
    for (int start = 0; start < samples; start += block)
    {
        engine->applyParameters (patch);
        // Later blocks get no events and no note-off is ever sent, so the values cover notes
        // starting and being held, not their release.
        engine->render (left.data() + start, right.data() + start, block, start == 0 ? events.data() : nullptr,
                        start == 0 ? (int) events.size() : 0);
    }

    Golden g;
    // The recorded left and right lists follow this order, so a change here means recording them
    // again. The last entry is 4095 for a 4096-sample render.
    g.indices = { 0, 1, 64, 255, 512, 1000, 1500, 2047, 3000, samples - 1 };
    double sum = 0.0;
    for (int i = 0; i < samples; ++i)
        sum += (double) left[(size_t) i] * left[(size_t) i] + (double) right[(size_t) i] * right[(size_t) i];
    // Both channels are summed, hence the division by 2 * samples. The level takes in every frame,
    // so it can reveal a change that falls between the sampled ones.
    g.rms = std::sqrt (sum / (2.0 * samples));
    for (int i : g.indices)
    {
        g.left.push_back (left[(size_t) i]);
        g.right.push_back (right[(size_t) i]);
    }
    return g;
}

// Fields not set here keep their EngineParameters defaults, so changing a default can move these
// golden values too.
EngineParameters busyPatch()
{
    EngineParameters p;
    p.unisonVoices = 4;
    p.unisonDetuneCents = 25.0f;
    p.unisonRandomDetune = 10.0f;
    p.unisonRandomPan = 0.5f;
    p.unisonPhaseSpread = 0.5f;
    p.randomPhase = 0.3f;
    p.osc2Gain = 0.4f;
    p.osc3Gain = 0.3f;
    p.osc4Gain = 0.3f;
    p.osc1WavetablePosition = 0.7f;
    p.osc3CoarseSemitones = 12;
    p.osc4FineCents = -7.0f;
    p.osc2WarpMode = 1;
    p.osc2WarpAmount = 0.4f;
    p.oscillatorEngines[2].engine = 1; // Vintage
    p.oscillatorEngines[3].engine = 4; // FM Operators
    p.fmAmount = 0.3f;
    p.ringAmount = 0.4f;
    p.syncMode = 1;
    p.subGain = 0.5f;
    p.subWaveform = 1;
    p.noiseGain = 0.1f;
    p.noiseType = 10;
    p.vectorSculptMode = 2;
    p.vectorAmount = 0.5f;
    p.vectorX = 0.3f;
    p.nebulaAmount = 0.3f;
    p.soundDnaMotion = 0.5f;
    p.osc2FilterRoute = 1;
    p.osc4FilterRoute = 2;
    p.osc3FilterRoute = 3;
    p.filter1CutoffHz = 2500.0f;
    p.filter1Resonance = 0.5f;
    p.filter1Drive = 2.0f;
    p.filter2Model = 1;
    p.filter2CutoffHz = 1200.0f;
    p.filter2Resonance = 0.7f;
    p.filter2DriveStyle = 3;
    p.filterStereoSpread = 0.3f;
    p.filter1CutoffSpread = 6.0f;
    p.ampAttackSeconds = 0.005f;

    auto& r1 = p.modRoutes[0];
    r1.source = (int) ModSource::Lfo1;
    r1.destination = (int) ModDestination::Filter1Cutoff;
    r1.amount = 0.3f;
    auto& r2 = p.modRoutes[1];
    r2.source = (int) ModSource::Env2;
    r2.destination = (int) ModDestination::Osc1WtPos;
    r2.amount = -0.5f;
    r2.curve = 0.5f;
    auto& r3 = p.modRoutes[2];
    r3.source = (int) ModSource::Velocity;
    r3.destination = (int) ModDestination::AllOscPitch;
    r3.amount = 0.01f;
    r3.via = (int) ModSource::Lfo2;
    return p;
}

// expected.left and expected.right need an entry for each index, as they are read without a size
// check.
void expectGolden (const Golden& actual, const Golden& expected, const char* name)
{
    bool printed = false;
    for (size_t i = 0; i < expected.indices.size(); ++i)
    {
        // The tolerance is absolute, so near-silent frames such as 1.7e-08 are only checked to be
        // near silent. A NaN fails, since its comparison is false.
        const bool ok = std::abs (actual.left[i] - expected.left[i]) <= 2.0e-6f
                     && std::abs (actual.right[i] - expected.right[i]) <= 2.0e-6f;
        EXPECT_TRUE (ok) << name << " sample " << actual.indices[i] << ": " << actual.left[i] << ", " << actual.right[i];
        // The first mismatch prints the full lists, so later ones need not repeat them.
        if (! ok && ! printed)
        {
            // The values as code, for a deliberate update.
            printed = true;
            std::printf ("%s left {", name);
            // Ten significant digits are enough for a pasted literal to give back the same float.
            for (float v : actual.left)
                std::printf (" %.9ef,", v);
            std::printf (" }\n%s right {", name);
            for (float v : actual.right)
                std::printf (" %.9ef,", v);
            std::printf (" }\n%s rms %.12g\n", name, actual.rms);
        }
    }
    EXPECT_NEAR (actual.rms, expected.rms, 1.0e-6) << name;
}

TEST (VoiceGolden, DefaultPatch)
{
    const auto actual = renderPatch (EngineParameters {}, { 60 }, 4096);
    Golden expected;
    // Taken from the render, so only the values are compared, not the positions.
    expected.indices = actual.indices;
    expected.left = { 1.748318113e-08f, 9.713249938e-07f, 4.902957007e-03f, 1.569531485e-02f, -4.242952913e-02f, 1.497546211e-02f, 3.710067645e-02f, 3.394804895e-02f, 3.306224197e-02f, 3.514294326e-02f };
    expected.right = expected.left; // a centred sine
    expected.rms = 0.0280626885411;
    expectGolden (actual, expected, "default");
}

TEST (VoiceGolden, BusyPatch)
{
    const auto actual = renderPatch (busyPatch(), { 48, 55, 64 }, 4096);
    Golden expected;
    expected.indices = actual.indices;
    expected.left = { -1.335302159e-06f, 1.875844828e-05f, 3.621324524e-02f, -7.236126065e-02f, 8.645454794e-02f, 2.259475179e-02f, 1.376298517e-01f, -9.155772626e-03f, 1.373347640e-01f, 1.672088355e-02f };
    expected.right = { 8.065159818e-06f, 1.407578820e-04f, 2.951422334e-02f, -4.076723009e-02f, 1.574155875e-02f, 4.082802683e-02f, 1.212979779e-01f, -2.505809069e-02f, 8.723140508e-02f, 4.236927256e-02f };
    expected.rms = 0.0558284549606;
    expectGolden (actual, expected, "busy");
}
} // namespace
