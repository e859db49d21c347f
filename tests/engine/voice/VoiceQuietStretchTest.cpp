// While nothing moves, the voice prepares a stretch of internal samples in
// one pass (the amplifier's steps taken in one call). Whatever a patch does
// inside such stretches (envelope stages that change, a release that ends the
// voice, glide, drift, smoothers after a change of settings, modulation,
// vector motion, the telemetry's sample), the voice must give bit for bit
// what it gives preparing every sample on its own.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;
using kvane::SynthVoice;
using kvane::VoiceHostInputs;

// Puts the stretches back on however a test ends.
struct StretchesRestored
{
    ~StretchesRestored() { SynthVoice::setQuietStretches (true); }
};

EngineParameters plainPatch (int quality)
{
    EngineParameters p;
    p.unisonVoices = 3;
    p.unisonDetuneCents = 20.0f;
    p.osc2Gain = 0.4f;
    p.subGain = 0.3f;
    p.noiseGain = 0.02f;
    p.filter1CutoffHz = 2500.0f;
    p.qualityMode = quality;
    // Stages of a few dozen internal samples, so that they change inside
    // stretches, and a release that ends the voice within a block.
    p.ampAttackSeconds = 0.0009f;
    p.ampHoldSeconds = 0.0004f;
    p.ampDecaySeconds = 0.0013f;
    p.ampSustain = 0.6f;
    p.ampReleaseSeconds = 0.0021f;
    p.ampAttackCurve = 0.4f;
    p.ampReleaseCurve = -0.3f;
    return p;
}

struct StretchCase
{
    std::string name;
    EngineParameters patch;
    // Between blocks: note changes and settings changes.
    std::function<void (SynthVoice&, EngineParameters&, int block)> events;
    bool motionMoves = false; // the vector motion steps on a few host samples
};

void none (SynthVoice&, EngineParameters&, int) {}

// A release in block 40, a new note in block 44 (the voice has ended by then).
void releaseAndReplay (SynthVoice& v, EngineParameters&, int block)
{
    if (block == 40)
        v.noteOff();
    if (block == 44)
        v.noteOn (62, 0.6f, 1, 2);
}

std::vector<StretchCase> cases()
{
    std::vector<StretchCase> all;
    for (int quality : { 0, 1, 2 })
        all.push_back ({ "stages and release, quality " + std::to_string (quality), plainPatch (quality), releaseAndReplay });

    auto looping = plainPatch (1);
    looping.ampLoop = true;
    all.push_back ({ "looping amp envelope", looping, releaseAndReplay });

    all.push_back ({ "sustain change glides, gains smooth", plainPatch (1), [] (SynthVoice& v, EngineParameters& p, int block)
                     {
                         if (block == 20)
                         {
                             p.ampSustain = 0.3f;
                             p.osc2Gain = 0.1f;
                             p.fmAmount = 0.2f;
                             v.applySettings (p);
                         }
                         releaseAndReplay (v, p, block);
                     } });

    all.push_back ({ "glide", plainPatch (1), [] (SynthVoice& v, EngineParameters& p, int block)
                     {
                         if (block == 10)
                             v.legatoNoteOn (64, 0.7f, 1, 3, 0.004f, false, false);
                         releaseAndReplay (v, p, block);
                     } });

    // Stretches pass over control updates that would change nothing; where
    // the next updates fall still decides when a change made between blocks
    // reaches the pans, pitches and filters, and a velocity's gain and a
    // pitch bend come with the block.
    for (int quality : { 0, 1, 2 })
        all.push_back ({ "pitch, pan, cutoff and bend change between blocks, quality " + std::to_string (quality),
                         plainPatch (quality), [] (SynthVoice& v, EngineParameters& p, int block)
                         {
                             if (block % 5 == 3)
                             {
                                 p.filter1CutoffHz = 900.0f + 150.0f * (float) (block % 7);
                                 p.osc1Pan = 0.1f * (float) (block % 4) - 0.15f;
                                 p.osc1CoarseSemitones = block % 3;
                                 p.unisonDetuneCents = 10.0f + (float) block;
                                 p.velocityAmount = 0.5f;
                                 v.applySettings (p);
                             }
                             if (block % 7 == 2)
                                 v.setPitchBend (0.25f * (float) (block % 5) - 0.5f);
                             if (block == 24)
                                 v.legatoNoteOn (57, 0.3f, 1, 4, 0.002f, false, false);
                             if (block == 40)
                                 v.noteOff();
                             if (block == 44)
                                 v.noteOn (62, 0.6f, 1, 2);
                         } });
    all.push_back ({ "a route to pitch and cutoff begins and ends between blocks", plainPatch (1),
                     [] (SynthVoice& v, EngineParameters& p, int block)
                     {
                         if (block == 12)
                         {
                             p = kvane::test::withRoute (p, ModSource::Env2, ModDestination::AllOscPitch, 0.2f);
                             p = kvane::test::withRoute (p, ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.3f);
                             v.applySettings (p);
                         }
                         if (block == 18)
                         {
                             p.modRoutes = {};
                             v.applySettings (p);
                         }
                         releaseAndReplay (v, p, block);
                     } });

    auto drifting = plainPatch (1);
    drifting.soundDnaMotion = 0.7f;
    all.push_back ({ "drift", drifting, releaseAndReplay });
    // The drift amount glides in over 30 ms from the note on; once it has
    // settled, the drift phase steps inside stretches.
    all.push_back ({ "drift once its amount has settled", drifting, [] (SynthVoice& v, EngineParameters& p, int block)
                     {
                         if (block == 0)
                         {
                             std::vector<float> l (2000), r (2000);
                             v.renderBlock (l.data(), r.data(), (int) l.size(), nullptr, -1, true);
                         }
                         releaseAndReplay (v, p, block);
                     } });

    all.push_back ({ "LFO on a wavetable position",
                     kvane::test::withRoute (plainPatch (1), ModSource::Lfo1, ModDestination::Osc1WtPos, 0.3f), releaseAndReplay });
    all.push_back ({ "LFO on filter 1's cutoff only",
                     kvane::test::withRoute (plainPatch (2), ModSource::Lfo2, ModDestination::Filter1Cutoff, 0.4f), releaseAndReplay });

    auto clouds = plainPatch (1);
    clouds.nebulaAmount = 0.5f;
    all.push_back ({ "cloud blend", clouds, releaseAndReplay });

    // The motion moves the corner gains only with the vector morph open.
    auto vector = plainPatch (1);
    vector.vectorAmount = 0.6f;
    vector.osc3Gain = 0.5f;
    vector.osc4Gain = 0.3f;
    all.push_back ({ "vector motion steps", vector, releaseAndReplay, true });
    return all;
}

TEST (VoiceQuietStretch, StretchesMatchSampleBySamplePreparationBitForBit)
{
    StretchesRestored restore;
    // Single samples, odd lengths, longer than one pass of the voice.
    const int lengths[] { 1, 13, 32, 45, 2, 64, 7, 23 };

    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        auto plainSettings = c.patch, stretchSettings = c.patch;
        auto plain = kvane::test::makePlayingVoice (plainSettings);
        auto stretched = kvane::test::makePlayingVoice (stretchSettings);

        int done = 0;
        double energy = 0.0;
        for (int b = 0; b < 60; ++b)
        {
            c.events (*plain, plainSettings, b);
            c.events (*stretched, stretchSettings, b);

            const int n = lengths[b % std::size (lengths)];
            std::vector<VoiceHostInputs> inputs ((size_t) n);
            for (int k = 0; k < n; ++k)
            {
                const int t = done + k;
                // Motion that holds for a while, then steps.
                inputs[(size_t) k].motionX = c.motionMoves ? 0.05f * (float) ((t / 37) % 5) : 0.0f;
                inputs[(size_t) k].motionY = c.motionMoves ? -0.04f * (float) ((t / 53) % 3) : 0.0f;
                inputs[(size_t) k].global = { std::sin (0.002f * (float) t), 0.5f, -0.25f, 0.0f, 0.1f, 0.3f };
            }
            // The telemetry's sample: the last one, one within the block, or none.
            const int publishAt = b % 3 == 0 ? n - 1 : (b % 3 == 1 ? n / 2 : -1);

            std::vector<float> plainL ((size_t) n), plainR ((size_t) n), fastL ((size_t) n), fastR ((size_t) n);
            SynthVoice::setQuietStretches (false);
            plain->renderBlock (plainL.data(), plainR.data(), n, inputs.data(), publishAt, true);
            SynthVoice::setQuietStretches (true);
            stretched->renderBlock (fastL.data(), fastR.data(), n, inputs.data(), publishAt, true);
            done += n;

            ASSERT_EQ (std::memcmp (plainL.data(), fastL.data(), sizeof (float) * (size_t) n), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (plainR.data(), fastR.data(), sizeof (float) * (size_t) n), 0) << "block " << b;
            for (int i = 0; i < n; ++i)
                energy += (double) plainL[(size_t) i] * plainL[(size_t) i];

            const auto& a = plain->getEnvelope (0);
            const auto& s = stretched->getEnvelope (0);
            ASSERT_EQ (a.getLevel(), s.getLevel()) << "block " << b;
            ASSERT_EQ (a.getStage(), s.getStage()) << "block " << b;
            ASSERT_EQ (a.getStageProgress(), s.getStageProgress()) << "block " << b;
            ASSERT_EQ (plain->isActive(), stretched->isActive()) << "block " << b;
            ASSERT_EQ (plain->getNote(), stretched->getNote()) << "block " << b;
            const auto plainState = plain->getTelemetry();
            const auto fastState = stretched->getTelemetry();
            ASSERT_EQ (std::memcmp (&plainState.destinationValues, &fastState.destinationValues,
                                    sizeof plainState.destinationValues), 0)
                << "block " << b;
            ASSERT_EQ (std::memcmp (&plainState.wavetablePositions, &fastState.wavetablePositions,
                                    sizeof plainState.wavetablePositions), 0)
                << "block " << b;
        }
        EXPECT_GT (energy, 1.0e-3); // the patch does sound
    }
}
} // namespace
