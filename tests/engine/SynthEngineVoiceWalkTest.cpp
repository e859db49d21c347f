// The engine walks only the voices that may be active (a record kept across
// blocks) instead of all 64. Whatever starts, steals, moves or ends voices,
// every active voice must stay in that record: one that fell out would go
// unrendered, keep stale settings and escape the voice limit.

#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;
namespace T = kvane::EngineEventType;

EngineEvent event (std::int32_t type, int note, int offset, int channel = 1)
{
    EngineEvent e;
    e.type = type;
    e.note = note;
    e.channel = channel;
    e.velocity = 0.8f;
    e.sampleOffset = offset;
    return e;
}

int countActiveByScan (const SynthEngine& engine)
{
    int count = 0;
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        count += engine.getVoice (i).isActive() ? 1 : 0;
    return count;
}

// One block: settings changed before it (may be empty), then its events.
struct Block
{
    std::function<void (SynthEngine&, EngineParameters&)> before;
    std::vector<EngineEvent> events;
    int length = 256;
};

struct Scenario
{
    std::string name;
    std::vector<Block> blocks;
};

std::vector<Block> repeated (Block block, int times)
{
    return std::vector<Block> ((std::size_t) times, block);
}

std::vector<Scenario> scenarios()
{
    const auto setLimit = [] (int limit)
    {
        return [limit] (SynthEngine& e, EngineParameters& p)
        {
            p.voiceCount = limit;
            e.applyParameters (p);
        };
    };
    const auto setMode = [] (int mode)
    {
        return [mode] (SynthEngine& e, EngineParameters& p)
        {
            p.voiceMode = mode;
            e.applyParameters (p);
        };
    };

    std::vector<Scenario> list;

    // More notes than the limit: the last ones steal, in voices all over the block.
    {
        Scenario s { "steals", {} };
        s.blocks.push_back ({ setLimit (8), {} });
        std::vector<EngineEvent> notes;
        for (int n = 0; n < 12; ++n)
            notes.push_back (event (T::noteOn, 40 + n, n * 7));
        s.blocks.push_back ({ nullptr, notes });
        s.blocks.push_back ({ nullptr, { event (T::noteOff, 41, 3), event (T::noteOff, 47, 100) } });
        list.push_back (s);
    }

    // The limit lowered under releasing and held voices moves survivors from
    // high voices to low ones; then the limit goes up and notes start again.
    {
        Scenario s { "limitMovesSurvivors", {} };
        std::vector<EngineEvent> notes;
        for (int n = 0; n < 40; ++n)
            notes.push_back (event (T::noteOn, 30 + n, n));
        s.blocks.push_back ({ nullptr, notes });
        std::vector<EngineEvent> releases;
        for (int n = 0; n < 40; n += 3)
            releases.push_back (event (T::noteOff, 30 + n, n));
        s.blocks.push_back ({ nullptr, releases });
        for (const int limit : { 20, 5, 64, 1 })
        {
            s.blocks.push_back ({ setLimit (limit), {} });
            s.blocks.push_back ({ nullptr, { event (T::noteOn, 90, 10), event (T::noteOn, 91, 11) } });
        }
        list.push_back (s);
    }

    // The low voices end on their own and blocks pass, then a lowered limit
    // moves the high voices down into them.
    {
        Scenario s { "limitMovesIntoEndedVoices", {} };
        std::vector<EngineEvent> notes, releases;
        for (int n = 0; n < 10; ++n)
            notes.push_back (event (T::noteOn, 50 + n, n));
        for (int n = 0; n < 5; ++n)
            releases.push_back (event (T::noteOff, 50 + n, 0));
        s.blocks.push_back ({ [] (SynthEngine& e, EngineParameters& p)
                              {
                                  p.ampReleaseSeconds = 0.001f;
                                  e.applyParameters (p);
                              },
                              notes });
        s.blocks.push_back ({ nullptr, releases });
        for (auto& b : repeated ({ nullptr, {} }, 3))
            s.blocks.push_back (b);
        s.blocks.push_back ({ setLimit (5), {} });
        for (auto& b : repeated ({ nullptr, {} }, 2))
            s.blocks.push_back (b);
        list.push_back (s);
    }

    // Voices that end on their own (short release), and new ones started in the same blocks.
    {
        Scenario s { "endOnTheirOwn", {} };
        s.blocks.push_back ({ [] (SynthEngine& e, EngineParameters& p)
                              {
                                  p.ampReleaseSeconds = 0.001f;
                                  e.applyParameters (p);
                              },
                              { event (T::noteOn, 60, 0), event (T::noteOn, 64, 1), event (T::noteOn, 67, 2) } });
        s.blocks.push_back ({ nullptr, { event (T::noteOff, 60, 0), event (T::noteOff, 64, 0) } });
        for (auto& b : repeated ({ nullptr, {} }, 4))
            s.blocks.push_back (b);
        s.blocks.push_back ({ nullptr, { event (T::noteOn, 61, 5), event (T::allNotesOff, 0, 9, 0), event (T::noteOn, 62, 30) } });
        list.push_back (s);
    }

    // Mono and legato play in voice 0; a return to poly silences everything and starts afresh.
    for (const int mode : { 1, 2 })
    {
        Scenario s { mode == 1 ? "mono" : "legato", {} };
        s.blocks.push_back ({ setMode (mode), { event (T::noteOn, 60, 0), event (T::noteOn, 62, 20) } });
        s.blocks.push_back ({ nullptr, { event (T::noteOff, 62, 3), event (T::noteOff, 60, 9), event (T::noteOn, 70, 50) } });
        s.blocks.push_back ({ setMode (0), { event (T::noteOn, 50, 4), event (T::noteOn, 52, 5) } });
        list.push_back (s);
    }

    // A reset, then notes in the same engine.
    {
        Scenario s { "reset", {} };
        s.blocks.push_back ({ nullptr, { event (T::noteOn, 60, 0), event (T::noteOn, 63, 0) } });
        s.blocks.push_back ({ [] (SynthEngine& e, EngineParameters&) { e.reset(); }, { event (T::noteOn, 65, 7) } });
        list.push_back (s);
    }
    return list;
}

TEST (SynthEngineVoiceWalk, EveryActiveVoiceIsCountedKeptUnderTheLimitAndHeard)
{
    for (const auto& scenario : scenarios())
    {
        SCOPED_TRACE (scenario.name);
        auto engine = std::make_unique<SynthEngine>();
        auto snapshot = std::make_unique<EngineParameters>();
        engine->prepare (48000.0);
        engine->applyParameters (*snapshot);

        std::vector<float> left, right;
        for (std::size_t b = 0; b < scenario.blocks.size(); ++b)
        {
            const auto& block = scenario.blocks[b];
            if (block.before)
                block.before (*engine, *snapshot);
            ASSERT_EQ (engine->getActiveVoiceCount(), countActiveByScan (*engine)) << "before block " << b;

            left.assign ((std::size_t) block.length, 0.0f);
            right.assign ((std::size_t) block.length, 0.0f);
            engine->render (left.data(), right.data(), block.length, block.events.data(), (int) block.events.size());
            const int active = countActiveByScan (*engine);
            ASSERT_EQ (engine->getActiveVoiceCount(), active) << "after block " << b;
            EXPECT_LE (active, engine->getParameters().voiceCount) << "after block " << b;

            // A voice that plays through a whole block is heard in it.
            if (active > 0 && block.events.empty())
            {
                float loudest = 0.0f;
                for (const float v : left)
                    loudest = std::max (loudest, std::abs (v));
                EXPECT_GT (loudest, 0.0f) << "after block " << b;
            }
        }
    }
}
} // namespace
