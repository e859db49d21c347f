// While nothing outside the render moves a voice, each render call carries on
// the last one's set-up (the oscillators' state, the settled control update,
// the pitch and filters) and the steps its unread modulators owe. Each row
// moves one input between two small blocks and requires the engine to play
// exactly as one that sets every call up afresh and settles every call's
// steps, and the move to be heard. Later, routes start reading the
// modulators and the notes end, so steps taken under the wrong settings or
// in the wrong order show too.

#include "engine/SynthEngine.h"

#include "engine/modulation/ModulationTargets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;
using kvane::SynthVoice;
namespace EventType = kvane::EngineEventType;

// Small blocks, not all of them whole control intervals, so a block may
// start between two control updates.
constexpr int blockSizes[] { 16, 11, 16, 5 };
constexpr int numBlocks = 240;
constexpr int moveBlock = 80; // the row's move, once the note's smoothers have landed
constexpr int routeBlock = 140; // routes start reading the modulators
constexpr int releaseBlock = 190;

EngineEvent event (int type, int key, float value, int offset)
{
    EngineEvent e;
    e.type = type;
    e.note = key;
    e.channel = 1;
    e.velocity = 0.8f;
    e.value = value;
    e.sampleOffset = offset;
    return e;
}

// Three voices (a fourth note takes one over), unison, per-voice LFOs (one free-running, one tempo-synced, one restarted
// by the transport), ENV 2 and MSEG 1: none of them read until routeBlock.
void basePatch (EngineParameters& p)
{
    p.voiceCount = 3;
    p.unisonVoices = 3;
    p.unisonDetuneCents = 12.0f;
    p.osc2Gain = 0.4f;
    p.lfos[0].rateHz = 3.0f;
    p.lfos[0].retriggerMode = 0;
    p.lfos[1].tempoSync = true;
    p.lfos[1].syncBeats = 0.5f;
    p.lfos[1].retriggerMode = 0;
    p.lfos[2].rateHz = 5.0f;
    p.lfos[2].shape = 1; // triangle
    p.lfos[2].retriggerMode = 2;
    p.modEnvelopes[0].attackSeconds = 0.02f;
    p.modEnvelopes[0].decaySeconds = 0.05f;
    p.modEnvelopes[0].sustain = 0.6f;
    p.msegs[0].durationSeconds = 0.3f;
    p.msegs[0].mode = 1;
}

void route (EngineParameters& p, int slot, kvane::ModSource source, kvane::ModDestination destination, float amount)
{
    auto& r = p.modRoutes[(std::size_t) slot];
    r = {};
    r.enabled = true;
    r.source = static_cast<int> (source);
    r.destination = static_cast<int> (destination);
    r.amount = amount;
}

void readModulators (EngineParameters& p)
{
    route (p, 4, kvane::ModSource::Lfo1, kvane::ModDestination::Osc1Pitch, 0.3f);
    route (p, 5, kvane::ModSource::Lfo2, kvane::ModDestination::Osc2Pitch, 0.2f);
    route (p, 6, kvane::ModSource::Lfo3, kvane::ModDestination::Osc2Pitch, 0.3f);
    route (p, 7, kvane::ModSource::Env2, kvane::ModDestination::Osc1Pitch, 0.5f);
    route (p, 8, kvane::ModSource::Mseg1, kvane::ModDestination::Osc2WtPos, 0.4f);
}

// One engine and the record it is handed, as the processor keeps them.
struct Player
{
    Player (bool carry, const std::function<void (EngineParameters&)>& patch) : keepSetUp (carry)
    {
        basePatch (*record);
        if (patch)
            patch (*record);
        engine->prepare (48000.0);
        engine->setTempo (120.0);
    }

    // Applies the record (compared when changed) and renders one block.
    void block (bool changed, const std::vector<EngineEvent>& events)
    {
        const int blockSize = blockSizes[blocks++ % std::size (blockSizes)];
        SynthVoice::setKeepSetUpBetweenCalls (keepSetUp);
        engine->applyParameters (*record, changed);
        std::vector<float> left ((std::size_t) blockSize), right ((std::size_t) blockSize);
        engine->render (left.data(), right.data(), blockSize, events.data(), (int) events.size());
        out.insert (out.end(), left.begin(), left.end());
        out.insert (out.end(), right.begin(), right.end());
        SynthVoice::setKeepSetUpBetweenCalls (true);
    }

    bool keepSetUp;
    int blocks = 0;
    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<EngineParameters> record = std::make_unique<EngineParameters>();
    std::vector<float> out;
};

// What a row does before the block at moveBlock: the record it changes
// (true when it did) and the events it adds to that block.
using Move = std::function<bool (Player&, std::vector<EngineEvent>&)>;

std::vector<float> play (bool carry, const Move& move, const std::function<void (EngineParameters&)>& patch)
{
    Player player (carry, patch);
    for (int b = 0; b < numBlocks; ++b)
    {
        std::vector<EngineEvent> events;
        bool changed = b == 0;
        if (b == 0)
            for (int key : { 48, 55, 63 })
                events.push_back (event (EventType::noteOn, key, 0.0f, 0));
        if (b == moveBlock && move)
            changed = move (player, events);
        if (b == routeBlock)
        {
            readModulators (*player.record);
            changed = true;
        }
        if (b == releaseBlock)
            for (int key : { 48, 55, 63 })
                events.push_back (event (EventType::noteOff, key, 0.0f, 3));
        player.block (changed, events);
    }
    return player.out;
}

template <typename Edit>
Move setting (Edit edit)
{
    return [edit] (Player& player, std::vector<EngineEvent>&)
    {
        edit (*player.record);
        return true;
    };
}

Move events (std::vector<EngineEvent> added)
{
    return [added] (Player&, std::vector<EngineEvent>& events)
    {
        events.insert (events.end(), added.begin(), added.end());
        return false;
    };
}

TEST (SynthEngineCarriedSetUp, EveryMoveBetweenBlocksPlaysAsSettingUpEveryCall)
{
    struct Row
    {
        const char* name;
        Move move;
        std::function<void (EngineParameters&)> patch = {}; // on top of basePatch
    };
    const auto legato = [] (EngineParameters& p)
    {
        p.voiceMode = 2;
        p.glideSeconds = 0.03f;
    };
    const Row rows[] {
        { "wavetable position", setting ([] (EngineParameters& p) { p.osc1WavetablePosition = 0.8f; }) },
        { "filter model", setting ([] (EngineParameters& p) { p.filter1Model = 1; }) },
        { "filter cutoff", setting ([] (EngineParameters& p) { p.filter1CutoffHz = 700.0f; }) },
        { "unison detune", setting ([] (EngineParameters& p) { p.unisonDetuneCents = 40.0f; }) },
        { "coarse tune", setting ([] (EngineParameters& p) { p.osc2CoarseSemitones = 7; }) },
        { "vector position", setting ([] (EngineParameters& p) { p.vectorAmount = 0.7f; p.vectorX = 0.9f; }) },
        { "nebula amount", setting ([] (EngineParameters& p) { p.nebulaAmount = 0.6f; }) },
        { "drift", setting ([] (EngineParameters& p) { p.soundDnaMotion = 0.8f; }) },
        { "amplitude release", setting ([] (EngineParameters& p) { p.ampReleaseSeconds = 0.9f; }) },
        { "velocity amount", setting ([] (EngineParameters& p) { p.velocityAmount = 0.1f; }) },
        { "ENV 2 decay", setting ([] (EngineParameters& p) { p.modEnvelopes[0].decaySeconds = 0.4f; }) },
        { "LFO 1 rate", setting ([] (EngineParameters& p) { p.lfos[0].rateHz = 11.0f; }) },
        { "MSEG 1 length", setting ([] (EngineParameters& p) { p.msegs[0].durationSeconds = 0.05f; }) },
        { "a route reading LFO 1",
          setting ([] (EngineParameters& p)
                   { route (p, 0, kvane::ModSource::Lfo1, kvane::ModDestination::Filter1Cutoff, 0.6f); }) },
        { "quality", setting ([] (EngineParameters& p) { p.qualityMode = 2; }) },
        { "a note taking a voice over", events ({ event (EventType::noteOn, 70, 0.0f, 5) }) },
        { "a note off", events ({ event (EventType::noteOff, 55, 0.0f, 5) }) },
        { "the same note again", events ({ event (EventType::noteOn, 48, 0.0f, 9) }) },
        { "a legato note gliding", events ({ event (EventType::noteOn, 70, 0.0f, 5) }), legato },
        { "a legato note released", events ({ event (EventType::noteOff, 63, 0.0f, 5) }), legato },
        { "pitch bend", events ({ event (EventType::pitchBend, 0, 0.4f, 2) }) },
        { "tempo",
          [] (Player& player, std::vector<EngineEvent>&)
          {
              player.engine->setTempo (90.0);
              return false;
          } },
        { "transport start",
          [] (Player& player, std::vector<EngineEvent>&)
          {
              player.engine->setTransport (120.0, 0.0, true);
              return false;
          } },
    };

    for (const auto& row : rows)
    {
        const auto unmoved = play (true, {}, row.patch);
        const auto afresh = play (false, row.move, row.patch);
        const auto carried = play (true, row.move, row.patch);
        ASSERT_EQ (afresh.size(), carried.size());
        std::size_t firstDifference = afresh.size();
        for (std::size_t i = 0; i < afresh.size() && firstDifference == afresh.size(); ++i)
            if (std::memcmp (&afresh[i], &carried[i], sizeof (float)) != 0)
                firstDifference = i;
        EXPECT_EQ (firstDifference, afresh.size()) << row.name << ": first differs at " << firstDifference;
        EXPECT_NE (std::memcmp (carried.data(), unmoved.data(), sizeof (float) * carried.size()), 0)
            << row.name << " is not heard";
    }
}

// The read-outs show the steps the unread modulators owe as taken: the
// envelopes of a voice that carries them read as those of one that settles
// every call.
TEST (SynthEngineCarriedSetUp, ReadOutsShowOwedStepsTaken)
{
    Player afresh (false, {}), carried (true, {});
    for (int b = 0; b < 50; ++b)
    {
        std::vector<EngineEvent> events;
        if (b == 0)
            events.push_back (event (EventType::noteOn, 60, 0.0f, 0));
        afresh.block (b == 0, events);
        carried.block (b == 0, events);
    }
    const auto& a = afresh.engine->getVoice (0);
    const auto& c = carried.engine->getVoice (0);
    const auto aState = a.getTelemetry(), cState = c.getTelemetry();
    for (int e = 1; e < 4; ++e)
    {
        EXPECT_EQ (a.getEnvelope (e).getLevel(), c.getEnvelope (e).getLevel()) << e;
        EXPECT_EQ (a.getEnvelope (e).getStage(), c.getEnvelope (e).getStage()) << e;
        EXPECT_EQ (aState.envelopes[(std::size_t) e].level, cState.envelopes[(std::size_t) e].level) << e;
        EXPECT_EQ (aState.envelopes[(std::size_t) e].progress, cState.envelopes[(std::size_t) e].progress) << e;
    }
    EXPECT_GT (c.getEnvelope (1).getLevel(), 0.0f); // ENV 2 is on its way
}
// What the voices are handed at a block start besides the settings (the
// controllers, macros and bend of their channel) they hold until an event or
// a record moves it; then the next block hands it again. Each row moves it
// one way and reads what a playing voice holds a block later.
TEST (SynthEngineCarriedSetUp, VoicesTakeTheChannelStateInTheBlockAfterItMoved)
{
    struct Row
    {
        const char* name;
        Move move;
        std::function<float (const SynthVoice&)> read;
        float expected;
    };
    const Row rows[] {
        { "a macro moved by MIDI returns to the record's value", events ({ event (EventType::macro, 2, 0.9f, 3) }),
          [] (const SynthVoice& v) { return v.getMacro (2); }, 0.25f },
        { "a macro moved in the record", setting ([] (EngineParameters& p) { p.macroValues[2] = 0.6f; }),
          [] (const SynthVoice& v) { return v.getMacro (2); }, 0.6f },
        { "the bend range with a bend held", setting ([] (EngineParameters& p) { p.pitchBendRange = 12.0f; }),
          [] (const SynthVoice& v) { return v.getPitchBend(); }, 6.0f },
        { "the controller the voices read", setting ([] (EngineParameters& p) { p.modMidiCcNumber = 20; }),
          [] (const SynthVoice& v) { return v.getMidiCc(); }, 0.75f },
    };
    for (const auto& row : rows)
    {
        Player player (true,
                       [] (EngineParameters& p)
                       {
                           p.macroValues[2] = 0.25f;
                           p.pitchBendRange = 2.0f;
                           p.modMidiCcNumber = 1;
                       });
        for (int b = 0; b < 8; ++b)
        {
            std::vector<EngineEvent> events;
            bool changed = b == 0;
            if (b == 0)
            {
                events.push_back (event (EventType::noteOn, 60, 0.0f, 0));
                events.push_back (event (EventType::pitchBend, 0, 0.5f, 1));
                auto cc = event (EventType::controller, 0, 0.75f, 1);
                cc.controller = 20;
                events.push_back (cc);
            }
            if (b == 5)
                changed = row.move (player, events);
            player.block (changed, events);
        }
        ASSERT_TRUE (player.engine->getVoice (0).isActive()) << row.name;
        EXPECT_EQ (row.read (player.engine->getVoice (0)), row.expected) << row.name;
    }
}
} // namespace
