#pragma once

#include "engine/SynthEngine.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace kvane::test
{
// One note event of a scripted render: in which 128-sample block, and where in it.
struct ScriptedNote
{
    int block;
    int type; // EngineEventType
    int note;
    int offset;
};

// An engine at 48 kHz rendered for blocks of 128 samples, each block with
// the patch patchOf gives it and the script's notes; the velocity of a note
// is velocityBase + velocityStep x (note % 8). The output holds each block's
// left samples, then its right ones. The tests that compare two render paths
// render the same script both ways.
inline std::vector<float> renderScript (const std::function<EngineParameters (int)>& patchOf, int blocks,
                                        const std::vector<ScriptedNote>& script, float velocityBase, float velocityStep)
{
    auto engine = std::make_unique<SynthEngine>();
    engine->prepare (48000.0);
    engine->applyParameters (patchOf (0));

    std::vector<std::vector<EngineEvent>> events ((std::size_t) blocks);
    for (const auto& n : script)
    {
        EngineEvent e;
        e.type = n.type;
        e.note = n.note;
        e.velocity = velocityBase + velocityStep * (float) (n.note % 8);
        e.sampleOffset = n.offset;
        events[(std::size_t) n.block].push_back (e);
    }

    constexpr int block = 128;
    std::vector<float> out ((std::size_t) (2 * block * blocks));
    std::vector<float> left (block), right (block);
    for (int b = 0; b < blocks; ++b)
    {
        engine->applyParameters (patchOf (b));
        const auto& e = events[(std::size_t) b];
        engine->render (left.data(), right.data(), block, e.data(), (int) e.size());
        std::copy (left.begin(), left.end(), out.begin() + 2 * b * block);
        std::copy (right.begin(), right.end(), out.begin() + 2 * b * block + block);
    }
    return out;
}
} // namespace kvane::test
