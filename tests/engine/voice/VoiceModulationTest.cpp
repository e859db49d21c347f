// The voice's modulation takes the steps of unread modulators in one go and
// writes the source values that only change between blocks once a block. A
// voice rendered that way must give, bit for bit, what the plain evaluation
// gives (every modulator stepped and every source written on every sample):
// the sound, the matrix's sums, the telemetry and the envelopes' state.

#include "engine/modulation/ModulationTargets.h"
#include "engine/snapshot/EngineParameters.h"
#include "engine/sources/WavetableBank.h"
#include "engine/voice/SynthVoice.h"

#include "engine/voice/VoiceTestVoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::ModSource;
using kvane::SynthVoice;
using kvane::VoiceHostInputs;

// Puts the shortcuts back on however a test ends.
struct ShortcutsRestored
{
    ~ShortcutsRestored() { SynthVoice::setModulationShortcuts (true); }
};

EngineParameters basePatch()
{
    EngineParameters p;
    p.unisonVoices = 2;
    p.osc2Gain = 0.4f;
    p.fmAmount = 0.2f;
    p.subGain = 0.3f;
    p.filter1CutoffHz = 2500.0f;
    p.ampAttackSeconds = 0.003f;
    p.ampReleaseSeconds = 0.05f;

    // LFOs of four shapes: free, tempo-synced, delayed with a fade-in, slewed.
    const int shapes[] { 0, 1, 5, 3 };
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto& l = p.lfos[i];
        l.shape = shapes[i];
        l.rateHz = 3.0f + 9.5f * (float) i;
    }
    p.lfos[1].tempoSync = true;
    p.lfos[1].syncBeats = 0.25f;
    p.lfos[2].delaySeconds = 0.004f;
    p.lfos[2].fadeInSeconds = 0.01f;
    p.lfos[3].slewSeconds = 0.002f;
    p.lfos[3].unipolar = true;

    // Envelopes 2-4 through hold, curved ramps, a loop and sustain.
    auto& e2 = p.modEnvelopes[0];
    e2.attackSeconds = 0.002f;
    e2.holdSeconds = 0.003f;
    e2.decaySeconds = 0.01f;
    e2.sustain = 0.4f;
    e2.attackCurve = 0.6f;
    e2.decayCurve = -0.4f;
    e2.releaseSeconds = 0.02f;
    e2.releaseCurve = 0.3f;
    e2.velocity = 0.5f;
    auto& e3 = p.modEnvelopes[1];
    e3.attackSeconds = 0.001f;
    e3.decaySeconds = 0.004f;
    e3.sustain = 0.7f;
    e3.loop = true;
    e3.noRetrigger = false;
    auto& e4 = p.modEnvelopes[2];
    e4.attackSeconds = 0.0f;
    e4.decaySeconds = 0.008f;
    e4.sustain = 0.25f;
    e4.releaseSeconds = 0.0f;

    // MSEG 1 loops quickly; MSEG 2 is an envelope held at its sustain point.
    p.msegs[0].mode = 1;
    p.msegs[0].durationSeconds = 0.02f;
    p.msegs[1].mode = 2;
    p.msegs[1].durationSeconds = 0.03f;
    return p;
}

struct ModulationCase
{
    const char* name;
    std::function<void (EngineParameters&)> patch;
    // Events between blocks, given the block number, on both voices alike.
    std::function<void (SynthVoice&, int)> events;
    // The vector motion holds for blocks at a time instead of moving on
    // every sample (which would rebuild the oscillators' state anyway).
    bool motionHolds = false;
};

void routeEverySource (EngineParameters& p)
{
    // Every source kind, to destinations spread over the voice, some scaled
    // by a via source, some smoothed, in every polarity.
    for (int s = 1; s < kvane::numModSources; ++s)
    {
        auto& r = p.modRoutes[(std::size_t) s - 1];
        r.source = s;
        r.destination = 1 + (s * 7) % 47;
        r.amount = (s % 2 == 0 ? 0.06f : -0.05f);
        r.polarity = s % 4;
        if (s % 5 == 0)
            r.via = (int) ModSource::Lfo2;
        if (s % 6 == 0)
            r.smoothingSeconds = 0.003f;
        if (s % 7 == 0)
            r.curve = 0.5f;
    }
}

void controllersMove (SynthVoice& v, int block)
{
    const float t = 0.03f * (float) block;
    v.setPitchBend (3.0f * std::sin (t));
    v.setPolyPressure (0.5f + 0.4f * std::sin (1.3f * t));
    v.setMpePressure (0.5f + 0.5f * std::cos (t));
    v.setChannelExpression (0.5f + 0.5f * std::sin (0.7f * t), 0.3f, 0.5f + 0.2f * std::cos (t), 0.1f * (float) (block % 9),
                            { 0.1f, 0.2f * std::sin (t), 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f });
}

// Routes from sources that hold still within a block (macros, velocity,
// pressure) and one that its via holds at 0 give the oscillators' state
// nonzero modulation that stays put for whole blocks, while an LFO moves
// the cutoff on every sample; a smoothed route glides after each change of
// its macro and then settles.
void steadyRoutesOnTheState (EngineParameters& p)
{
    const auto route = [&p] (std::size_t slot, ModSource source, kvane::ModDestination destination, float amount)
    {
        auto& r = p.modRoutes[slot];
        r.source = (int) source;
        r.destination = (int) destination;
        r.amount = amount;
        return &r;
    };
    using D = kvane::ModDestination;
    route (0, ModSource::Macro1, D::Osc1WtPos, 0.3f);
    route (1, ModSource::Velocity, D::Osc2Level, -0.4f);
    route (2, ModSource::Macro2, D::VectorX, 0.5f);
    route (3, ModSource::Macro3, D::SubLevel, -0.5f);
    route (4, ModSource::Lfo1, D::AllOscWarp, 0.4f)->via = (int) ModSource::ModWheel;
    route (5, ModSource::Macro4, D::Osc3WtPos, 0.6f)->smoothingSeconds = 0.0002f;
    route (6, ModSource::Lfo2, D::Filter1Cutoff, 0.5f);
    route (7, ModSource::Aftertouch, D::NoiseLevel, 0.7f);
    route (8, ModSource::Macro5, D::RingAmount, 0.3f);
    p.osc3Gain = 0.3f;
    p.noiseGain = 0.05f;
    p.vectorAmount = 0.6f;
    p.vectorSculptMode = 2;
    p.vectorSculptAmount = 0.5f;
}

void steadyControllers (SynthVoice& v, int block)
{
    // The macros change now and then (two blocks in a row once), the mod
    // wheel opens the via late, the pressure moves once.
    const float step = (float) ((block >= 10) + (block >= 30) + (block >= 31) + (block >= 52));
    const float wheel = block >= 40 ? 0.6f : 0.0f;
    v.setChannelExpression (wheel, 0.0f, 0.5f, 0.0f,
                            { 0.2f + 0.1f * step, 0.4f - 0.05f * step, 0.3f * step, 0.7f - 0.1f * step, 0.1f * step, 0.0f, 0.0f, 0.0f });
    v.setPolyPressure (block >= 50 ? 0.5f : 0.2f);
    if (block == 25)
        v.noteOn (62, 0.6f, 1, 2); // retrigger at another velocity
    if (block == 60)
        v.noteOff();
}

// Modulators that only routes read, each through a via that holds at 0 for
// whole calls: the mod wheel (unipolar), a macro, the pitch bend (bipolar,
// closed only fully down) and the gate (closed once the key is up). A slewed
// LFO feeds a smoothed route that glides to 0 after its via closes, and a
// second route through another via; LFO 2 and ENV 4 scale routes as their
// vias, and ENV 4's route from LFO 1 stays read however it stands.
void viaClosedRoutes (EngineParameters& p)
{
    const auto route = [&p] (std::size_t slot, ModSource source, kvane::ModDestination destination, float amount, ModSource via)
    {
        auto& r = p.modRoutes[slot];
        r.source = (int) source;
        r.destination = (int) destination;
        r.amount = amount;
        r.via = (int) via;
        return &r;
    };
    using D = kvane::ModDestination;
    route (0, ModSource::Lfo3, D::Osc1WtPos, 0.5f, ModSource::ModWheel);
    route (1, ModSource::Lfo4, D::Filter1Cutoff, 0.6f, ModSource::ModWheel)->smoothingSeconds = 0.003f;
    route (2, ModSource::Lfo4, D::Osc2Pitch, -0.2f, ModSource::Macro6);
    route (3, ModSource::Env2, D::Osc2Level, -0.4f, ModSource::PitchBend);
    route (4, ModSource::Mseg1, D::FmAmount, 0.3f, ModSource::Gate);
    route (5, ModSource::Env4, D::Filter1Resonance, 0.3f, ModSource::Lfo2);
    // ENV 4 falls to 0 at the release and rises at once on a new note: a
    // via that stands at 0 as a call starts may open within it.
    route (6, ModSource::Lfo1, D::Osc3Pitch, 0.25f, ModSource::Env4);
}

// Plain routes (no curve, range, via or smoothing) from the voice's own
// modulators alone, which the matrix may sum for a whole run of them ahead:
// two moving ones and a steady one into one sum, two into a sum they drive
// past its range, and some into control-rate sums (the cutoff, a pitch)
// that wait for the control updates. LFO 3 starts late and fades in, so its
// terms begin at zeros of either sign; the macros move between some calls.
void plainRoutesFromTheModulators (EngineParameters& p)
{
    const auto route = [&p] (std::size_t slot, ModSource source, kvane::ModDestination destination, float amount, int polarity)
    {
        auto& r = p.modRoutes[slot];
        r.source = (int) source;
        r.destination = (int) destination;
        r.amount = amount;
        r.polarity = polarity;
    };
    using D = kvane::ModDestination;
    route (0, ModSource::Lfo1, D::Osc1WtPos, 0.4f, 0);
    route (1, ModSource::Env2, D::Osc1WtPos, -0.3f, 3);
    route (2, ModSource::Macro1, D::Osc1WtPos, 0.2f, 0);
    route (3, ModSource::Lfo3, D::Filter1Cutoff, -0.5f, 0);
    route (4, ModSource::Mseg1, D::Filter1Cutoff, 0.7f, 1);
    route (5, ModSource::Lfo4, D::VectorX, 1.0f, 0);
    route (6, ModSource::Env3, D::VectorX, 1.0f, 2);
    route (7, ModSource::Mseg2, D::Osc2Pitch, 0.3f, 2);
    route (8, ModSource::Env4, D::Osc1Pan, -0.6f, 1);
    p.vectorAmount = 0.6f;
}

void viaClosedControllers (SynthVoice& v, int block)
{
    // The wheel opens for single blocks (a call of one sample among them, as
    // the engine's calls between two events within a host block) and for
    // stretches; the macro's via opens while the wheel's is shut and with it.
    const bool wheelOpen = block == 7 || block == 9 || (block >= 15 && block < 22) || block == 36 || block >= 44;
    const bool macroOpen = (block >= 25 && block < 33) || block == 44 || block >= 60;
    v.setChannelExpression (wheelOpen ? 0.7f : 0.0f, 0.0f, 0.5f, 0.0f,
                            { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, macroOpen ? 0.4f : 0.0f, 0.0f, 0.0f });
    // Fully down the bend closes its via; anywhere else it passes.
    v.setPitchBend (block < 12 || (block >= 30 && block < 41) ? -48.0f : (block >= 50 ? 1.5f : 0.0f));
    if (block == 27)
        v.noteOn (57, 0.8f, 1, 4); // retrigger with the vias closed
    if (block == 50)
        v.noteOff();
    if (block == 62)
        v.noteOn (55, 0.7f, 1, 6); // a new note in the release opens the gate and ENV 4
}

const ModulationCase cases[] {
    { "modulators run unread", [] (EngineParameters&) {},
      [] (SynthVoice& v, int block)
      {
          if (block == 25)
              v.noteOn (50, 0.5f, 1, 2); // retrigger
          if (block == 45)
              v.noteOff();
      } },
    { "routes from every source kind with controllers moving", routeEverySource,
      [] (SynthVoice& v, int block)
      {
          controllersMove (v, block);
          if (block == 30)
              v.markKeyReleased();
          if (block == 40)
          {
              v.setReleaseVelocity (0.6f);
              v.noteOff();
          }
      } },
    { "FM index read from an envelope, no routes",
      [] (EngineParameters& p)
      {
          p.fmModSource = 6; // ENV 3
          p.fmModDepth = 0.7f;
          p.oscillatorEngines[0].engine = 4; // FM operators, which the index drives
      },
      [] (SynthVoice& v, int block)
      {
          if (block == 35)
              v.noteOff();
      } },
    { "FM index from a macro while the modulators run unread",
      [] (EngineParameters& p)
      {
          p.fmModSource = 9;
          p.fmModDepth = 0.5f;
          p.oscillatorEngines[0].engine = 4;
      },
      [] (SynthVoice& v, int block)
      {
          controllersMove (v, block);
          if (block == 35)
              v.noteOff();
      } },
    { "a few routes and the FM index read some modulators, the rest run unread",
      [] (EngineParameters& p)
      {
          auto& r = p.modRoutes[3];
          r.source = (int) ModSource::Env3;
          r.via = (int) ModSource::Mseg1;
          r.destination = (int) kvane::ModDestination::Osc1WtPos;
          r.amount = 0.4f;
          auto& q = p.modRoutes[9];
          q.source = (int) ModSource::Lfo4;
          q.destination = (int) kvane::ModDestination::Filter1Cutoff;
          q.amount = -0.3f;
          p.fmModSource = 2; // LFO 2
          p.fmModDepth = 0.6f;
          p.oscillatorEngines[1].engine = 4;
      },
      [] (SynthVoice& v, int block)
      {
          if (block == 33)
              v.noteOn (61, 0.4f, 1, 5);
          if (block == 48)
              v.noteOff();
      } },
    { "glide under a key track route, global LFO and MSEG",
      [] (EngineParameters& p)
      {
          p.lfos[0].perVoice = false;
          p.msegs[1].perVoice = 0;
          auto& r = p.modRoutes[0];
          r.source = (int) ModSource::KeyTrack;
          r.destination = (int) kvane::ModDestination::Filter1Cutoff;
          r.amount = 0.5f;
          auto& g = p.modRoutes[1];
          g.source = (int) ModSource::Lfo1;
          g.destination = (int) kvane::ModDestination::Osc1WtPos;
          g.amount = 0.3f;
      },
      [] (SynthVoice& v, int block)
      {
          if (block == 10)
              v.legatoNoteOn (64, 0.7f, 1, 3, 0.02f, false, false);
          if (block == 30)
              v.legatoNoteOn (43, 0.7f, 1, 4, 0.01f, true, true);
          if (block == 50)
              v.noteOff();
      } },
    { "FM index from a global LFO that no route reads, a route from a global MSEG",
      [] (EngineParameters& p)
      {
          // The host's LFO 1 and MSEG 2 move (see the inputs below); LFO 1
          // reaches the index alone, past the routes.
          p.lfos[0].perVoice = false;
          p.msegs[1].perVoice = 0;
          auto& r = p.modRoutes[0];
          r.source = (int) ModSource::Mseg2;
          r.destination = (int) kvane::ModDestination::Filter1Cutoff;
          r.amount = 0.4f;
          auto& e = p.modRoutes[1];
          e.source = (int) ModSource::Env2;
          e.destination = (int) kvane::ModDestination::Osc1WtPos;
          e.amount = 0.3f;
          p.fmModSource = 1; // LFO 1
          p.fmModDepth = 0.6f;
          p.oscillatorEngines[0].engine = 4;
      },
      [] (SynthVoice& v, int block)
      {
          if (block == 40)
              v.noteOff();
      } },
    { "steady routes on the oscillators' state, a moving one on the cutoff, the motion held", steadyRoutesOnTheState,
      steadyControllers, true },
    { "steady routes alone, the motion held: the sums hold between the controllers' moves",
      [] (EngineParameters& p)
      {
          steadyRoutesOnTheState (p);
          p.modRoutes[6].enabled = false; // no LFO on the cutoff: only the wheel's via wakes LFO 1
      },
      steadyControllers, true },
    { "modulators read only through vias closed for whole calls", viaClosedRoutes, viaClosedControllers },
    { "plain routes from the voice's modulators alone, some waiting for the control updates",
      plainRoutesFromTheModulators, steadyControllers },
    { "global modulators read only through vias closed for whole calls",
      [] (EngineParameters& p)
      {
          // The host's LFO 1 and MSEG 2 move on every sample; the wheel and
          // the macro open their routes for some calls only.
          viaClosedRoutes (p);
          p.modRoutes[6].source = (int) ModSource::Lfo3; // LFO 1 only past the wheel
          p.lfos[0].perVoice = false;
          p.msegs[1].perVoice = 0;
          auto& r = p.modRoutes[7];
          r.source = (int) ModSource::Mseg2;
          r.via = (int) ModSource::Macro6;
          r.destination = (int) kvane::ModDestination::Osc4Pitch;
          r.amount = 0.35f;
          r.smoothingSeconds = 0.003f;
          auto& q = p.modRoutes[8];
          q.source = (int) ModSource::Lfo1;
          q.via = (int) ModSource::ModWheel;
          q.destination = (int) kvane::ModDestination::Osc2WtPos;
          q.amount = -0.45f;
      },
      viaClosedControllers },
};

TEST (VoiceModulation, ShortcutsMatchThePlainEvaluationBitForBit)
{
    ShortcutsRestored restore;
    // Single samples, odd lengths, longer than one pass of the voice, and
    // calls that keep their length for a while: the modulators' runs are cut
    // by a call's end, used up by it, or give way to single steps past it.
    const int lengths[] { 1, 13, 32, 45, 2, 64, 7, 40, 40, 40, 40, 3, 3, 3, 24 };
    constexpr int blocks = 70;

    // What one call leaves: the sound, the matrix's sums and the telemetry.
    struct Block
    {
        std::vector<float> left, right;
        kvane::ModDestinationValues modulation;
        kvane::SceneEvaluationState telemetry;
        bool active = false;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each voice renders its whole note with the shortcuts on or off
        // throughout, so the fast one carries its plan from call to call as
        // in the engine.
        const auto play = [&] (bool shortcuts)
        {
            SynthVoice::setModulationShortcuts (shortcuts);
            auto p = basePatch();
            c.patch (p);
            auto voice = kvane::test::makePlayingVoice (p);
            std::vector<Block> played;
            int done = 0;
            for (int b = 0; b < blocks; ++b)
            {
                c.events (*voice, b);
                if (b == 20)
                {
                    // A setting change between blocks: envelope times and an
                    // LFO rate, as the engine hands them in.
                    p.modEnvelopes[0].sustain = 0.55f;
                    p.lfos[0].rateHz = 5.5f;
                    voice->applySettings (p);
                }

                const int n = lengths[b % std::size (lengths)];
                std::vector<VoiceHostInputs> inputs ((size_t) n);
                for (int k = 0; k < n; ++k)
                {
                    const float t = (float) (done + k);
                    // Held: a step every 20 blocks.
                    const float motion = c.motionHolds ? (float) (b / 20) * 300.0f : t;
                    inputs[(size_t) k].motionX = 0.3f * std::sin (0.01f * motion);
                    inputs[(size_t) k].motionY = 0.2f * std::cos (0.013f * motion);
                    inputs[(size_t) k].global = { std::sin (0.002f * t), 0.5f, -0.25f, 0.0f, 0.1f, std::cos (0.003f * t) };
                }
                // The telemetry reads every source on some samples of some
                // blocks: the last one, or one within the block that unread
                // modulators then run on from.
                const int publishAt = b % 3 == 0 ? n - 1 : (b % 3 == 1 ? n / 2 : -1);

                Block out;
                out.left.resize ((size_t) n);
                out.right.resize ((size_t) n);
                voice->renderBlock (out.left.data(), out.right.data(), n, inputs.data(), publishAt, true);
                done += n;
                out.modulation = voice->getModulation();
                out.telemetry = voice->getTelemetry();
                out.active = voice->isActive();
                played.push_back (std::move (out));
            }
            EXPECT_GT (done, 1500);
            return played;
        };
        const auto plain = play (false);
        const auto fast = play (true);

        for (int b = 0; b < blocks; ++b)
        {
            const auto& x = plain[(std::size_t) b];
            const auto& y = fast[(std::size_t) b];
            // Bits, not values: a -0 for a +0 or a NaN is a difference the
            // shortcuts must not make.
            ASSERT_EQ (x.left.size(), y.left.size()) << "block " << b;
            ASSERT_EQ (std::memcmp (x.left.data(), y.left.data(), sizeof (float) * x.left.size()), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (x.right.data(), y.right.data(), sizeof (float) * x.right.size()), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (&x.modulation, &y.modulation, sizeof (kvane::ModDestinationValues)), 0) << "block " << b;
            ASSERT_EQ (std::memcmp (&x.telemetry.sourceValues, &y.telemetry.sourceValues, sizeof x.telemetry.sourceValues), 0)
                << "block " << b;
            ASSERT_EQ (std::memcmp (&x.telemetry.destinationValues, &y.telemetry.destinationValues,
                                    sizeof x.telemetry.destinationValues), 0)
                << "block " << b;
            for (std::size_t e = 0; e < 4; ++e)
            {
                ASSERT_EQ (std::memcmp (&x.telemetry.envelopes[e].level, &y.telemetry.envelopes[e].level, sizeof (float)), 0)
                    << "block " << b << " env " << e;
                ASSERT_EQ (x.telemetry.envelopes[e].stage, y.telemetry.envelopes[e].stage) << "block " << b << " env " << e;
                ASSERT_EQ (std::memcmp (&x.telemetry.envelopes[e].progress, &y.telemetry.envelopes[e].progress, sizeof (float)), 0)
                    << "block " << b << " env " << e;
            }
            ASSERT_EQ (x.active, y.active) << "block " << b;
        }
    }
}

// A note held for seconds with envelopes 2-4 looping every few milliseconds
// (through curved ramps and a hold), the LFOs and MSEGs running, and nothing
// routed from any of them or publishing the telemetry: their steps are only
// counted, and a call that leaves maxModulatorBacklog of them owed takes
// them. Between calls the voice owes fewer than that, so reading an envelope
// (which steps a copy through what is owed) or settling them for a note costs
// no more after a minute than after a block; and taken in those parts, the
// modulators stand bit for bit where stepping every sample puts them.
TEST (VoiceModulation, UnreadModulatorsOweFewStepsHoweverLongTheNote)
{
    ShortcutsRestored restore;
    auto p = basePatch();
    for (std::size_t e = 0; e < 3; ++e)
    {
        auto& env = p.modEnvelopes[e];
        env.attackSeconds = 0.0007f * (float) (e + 1);
        env.holdSeconds = e == 0 ? 0.0004f : 0.0f;
        env.decaySeconds = 0.0011f + 0.0006f * (float) e;
        env.sustain = 0.2f + 0.25f * (float) e;
        env.attackCurve = e == 1 ? -0.7f : 0.45f;
        env.decayCurve = e == 2 ? 0.0f : -0.3f;
        env.loop = true;
    }
    const struct
    {
        const char* name;
        std::vector<int> calls; // host samples per call, in turn
    } cases[] {
        { "the engine's blocks", { 256 } },
        { "long and short calls in turn", { 1000, 7, 333 } },
        { "calls longer than the bound on their own", { 2048 } },
    };
    constexpr int held = 72000; // 1.5 s at 48 kHz

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        auto plain = kvane::test::makePlayingVoice (p);
        auto fast = kvane::test::makePlayingVoice (p);
        std::vector<float> plainL (4096), plainR (4096), fastL (4096), fastR (4096);

        const auto render = [&] (int n, int publishAt)
        {
            SynthVoice::setModulationShortcuts (false);
            plain->renderBlock (plainL.data(), plainR.data(), n, nullptr, publishAt, true);
            SynthVoice::setModulationShortcuts (true);
            fast->renderBlock (fastL.data(), fastR.data(), n, nullptr, publishAt, true);
            ASSERT_EQ (std::memcmp (plainL.data(), fastL.data(), sizeof (float) * (size_t) n), 0);
            ASSERT_EQ (std::memcmp (plainR.data(), fastR.data(), sizeof (float) * (size_t) n), 0);
        };
        const auto sameEnvelopes = [&] (const char* when)
        {
            for (int e = 1; e < 4; ++e)
            {
                const auto a = plain->getEnvelope (e);
                const auto b = fast->getEnvelope (e);
                EXPECT_EQ (a.getLevel(), b.getLevel()) << when << ", env " << e;
                EXPECT_EQ (a.getStage(), b.getStage()) << when << ", env " << e;
                EXPECT_EQ (a.getStageProgress(), b.getStageProgress()) << when << ", env " << e;
            }
        };

        int done = 0, mostOwed = 0, call = 0, nextLook = 0;
        while (done < held)
        {
            const int n = std::min (k.calls[(std::size_t) call++ % k.calls.size()], held - done);
            render (n, -1);
            if (HasFatalFailure())
                return;
            done += n;
            mostOwed = std::max (mostOwed, fast->getModulatorBacklog());
            if (done >= nextLook)
            {
                sameEnvelopes ("held");
                nextLook += 12000;
            }
        }
        EXPECT_LT (mostOwed, SynthVoice::maxModulatorBacklog);
        EXPECT_EQ (plain->getModulatorBacklog(), 0);

        // A block that publishes reads every source: the LFOs and MSEGs too.
        render (64, 63);
        if (HasFatalFailure())
            return;
        const auto plainState = plain->getTelemetry();
        const auto fastState = fast->getTelemetry();
        EXPECT_EQ (std::memcmp (&plainState.sourceValues, &fastState.sourceValues, sizeof plainState.sourceValues), 0);

        // The release settles them first, then they run on unread.
        plain->noteOff();
        fast->noteOff();
        render (512, -1);
        sameEnvelopes ("released");
        EXPECT_TRUE (fast->isActive());
    }
}
} // namespace
