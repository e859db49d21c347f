// The processor hands the engine the same record block after block while no
// parameter moves, telling it so; the engine then keeps what it derived from
// the record last time instead of applying it whole again. These tests play
// busy patches both ways and require the same output to the bit, and check
// that an idle engine keeps ringing effects ringing.

#include "engine/SynthEngine.h"

#include "effects/FxKinds.h"
#include "engine/modulation/ModulationTargets.h"
#include "engine/modulation/VectorMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;

constexpr int blockSize = 128;

EngineEvent note (int type, int key, int offset)
{
    EngineEvent e;
    e.type = type;
    e.note = key;
    e.channel = 1;
    e.velocity = 0.8f;
    e.sampleOffset = offset;
    return e;
}

struct Player
{
    explicit Player (const EngineParameters& p) : record (std::make_unique<EngineParameters> (p))
    {
        engine->prepare (48000.0);
        engine->setTempo (128.0);
    }

    // One block; the record goes whole, or as "unchanged" when told.
    void block (bool whole, const std::vector<EngineEvent>& events)
    {
        if (whole)
            engine->applyParameters (*record);
        else
            engine->applyParameters (*record, false);
        engine->setTempo (128.0);
        left.assign (blockSize, 0.0f);
        right.assign (blockSize, 0.0f);
        engine->render (left.data(), right.data(), blockSize, events.data(), (int) events.size());
        out.insert (out.end(), left.begin(), left.end());
        out.insert (out.end(), right.begin(), right.end());
    }

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<EngineParameters> record;
    std::vector<float> left, right, out;
};

// Plays a chord, releases it and idles on, the record changing once midway.
// One player applies the record whole every block, the other only when it
// changed. Returns whether both played the same bits, and the output.
bool keptRecordPlaysAlike (const std::function<void (EngineParameters&)>& patch, std::vector<float>& played)
{
    auto p = std::make_unique<EngineParameters>();
    patch (*p);
    Player whole (*p), kept (*p);

    constexpr int numBlocks = 120;
    for (int b = 0; b < numBlocks; ++b)
    {
        std::vector<EngineEvent> events;
        if (b == 1)
            for (const int key : { 48, 55, 60, 64 })
                events.push_back (note (kvane::EngineEventType::noteOn, key, 17));
        if (b == 30)
            for (const int key : { 48, 55, 60, 64 })
                events.push_back (note (kvane::EngineEventType::noteOff, key, 90));
        if (b == 70)
            events.push_back (note (kvane::EngineEventType::noteOn, 72, 5));
        if (b == 80)
            events.push_back (note (kvane::EngineEventType::noteOff, 72, 0));

        const bool changed = b == 0 || b == 50;
        if (b == 50)
            for (auto* player : { &whole, &kept })
                player->record->filter1CutoffHz *= 0.5f;

        whole.block (true, events);
        kept.block (changed, events);
    }

    played = whole.out;
    return whole.out.size() == kept.out.size()
           && std::memcmp (whole.out.data(), kept.out.data(), whole.out.size() * sizeof (float)) == 0;
}

float peakOf (const std::vector<float>& v, std::size_t from)
{
    float peak = 0.0f;
    for (std::size_t i = from; i < v.size(); ++i)
        peak = std::max (peak, std::abs (v[i]));
    return peak;
}

void slotKinds (EngineParameters& p, int firstKind)
{
    p.fxRackMode = true;
    for (int s = 0; s < kvane::numFxSlots; ++s)
    {
        auto& slot = p.fxSlots[(std::size_t) s];
        slot.kind = 1 + (firstKind - 1 + s) % (kvane::numFxKinds - 1);
        slot.mix = 0.5f;
        p.fxSlotOrder[(std::size_t) s] = s;
    }
}

void globalModulators (EngineParameters& p)
{
    for (auto& lfo : p.lfos)
    {
        lfo.perVoice = false;
        lfo.rateHz = 3.0f;
    }
    p.lfos[1].shape = 5; // sample and hold
    p.lfos[2].slewSeconds = 0.05f;
    p.msegs[0].perVoice = 0;
    auto& route = p.modRoutes[0];
    route.enabled = true;
    route.source = static_cast<int> (kvane::ModSource::Lfo1);
    route.fxTarget = static_cast<int> (kvane::FxModDestination::FirstSlotLevel) + 2;
    route.amount = 0.5f;
}

struct Patch
{
    const char* name;
    std::function<void (EngineParameters&)> apply;
};

const Patch patches[] {
    { "default", [] (EngineParameters&) {} },
    { "legacy chain, all on",
      [] (EngineParameters& p)
      {
          p.legacyDistortion.enabled = p.legacyChorus.enabled = p.legacyPhaser.enabled = true;
          p.legacyDelay.enabled = p.legacyReverb.enabled = true;
      } },
    { "slot rack, kinds 1-16", [] (EngineParameters& p) { slotKinds (p, 1); } },
    { "slot rack, kinds 14-29 in parallel",
      [] (EngineParameters& p)
      {
          slotKinds (p, 14);
          p.fxRoutingMode = 1;
          for (int s = 0; s < kvane::numFxSlots; ++s)
              p.fxSlotBranches[(std::size_t) s] = s % 3;
      } },
    { "send and return, level match",
      [] (EngineParameters& p)
      {
          slotKinds (p, 9);
          p.fxRoutingMode = 2;
          p.fxLevelMatch = true;
          for (int s = 0; s < kvane::numFxSlots; ++s)
              p.fxSlotBranches[(std::size_t) s] = s % 2;
      } },
    { "global modulators into the rack",
      [] (EngineParameters& p)
      {
          slotKinds (p, 1);
          globalModulators (p);
      } },
    { "arpeggiator and sequencer",
      [] (EngineParameters& p)
      {
          p.arpEnabled = true;
          p.arpOctaves = 2;
          p.legacyDelay.enabled = true;
      } },
    { "sequencer, mono", [] (EngineParameters& p) { p.seqEnabled = true; p.voiceMode = 1; } },
    { "vector motion through the TONE scene",
      [] (EngineParameters& p)
      {
          p.vectorMotionEnabled = true;
          p.vectorMotionRateHz = 5.0f;
          p.vectorMotionDepthX = p.vectorMotionDepthY = 1.0f;
          p.sceneBank = 1;
          p.sceneDepth = 0.9f;
          for (std::size_t k = 0; k < 4; ++k)
              p.sceneTonePoints[k] = { 0.3f * (float) k, 300.0f * (float) ((k + 1) * (k + 1)), 0.0f, 0.0f };
      } },
    { "finish stage", [] (EngineParameters& p) { p.finishEnabled = true; p.finishAir = 3.0f; p.finishWidth = 1.5f; } },
};

TEST (SynthEngineKeptRecord, PlaysEveryPatchExactlyLikeTheWholeRecord)
{
    for (const auto& patch : patches)
    {
        std::vector<float> played;
        EXPECT_TRUE (keptRecordPlaysAlike (patch.apply, played)) << patch.name;
        EXPECT_GT (peakOf (played, 0), 0.01f) << patch.name << ": the patch should be heard";
    }
}

TEST (SynthEngineKeptRecord, EffectsRingOnAfterTheVoicesHaveGone)
{
    // An idle engine skips a rack at rest, never one whose delay still rings.
    auto p = std::make_unique<EngineParameters>();
    p->legacyDelay.enabled = true;
    p->ampReleaseSeconds = 0.01f;
    Player player (*p);
    player.block (true, { note (kvane::EngineEventType::noteOn, 60, 0) });
    for (int b = 0; b < 8; ++b)
        player.block (false, {});
    player.block (false, { note (kvane::EngineEventType::noteOff, 60, 0) });
    for (int b = 0; b < 40; ++b)
        player.block (false, {});
    ASSERT_EQ (player.engine->getActiveVoiceCount(), 0);

    const auto idleFrom = player.out.size();
    for (int b = 0; b < 100; ++b)
        player.block (false, {});
    EXPECT_GT (peakOf (player.out, idleFrom), 1.0e-4f) << "the echoes go on without voices";
}

TEST (SynthEngineKeptRecord, AnIdleBlockMovesTheModulatorsAsTheSampleLoopWould)
{
    // The editor's displays keep the engine in its sample loop; without them
    // an idle block only moves the modulators on. Both must play alike.
    auto p = std::make_unique<EngineParameters>();
    for (auto& lfo : p->lfos)
    {
        lfo.perVoice = false;
        lfo.rateHz = 2.7f;
        lfo.retriggerMode = 0; // free running: a note leaves the phase alone
    }
    p->ampReleaseSeconds = 0.01f;
    p->lfos[1].shape = 5;              // sample and hold
    p->lfos[3].tempoSync = true;
    p->msegs[0].perVoice = 0;
    p->modRoutes[0].enabled = false;
    Player looped (*p), idle (*p);
    looped.engine->setUiSnapshotEnabled (true);

    for (int b = 0; b < 150; ++b)
    {
        std::vector<EngineEvent> events;
        if (b == 60)
            events.push_back (note (kvane::EngineEventType::noteOn, 57, 33));
        if (b == 80)
            events.push_back (note (kvane::EngineEventType::noteOff, 57, 2));
        looped.block (b == 0, events);
        idle.block (b == 0, events);
    }

    ASSERT_EQ (looped.out.size(), idle.out.size());
    EXPECT_EQ (std::memcmp (looped.out.data(), idle.out.data(), looped.out.size() * sizeof (float)), 0);
    EXPECT_GT (peakOf (idle.out, 0), 0.01f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (looped.engine->getGlobalLfo (i).getPhase(), idle.engine->getGlobalLfo (i).getPhase()) << i;
    EXPECT_EQ (looped.engine->getGlobalMseg (0).getPosition(), idle.engine->getGlobalMseg (0).getPosition());
    EXPECT_EQ (looped.engine->getVectorMotionOutput().phase, idle.engine->getVectorMotionOutput().phase);
}

TEST (SynthEngineKeptRecord, MutedVectorMotionMovesItsPhaseAsTicksWould)
{
    for (const int shape : { 0, 1, 2 })
    {
        kvane::VectorMotionSettings s;
        s.vectorMotionShape = shape;
        s.vectorMotionRateHz = 7.3f;
        s.vectorMotionPhase = 0.4f;
        s.vectorMotionDirection = shape == 1 ? 1 : 0;
        kvane::VectorMotion ticked, advanced, jumped;
        for (auto* m : { &ticked, &advanced, &jumped })
        {
            m->prepare (48000.0);
            m->setSettings (s);
            m->setTempo (97.0);
        }
        ASSERT_TRUE (advanced.isMuted());

        kvane::VectorMotion::Output last;
        for (int i = 0; i < 20000; ++i)
        {
            last = ticked.tick();
            advanced.advanceMuted();
        }
        // The same samples in runs of many lengths, across many wraps.
        const int runs[] { 128, 1, 0, 7000, 3, 6612, 6256 };
        for (const int n : runs)
            jumped.advanceMutedBy (n);
        EXPECT_EQ (jumped.getCyclePosition(), ticked.getCyclePosition()) << shape;
        const auto settled = advanced.settleMuted();
        EXPECT_EQ (advanced.getCyclePosition(), ticked.getCyclePosition()) << shape;
        EXPECT_EQ (settled.phase, last.phase) << shape;
        EXPECT_EQ (settled.x, 0.0f);
        EXPECT_EQ (settled.y, 0.0f);
    }
}

TEST (SynthEngineKeptRecord, MutedVectorMotionRestartsAtTheNoteThatRetriggersIt)
{
    // A muted motion in retrigger mode restarts its cycle at a note within a
    // block: one engine plays 128-sample blocks, the other the same samples
    // one by one; the phase after every block is the same to the bit.
    for (const int direction : { 0, 1 })
    {
        auto p = std::make_unique<EngineParameters>();
        p->vectorMotionEnabled = false;
        p->vectorMotionShape = 0;
        p->vectorMotionRetrigger = 1;
        p->vectorMotionRateHz = 13.7f;
        p->vectorMotionDirection = direction;
        Player blocks (*p), samples (*p);
        for (int b = 0; b < 12; ++b)
        {
            std::vector<EngineEvent> events;
            if (b % 3 == 1)
                events.push_back (note (kvane::EngineEventType::noteOn, 48 + b, 37 + b));
            if (b % 3 == 2)
                events.push_back (note (kvane::EngineEventType::noteOff, 48 + b - 1, 90));
            blocks.block (b == 0, events);

            samples.engine->applyParameters (*samples.record);
            for (int j = 0; j < blockSize; ++j)
            {
                std::vector<EngineEvent> now;
                for (auto e : events)
                    if (e.sampleOffset == j)
                    {
                        e.sampleOffset = 0;
                        now.push_back (e);
                    }
                float l = 0.0f, r = 0.0f;
                samples.engine->render (&l, &r, 1, now.data(), (int) now.size());
            }
            ASSERT_TRUE (blocks.engine->getVectorMotionOutput().phase == samples.engine->getVectorMotionOutput().phase)
                << "direction " << direction << ", block " << b;
        }
    }
}

TEST (SynthEngineKeptRecord, PlayingVoicesTakeRouteEditsAndKeepThemWhileTheRecordIsKept)
{
    // A chord held throughout while the record's voice routes change twice:
    // a route appears, then its amount and a second route change. Between
    // the changes the record is kept; a note started after each change joins.
    // Applying the record whole every block must play the same bits, and the
    // routes must be heard (against a player whose routes never change).
    auto p = std::make_unique<EngineParameters>();
    p->lfos[0].rateHz = 6.0f;
    Player whole (*p), kept (*p), unchanged (*p);
    for (int b = 0; b < 90; ++b)
    {
        std::vector<EngineEvent> events;
        if (b == 1)
            for (const int key : { 48, 55, 60 })
                events.push_back (note (kvane::EngineEventType::noteOn, key, 17));
        if (b == 25 || b == 55)
            events.push_back (note (kvane::EngineEventType::noteOn, 67 + b / 25, 40));

        const bool changed = b == 0 || b == 20 || b == 50;
        for (auto* player : { &whole, &kept })
        {
            auto& routes = player->record->modRoutes;
            if (b == 20)
            {
                routes[3].source = static_cast<int> (kvane::ModSource::Lfo1);
                routes[3].destination = static_cast<int> (kvane::ModDestination::Filter1Cutoff);
                routes[3].amount = 0.6f;
            }
            if (b == 50)
            {
                routes[3].amount = -0.4f;
                routes[40].source = static_cast<int> (kvane::ModSource::Env2);
                routes[40].destination = static_cast<int> (kvane::ModDestination::Osc1WtPos);
                routes[40].amount = 0.5f;
            }
        }
        whole.block (true, events);
        kept.block (changed, events);
        unchanged.block (b == 0, events);

        // Every playing voice, the chord's included, runs the route.
        if (b > 20)
            for (int v = 0; v < 16; ++v)
                if (kept.engine->getVoice (v).isActive())
                    ASSERT_NE (kept.engine->getVoice (v).getModulation()[kvane::ModDestinationValues::filter1Cutoff], 0.0f)
                        << "voice " << v << ", block " << b;
    }
    ASSERT_EQ (whole.out.size(), kept.out.size());
    EXPECT_EQ (std::memcmp (whole.out.data(), kept.out.data(), whole.out.size() * sizeof (float)), 0);
    EXPECT_NE (std::memcmp (whole.out.data(), unchanged.out.data(), whole.out.size() * sizeof (float)), 0);
    EXPECT_GT (peakOf (kept.out, kept.out.size() / 2), 0.01f);
}
} // namespace
