#include "engine/SynthEngine.h"

#include "effects/FxKinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;

EngineEvent note (std::int32_t type, int note, int at)
{
    EngineEvent e;
    e.type = type;
    e.note = note;
    e.channel = 1;
    e.velocity = 0.8f;
    e.sampleOffset = at; // absolute here; made block-relative when rendered
    return e;
}

// Something done between blocks at a sample both renders reach at a block edge.
struct Step
{
    int at;
    std::function<void (SynthEngine&, EngineParameters&)> apply;
};

struct Rendered
{
    std::vector<float> left, right;
    std::array<float, 128> scope {};
};

// The song rendered in blocks of the given length. The stages after the
// voices run over whole stretches when nothing modulates the rack; a block of
// one sample makes every stretch one sample long, the order of the sample loop.
Rendered renderSong (int blockLength, int length, const std::vector<EngineEvent>& events, const std::vector<Step>& steps)
{
    auto engine = std::make_unique<SynthEngine>();
    auto snapshot = std::make_unique<EngineParameters>();
    engine->prepare (48000.0);
    engine->prepareFxSlotKinds ({ (int) kvane::FxKind::Reverb, 1 });
    engine->applyParameters (*snapshot);

    Rendered out;
    out.left.resize ((std::size_t) length);
    out.right.resize ((std::size_t) length);
    for (int start = 0; start < length; start += blockLength)
    {
        for (const auto& step : steps)
            if (step.at == start)
                step.apply (*engine, *snapshot);
        std::vector<EngineEvent> blockEvents;
        for (auto e : events)
            if (e.sampleOffset >= start && e.sampleOffset < start + blockLength)
            {
                e.sampleOffset -= start;
                blockEvents.push_back (e);
            }
        engine->render (out.left.data() + start, out.right.data() + start, blockLength, blockEvents.data(),
                        (int) blockEvents.size());
    }
    out.scope = engine->readUiSnapshot().scope;
    return out;
}

TEST (SynthEngineOutputPath, StagesAfterTheVoicesGiveTheSameSamplesOverAnyStretch)
{
    namespace T = kvane::EngineEventType;
    const std::vector<EngineEvent> events { note (T::noteOn, 60, 37), note (T::noteOn, 67, 3000),
                                            note (T::noteOff, 60, 5100), note (T::noteOff, 67, 9001),
                                            note (T::noteOn, 48, 13000), note (T::noteOff, 48, 15555) };
    const auto reapply = [] (SynthEngine& e, EngineParameters& p) { e.applyParameters (p); };
    const std::vector<Step> steps {
        { 1536, [] (SynthEngine& e, EngineParameters&) { e.setUiSnapshotEnabled (true); } },
        { 2048, [&] (SynthEngine& e, EngineParameters& p) { p.legacyChorus.enabled = true; reapply (e, p); } },
        { 4096, [] (SynthEngine& e, EngineParameters&) { e.setMasterGain (0.5f); } },
        { 5120, [&] (SynthEngine& e, EngineParameters& p) { p.legacyChorus.enabled = false; p.legacyReverb.enabled = true; reapply (e, p); } },
        { 6144, [&] (SynthEngine& e, EngineParameters& p) { p.finishEnabled = true; p.finishBody = 4.0f; reapply (e, p); } },
        // A rack change with the reverb ringing on in the tail rack.
        { 7168, [&] (SynthEngine& e, EngineParameters& p) {
              p.legacyReverb.enabled = false;
              e.beginFxRackChange (true);
              reapply (e, p);
          } },
        { 9216, [&] (SynthEngine& e, EngineParameters& p) {
              p.fxRackMode = true;
              p.fxSlots[1].kind = 1;
              reapply (e, p);
          } },
        { 11264, [&] (SynthEngine& e, EngineParameters& p) { p.fxRackMode = false; p.finishEnabled = false; reapply (e, p); } },
        { 12288, [] (SynthEngine& e, EngineParameters&) { e.setUiSnapshotEnabled (false); e.setMasterGain (1.0f); } },
        { 14336, [] (SynthEngine& e, EngineParameters&) { e.setUiSnapshotEnabled (true); } },
    };
    constexpr int length = 16384;

    const auto reference = renderSong (1, length, events, steps);
    float loudest = 0.0f;
    for (const float v : reference.left)
        loudest = std::max (loudest, std::abs (v));
    ASSERT_GT (loudest, 0.05f); // the song is heard
    for (const int blockLength : { 512, 64 })
    {
        const auto blocks = renderSong (blockLength, length, events, steps);
        for (int i = 0; i < length; ++i)
        {
            ASSERT_EQ (std::bit_cast<std::uint32_t> (blocks.left[(std::size_t) i]),
                       std::bit_cast<std::uint32_t> (reference.left[(std::size_t) i]))
                << "block " << blockLength << " sample " << i;
            ASSERT_EQ (std::bit_cast<std::uint32_t> (blocks.right[(std::size_t) i]),
                       std::bit_cast<std::uint32_t> (reference.right[(std::size_t) i]))
                << "block " << blockLength << " sample " << i;
        }
        for (std::size_t i = 0; i < reference.scope.size(); ++i)
            EXPECT_EQ (blocks.scope[i], reference.scope[i]) << "block " << blockLength << " scope " << i;
    }
}
} // namespace
