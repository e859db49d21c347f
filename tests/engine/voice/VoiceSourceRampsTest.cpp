// The sources carrying moving wavetable positions, gains, ring, sculpt, warp
// and phase modulation amounts (and the clouds under gliding sculpt weights)
// sample by sample through one run (a ramp) against the same patches with
// each such sample a run of its own, and against every sample rendered on
// its own with its whole state built afresh: modulated patches at every
// unison count that fills the lanes differently, with sleeping, silent and
// sculpted oscillators, phase modulation, clouds blending in (under moving
// pans), a glide and a moving pitch, give the same samples bit for bit.

#include "engine/SynthEngine.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/voice/SynthVoice.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModDestination;
using kvane::ModSource;

// Renders the given number of 128-sample blocks through a fresh engine, so nothing carries over
// from an earlier call but the static switches on SynthVoice that the caller has set. patchOf is
// asked for the patch of each block by its index, which is how a case changes settings while the
// notes sound.
std::vector<float> render (const std::function<EngineParameters (int)>& patchOf, int blocks)
{
    auto engine = std::make_unique<kvane::SynthEngine>();
    engine->prepare (48000.0);
    // Block 0's patch goes in before the notes are queued and again on the loop's first pass, so
    // patchOf is called twice with 0 and must depend on its argument alone.
    engine->applyParameters (patchOf (0));

    std::vector<kvane::EngineEvent> events;
    // Three notes are started and none is released, so all of them stay held to the end of the
    // render.
    for (int note : { 43, 55, 62 })
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = note;
        e.velocity = 0.7f;
        // The size is read before the push, so the notes start at samples 0, 7 and 14: the voices
        // begin inside the first block and out of step with one another.
        e.sampleOffset = (int) events.size() * 7;
        events.push_back (e);
    }

    constexpr int block = 128;
    // With the 20 blocks the test asks for this is 2560 samples a channel, about 53 ms at 48 kHz.
    // Any time set in a case has to fit in that to be heard to its end.
    std::vector<float> left ((std::size_t) (block * blocks)), right (left.size());
    for (int b = 0; b < blocks; ++b)
    {
        // Applied before every block, even when the patch is the same, so a setting can change
        // only at multiples of 128 samples. Movement within a block comes from the engine's own
        // gliding and modulation.
        engine->applyParameters (patchOf (b));
        // Only the first block carries events. Passing them again would start the notes anew in
        // each block, as their offsets count from the block's start.
        engine->render (left.data() + b * block, right.data() + b * block, block, b == 0 ? events.data() : nullptr,
                        b == 0 ? (int) events.size() : 0);
    }
    // Both channels go into one vector, the right after the left, so one comparison covers both.
    // In a failure message for 20 blocks, sample 2600 is sample 40 of the right channel.
    left.insert (left.end(), right.begin(), right.end());
    return left;
}

// Compares bit patterns, not values, so 0 and -0 count as different. It returns void because the
// ASSERT macros need that, and they leave only this function: after a mismatch the caller goes on
// to its next comparison and its next case.
void expectSameBits (const std::vector<float>& a, const std::vector<float>& b, const char* what)
{
    ASSERT_EQ (a.size(), b.size());
    // Two silent renders would match bit for bit and prove nothing, hence the sum of squares. Over
    // 5120 samples the limit of 1.0e-3 is an RMS of about 0.00044. A NaN in both renders fails
    // here too, since NaN is not greater than anything.
    double energy = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        ASSERT_EQ (std::bit_cast<std::uint32_t> (a[i]), std::bit_cast<std::uint32_t> (b[i])) << what << ", sample " << i;
        energy += a[i] * a[i];
    }
    EXPECT_GT (energy, 1.0e-3) << what; // the patch does sound
}

// The patch the cases start from. Oscillators 2 to 4 get different gains and filter routes, and
// the unison copies are detuned and spread, so a sample computed for the wrong oscillator or copy
// is likely to change the output. What is not set here, osc1's gain among it, keeps its default.
EngineParameters fourOscillators (int unison)
{
    EngineParameters p;
    p.unisonVoices = unison;
    p.unisonDetuneCents = 30.0f;
    p.unisonRandomDetune = 8.0f;
    p.stereoSpread = 0.6f;
    p.osc2Gain = 0.5f;
    p.osc3Gain = 0.4f;
    p.osc4Gain = 0.3f;
    p.osc2FilterRoute = 1;
    p.osc3FilterRoute = 2;
    p.osc4FilterRoute = 3;
    p.osc3CoarseSemitones = 7;
    p.subGain = 0.2f;
    p.noiseGain = 0.03f;
    return p;
}

// Overwrites the source, destination and amount of one modulation slot and leaves its other fields
// alone. The slot is not checked against the size of modRoutes, and a second call for the same
// slot replaces the first.
void route (EngineParameters& p, int slot, ModSource source, ModDestination destination, float amount)
{
    auto& r = p.modRoutes[(std::size_t) slot];
    r.source = (int) source;
    r.destination = (int) destination;
    r.amount = amount;
}

// Renders each case three times under different SynthVoice switches and holds the two faster paths
// to the reference bit for bit. A new case needs only a name and a patch function, as long as the
// patch sounds within the render.
TEST (VoiceSourceRamps, ModulatedPatchesRenderAlikeWithRampsOnAndOff)
{
    struct RampCase
    {
        const char* name;
        // Takes the block index and returns the whole patch for that block. Cases that ignore the
        // index keep their settings still and leave all movement to modulation, motion or glide.
        std::function<EngineParameters (int)> patch;
    };
    // Uses up slot 0, so a case built on this must put its own routes in slot 1 or above, or the
    // positions stop moving.
    const auto positionLfo = [] (int unison)
    {
        auto p = fourOscillators (unison);
        route (p, 0, ModSource::Lfo1, ModDestination::AllOscWtPos, 0.45f);
        return p;
    };
    const RampCase cases[] {
        { "LFO on every position, unison 1", [&] (int) { return positionLfo (1); } },
        { "LFO on every position, unison 2", [&] (int) { return positionLfo (2); } },
        { "LFO on every position, unison 3, eco", [&] (int)
          {
              auto p = positionLfo (3);
              p.qualityMode = 0;
              return p;
          } },
        { "LFO on every position, unison 4", [&] (int) { return positionLfo (4); } },
        { "LFO on every position, unison 6, high", [&] (int)
          {
              auto p = positionLfo (6);
              p.qualityMode = 2;
              return p;
          } },
        { "LFO on every position, unison 8", [&] (int) { return positionLfo (8); } },
        { "envelope on osc2's position only, osc4 asleep, osc3 silent", [&] (int)
          {
              // Both gains are 0 here, but the LFO on all positions is left out as well, so of the
              // four positions only osc2's is modulated.
              auto p = fourOscillators (5);
              p.osc3Gain = 0.0f;
              p.osc4Gain = 0.0f;
              route (p, 0, ModSource::Env2, ModDestination::Osc2WtPos, 0.8f);
              return p;
          } },
        { "levels and ring moving, positions held", [&] (int)
          {
              auto p = fourOscillators (4);
              p.ringAmount = 0.3f;
              route (p, 0, ModSource::Lfo1, ModDestination::Osc1Level, 0.6f);
              route (p, 1, ModSource::Lfo2, ModDestination::RingAmount, 0.4f);
              return p;
          } },
        { "positions and levels moving, sculpted", [&] (int)
          {
              auto p = positionLfo (3);
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = 0.5f;
              route (p, 1, ModSource::Env2, ModDestination::Osc3Level, -0.7f);
              return p;
          } },
        { "vector motion moving the gains", [&] (int)
          {
              auto p = fourOscillators (2);
              p.soundDnaMotion = 0.9f;
              route (p, 0, ModSource::Lfo1, ModDestination::VectorX, 0.5f);
              return p;
          } },
        { "gains gliding block by block, osc4 waking", [&] (int block)
          {
              auto p = positionLfo (4);
              // Osc1's gain falls to 0.5 on blocks 0, 3, 6 and so on and returns to 0.9 on the two
              // between. Osc4 has a gain of 0 through block 7 and comes in at block 8, in the
              // middle of held notes.
              p.osc1Gain = block % 3 == 0 ? 0.5f : 0.9f;
              p.osc4Gain = block < 8 ? 0.0f : 0.3f;
              return p;
          } },
        { "legato glide and pitch modulation under a moving position", [&] (int)
          {
              auto p = positionLfo (4);
              p.voiceMode = 2;
              // 0.04 s is 1920 samples, or 15 of the 20 blocks, which leaves room for samples
              // after the glide as well as during it.
              p.glideSeconds = 0.04f;
              route (p, 1, ModSource::Lfo2, ModDestination::AllOscPitch, 0.3f);
              return p;
          } },
        { "clouds blending in over moving positions, the blend gliding in", [&] (int)
          {
              auto p = positionLfo (4);
              p.nebulaAmount = 0.5f;
              p.vectorSculptMode = 1;
              p.vectorSculptAmount = 0.6f;
              return p;
          } },
        { "clouds at full blend, osc3 silent, unison 7", [&] (int)
          {
              auto p = fourOscillators (7);
              p.osc3Gain = 0.0f;
              p.nebulaAmount = 1.0f;
              route (p, 0, ModSource::Env2, ModDestination::Osc1Level, 0.5f);
              return p;
          } },
        { "vector motion moving the sculpt amounts and gains, clouds on", [&] (int)
          {
              auto p = fourOscillators (3);
              p.vectorSculptMode = 3;
              p.vectorSculptAmount = 0.9f;
              p.nebulaAmount = 0.3f;
              p.vectorAmount = 1.0f;
              route (p, 0, ModSource::Lfo1, ModDestination::VectorX, 0.5f);
              route (p, 1, ModSource::Lfo2, ModDestination::VectorY, -0.4f);
              return p;
          } },
        // Under the default corners and no morph a moving vector moves
        // only the sculpt amounts; with a morph or a corner moved it moves
        // the gains as well.
        { "the vector motion moving the sculpt amounts alone, unison 6", [&] (int)
          {
              auto p = fourOscillators (6);
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 3.0f;
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = 0.7f;
              return p;
          } },
        { "the vector motion, an LFO on Y and X gliding block by block, positions moving, sculpted, clouds on", [&] (int block)
          {
              auto p = positionLfo (4);
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 2.0f;
              p.vectorMotionDepthX = 0.5f;
              // X jumps every second block, 0.3 on blocks 0 and 1 and 0.7 on 2 and 3, while the
              // motion and the LFO on Y go on moving the vector.
              p.vectorX = block % 4 < 2 ? 0.3f : 0.7f;
              p.vectorSculptMode = 4;
              p.vectorSculptAmount = 0.8f;
              p.nebulaAmount = 0.3f;
              route (p, 1, ModSource::Lfo2, ModDestination::VectorY, 0.4f);
              return p;
          } },
        { "the vector motion with nothing sculpted, then sculpted, then under a morph", [&] (int block)
          {
              auto p = fourOscillators (3);
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 4.0f;
              // Three stretches in one render: blocks 0 to 5 move the vector with no sculpt, 6 to
              // 11 add the sculpt, and from 12 on the morph is there too. Each change meets voices
              // that are already sounding.
              p.vectorSculptMode = block < 6 ? 0 : 1;
              p.vectorSculptAmount = 0.6f;
              p.vectorAmount = block < 12 ? 0.0f : 0.5f;
              return p;
          } },
        { "the vector motion with corner A moved, sculpted, unison 2", [&] (int)
          {
              auto p = fourOscillators (2);
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 3.0f;
              p.activeSceneAnchors[0] = { 0.2f, 0.1f };
              p.vectorSculptMode = 3;
              p.vectorSculptAmount = 0.5f;
              return p;
          } },
        // Under a morph the corner gains and the oscillators' gains follow a
        // moving vector while the rest of the state holds or ramps: the
        // motion with a sculpt weight retargeted by a hair block by block (a
        // ramp too fine to move it) over a cutoff LFO, as a pad has it; an LFO
        // on X over moving positions, the morph's own modulation coming in
        // (which builds the whole state again); the oscillators' gains
        // gliding under the motion, and holding after.
        { "the vector motion under a morph, a sculpt weight retargeted by a hair, an LFO on the cutoff, unison 8", [&] (int block)
          {
              auto p = fourOscillators (8);
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 2.0f;
              p.vectorMotionDepthX = 0.3f;
              p.vectorMotionDepthY = 0.2f;
              p.vectorAmount = 0.24f;
              p.vectorSculptMode = 2;
              // The amount alternates between 0.26 and 0.260002. A float step there is 2^-25,
              // about 3.0e-8, so the difference is some 67 steps. Spread over more than about 134
              // samples, each addition is under half a step and rounds away, which leaves a ramp
              // that runs without moving its value.
              p.vectorSculptAmount = 0.26f + (block % 2 == 0 ? 0.0f : 2.0e-6f);
              route (p, 0, ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.3f);
              return p;
          } },
        { "an LFO on X under a morph, positions moving, the morph modulated from block 10, clouds on", [&] (int block)
          {
              auto p = positionLfo (3);
              p.vectorAmount = 0.5f;
              p.vectorSculptMode = 1;
              p.vectorSculptAmount = 0.4f;
              p.nebulaAmount = 0.3f;
              route (p, 1, ModSource::Lfo2, ModDestination::VectorX, 0.6f);
              // The route is in place from the start with an amount of 0, so at block 10 only the
              // amount changes, not the slot's source or destination.
              route (p, 2, ModSource::Env2, ModDestination::VectorMorph, block < 10 ? 0.0f : 0.3f);
              return p;
          } },
        { "the vector motion under a morph with corner B moved, the oscillators' gains gliding from blocks 4 and 9", [&] (int block)
          {
              auto p = fourOscillators (4);
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 3.0f;
              p.vectorAmount = 0.7f;
              p.activeSceneAnchors[1] = { 0.8f, 0.3f };
              // The two changes come at different blocks, so one gain glides while the other
              // holds. Osc3 goes all the way to 0, which also takes it from sounding to silent
              // under the motion.
              p.osc2Gain = block < 4 ? 0.5f : 0.2f;
              p.osc3Gain = block < 9 ? 0.4f : 0.0f;
              return p;
          } },
        { "osc2 phase-modulating osc1 under moving positions, sculpted, ring on", [&] (int)
          {
              auto p = positionLfo (5);
              p.fmAmount = 0.45f;
              p.ringAmount = 0.2f;
              p.vectorSculptMode = 2;
              p.vectorSculptAmount = 0.7f;
              return p;
          } },
        { "phase modulation moving the levels, clouds on, unison 1", [&] (int)
          {
              auto p = fourOscillators (1);
              p.fmAmount = 0.3f;
              p.nebulaAmount = 0.25f;
              route (p, 0, ModSource::Lfo1, ModDestination::Osc2Level, 0.6f);
              return p;
          } },
        { "the phase modulation amount gliding block by block, through 0, clouds on", [&] (int block)
          {
              auto p = positionLfo (4);
              const float amounts[] { 0.0f, 0.3f, 0.7f, 0.3f };
              // The cycle 0, 0.3, 0.7, 0.3 leaves 0 and returns to it every four blocks, so phase
              // modulation is switched in and out repeatedly while the positions move.
              p.fmAmount = amounts[block % 4];
              p.nebulaAmount = 0.3f;
              return p;
          } },
        // Whether the FM amount and the ring are 0 is part of what a ramp
        // holds (it decides whether osc2 feeds osc1 and whether the ring is
        // heard): LFOs move both off 0 and back within runs.
        { "LFOs moving the phase modulation amount and the ring through 0, positions moving, clouds on", [&] (int)
          {
              auto p = positionLfo (3);
              p.nebulaAmount = 0.3f;
              route (p, 1, ModSource::Lfo1, ModDestination::FmAmount, 0.5f);
              route (p, 2, ModSource::Lfo2, ModDestination::RingAmount, 0.4f);
              return p;
          } },
        { "sculpt weights gliding between modes block by block, clouds on", [&] (int block)
          {
              auto p = positionLfo (3);
              p.nebulaAmount = 0.5f;
              // Steps through modes 1 to 4 and back to 1, never 0, so there is a change of mode at
              // every block and the weights of two modes are in play while they glide.
              p.vectorSculptMode = 1 + block % 4;
              p.vectorSculptAmount = 0.8f;
              return p;
          } },
        { "sculpt weights gliding between modes under a moving pitch: each control update starts a run", [&] (int block)
          {
              auto p = positionLfo (4);
              p.vectorSculptMode = 1 + block % 4;
              p.vectorSculptAmount = 0.8f;
              route (p, 1, ModSource::Lfo2, ModDestination::AllOscPitch, 0.2f);
              return p;
          } },
        { "clouds under moving pans and a moving pitch, the pan settings jumping", [&] (int block)
          {
              auto p = positionLfo (3);
              p.nebulaAmount = 0.6f;
              // The setting jumps every second block on top of the LFO on the same pan, so osc1's
              // pan has both a stepped and a continuous change, while osc2's has only the LFO.
              p.osc1Pan = block % 4 < 2 ? 0.2f : 0.8f;
              route (p, 1, ModSource::Lfo2, ModDestination::Osc1Pan, 0.7f);
              route (p, 2, ModSource::Lfo1, ModDestination::Osc2Pan, -0.5f);
              route (p, 3, ModSource::Lfo2, ModDestination::AllOscPitch, 0.2f);
              return p;
          } },
        { "clouds turned off block by block", [&] (int block)
          {
              auto p = positionLfo (2);
              // On for three blocks and off for three, so the clouds both fade out and come back
              // within the render, ending on in blocks 18 and 19.
              p.nebulaAmount = block % 6 < 3 ? 0.4f : 0.0f;
              return p;
          } },
        { "every warp mode, osc1's PWM amount moved by an LFO, positions moving, unison 5", [&] (int)
          {
              auto p = positionLfo (5);
              // The oscillators carry modes 4, 5, 1 and 2 side by side, and only osc1's amount is
              // modulated: moving and held warps meet in the same samples.
              p.osc1WarpMode = 4;
              p.osc1WarpAmount = 0.34f;
              p.osc2WarpMode = 5;
              p.osc2WarpAmount = 0.28f;
              p.osc3WarpMode = 1;
              p.osc3WarpAmount = 0.5f;
              p.osc4WarpMode = 2;
              p.osc4WarpAmount = 0.7f;
              route (p, 1, ModSource::Lfo2, ModDestination::Osc1Warp, 0.38f);
              return p;
          } },
        { "warp amounts stepping block by block through 0 and 1, an envelope on every warp, unison 8", [&] (int block)
          {
              auto p = fourOscillators (8);
              const float amounts[] { 0.0f, 0.45f, 1.0f, 0.2f };
              p.osc1WarpMode = 3;
              p.osc1WarpAmount = amounts[block % 4];
              p.osc2WarpMode = 5;
              // Osc2 runs one step ahead of osc1 in the same list. On every block one of the two
              // settings is at an end, 0 or 1, and the other between: block 0 has 0 and 0.45,
              // block 1 has 0.45 and 1.
              p.osc2WarpAmount = amounts[(block + 1) % 4];
              route (p, 0, ModSource::Env2, ModDestination::AllOscWarp, 0.6f);
              return p;
          } },
        { "osc2 phase-modulating a folded osc1 whose warp an LFO moves, osc3 silent, unison 3", [&] (int)
          {
              auto p = fourOscillators (3);
              p.fmAmount = 0.4f;
              p.osc3Gain = 0.0f;
              p.osc1WarpMode = 5;
              p.osc1WarpAmount = 0.3f;
              // Osc3 has a warp set although its gain is 0, so a silent oscillator with work of
              // its own sits beside the modulated ones.
              p.osc3WarpMode = 4;
              p.osc3WarpAmount = 0.6f;
              route (p, 0, ModSource::Lfo1, ModDestination::Osc1Warp, 0.5f);
              return p;
          } },
        { "an LFO on osc1's warp alone, positions held, unison 5", [&] (int)
          {
              auto p = fourOscillators (5);
              p.osc1WarpMode = 4;
              p.osc1WarpAmount = 0.34f;
              route (p, 0, ModSource::Lfo1, ModDestination::Osc1Warp, 0.38f);
              return p;
          } },
        { "osc1's warp moving under a moving pitch: each control update starts a run the warp ramps through", [&] (int)
          {
              auto p = fourOscillators (4);
              p.osc1WarpMode = 4;
              p.osc1WarpAmount = 0.3f;
              route (p, 0, ModSource::Lfo1, ModDestination::Osc1Warp, 0.4f);
              route (p, 1, ModSource::Lfo2, ModDestination::AllOscPitch, 0.2f);
              return p;
          } },
        { "positions and every warp moving, a level moving only while its envelope decays, clouds on", [&] (int)
          {
              auto p = positionLfo (6);
              p.osc2WarpMode = 3;
              p.osc2WarpAmount = 0.4f;
              p.nebulaAmount = 0.4f;
              // The attack is 96 samples and the decay 480, together 4.5 blocks. The level
              // therefore moves early in the render and holds afterwards, while the positions and
              // warps go on moving, so what a ramp has to carry changes midway.
              p.modEnvelopes[0].attackSeconds = 0.002f;
              p.modEnvelopes[0].decaySeconds = 0.01f;
              p.modEnvelopes[0].sustain = 0.5f;
              route (p, 1, ModSource::Lfo2, ModDestination::AllOscWarp, 0.3f);
              route (p, 2, ModSource::Env2, ModDestination::Osc2Level, 0.5f);
              return p;
          } },
        { "positions moving with warp on osc3 and hard sync", [&] (int)
          {
              auto p = positionLfo (4);
              p.osc3WarpMode = 2;
              p.osc3WarpAmount = 0.4f;
              p.syncMode = 1;
              return p;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The reference builds the whole state on every sample it does not hold.
        kvane::SynthVoice::setRenderSourcesInRuns (false);
        // The switches are static and stay as set until the next call, so each render must come
        // after the settings it is meant to run under.
        kvane::SynthVoice::setBuildMovedStateOnly (false);
        const auto sampleBySample = render (c.patch, 20);
        kvane::SynthVoice::setBuildMovedStateOnly (true);
        kvane::SynthVoice::setRenderSourcesInRuns (true);
        // Runs are on but ramps off, so a sample on which a source value moves has to start a run
        // of its own. This tests the runs and the partial state building without the ramps.
        kvane::SynthVoice::setRenderSourcesInRamps (false);
        const auto ownRuns = render (c.patch, 20);
        // The last setting leaves all three switches on for whatever runs next in this process.
        // The comparisons come after it, so a mismatch cannot leave a switch off.
        kvane::SynthVoice::setRenderSourcesInRamps (true);
        const auto ramps = render (c.patch, 20);
        // Both results are held against the reference, not against each other. If this one passes
        // and the next fails, the difference comes in with the ramps; if both fail, look first at
        // the runs or the partial state building.
        expectSameBits (ownRuns, sampleBySample, "each sample its own run");
        expectSameBits (ramps, sampleBySample, "ramps");
    }
}
} // namespace
