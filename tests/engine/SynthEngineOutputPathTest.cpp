#include "engine/SynthEngine.h"

#include "effects/FxKinds.h"
#include "engine/modulation/ModulationTargets.h"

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
    std::array<float, kvane::numModSourceValues> globalSources {}; // as the editor's capture took them last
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
    out.globalSources = engine->readUiSnapshot().sourceValues.values;
    return out;
}

// The samples of a render in longer blocks, bit for bit those of the render
// in blocks of one sample.
void expectSameSamples (const Rendered& blocks, const Rendered& reference, int blockLength)
{
    for (std::size_t i = 0; i < reference.left.size(); ++i)
    {
        ASSERT_EQ (std::bit_cast<std::uint32_t> (blocks.left[i]), std::bit_cast<std::uint32_t> (reference.left[i]))
            << "block " << blockLength << " sample " << i;
        ASSERT_EQ (std::bit_cast<std::uint32_t> (blocks.right[i]), std::bit_cast<std::uint32_t> (reference.right[i]))
            << "block " << blockLength << " sample " << i;
    }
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
        expectSameSamples (blocks, reference, blockLength);
        for (std::size_t i = 0; i < reference.scope.size(); ++i)
            EXPECT_EQ (blocks.scope[i], reference.scope[i]) << "block " << blockLength << " scope " << i;
    }
}

// The inputs the voices and the global matrix read (vector motion, global
// LFOs and MSEGs, whether the matrix or the editor reads a sample) are made
// for all the samples up to the next event together. Blocks of one sample
// make them one sample at a time, in the order of the sample loop; longer
// blocks must give the same output, patch by patch, with the editor's capture
// on and with gaps in which no voice plays.
TEST (SynthEngineOutputPath, InputsMadeUpToTheNextEventMatchThoseMadeSampleBySample)
{
    namespace T = kvane::EngineEventType;
    using kvane::ModSource;
    using kvane::ModDestination;
    const auto route = [] (EngineParameters& p, int index, ModSource source, ModDestination destination, float amount,
                           int fxTarget = 0)
    {
        auto& r = p.modRoutes[(std::size_t) index];
        r.enabled = true;
        r.source = (int) source;
        r.destination = (int) destination;
        r.amount = amount;
        r.fxTarget = fxTarget;
    };
    struct Patch
    {
        const char* name;
        std::function<void (EngineParameters&)> set;
    };
    const Patch patches[] {
        { "globalLfosIntoTheVoices", [&] (EngineParameters& p) {
              p.lfos[0].perVoice = false;
              p.lfos[0].rateHz = 3.0f;
              p.lfos[2].perVoice = false;
              p.lfos[2].rateHz = 11.0f;
              p.lfos[2].shape = 4;
              route (p, 0, ModSource::Lfo1, ModDestination::Filter1Cutoff, 0.6f);
              route (p, 1, ModSource::Lfo2, ModDestination::Osc1Pitch, 0.2f);
          } },
        { "globalMsegLoopAndOneLfoUnread", [&] (EngineParameters& p) {
              p.msegs[0].perVoice = 0;
              p.msegs[0].mode = 1;
              p.msegs[0].durationSeconds = 0.05f;
              p.lfos[3].perVoice = false;
              route (p, 0, ModSource::Mseg1, ModDestination::Filter1Cutoff, -0.5f);
          } },
        { "globalLfoIntoTheRack", [&] (EngineParameters& p) {
              p.lfos[1].perVoice = false;
              p.lfos[1].rateHz = 5.0f;
              p.fxRackMode = true;
              p.fxSlots[0].kind = 1;
              route (p, 0, ModSource::Lfo2, ModDestination::None, 0.7f, 1);
          } },
        { "vectorMotion", [&] (EngineParameters& p) {
              p.vectorMotionEnabled = true;
              p.vectorMotionRateHz = 4.0f;
              p.lfos[0].perVoice = false;
              route (p, 0, ModSource::VectorMotionX, ModDestination::Filter1Cutoff, 0.8f);
          } },
        { "monoWithAGlobalLfo", [&] (EngineParameters& p) {
              p.voiceMode = 1;
              p.lfos[0].perVoice = false;
              route (p, 0, ModSource::Lfo1, ModDestination::Osc1Pitch, 0.3f);
          } },
        { "arpeggiator", [] (EngineParameters& p) {
              p.arpEnabled = true;
              p.lfos[1].perVoice = false;
          } },
    };
    const std::vector<EngineEvent> events { note (T::noteOn, 60, 37), note (T::noteOn, 64, 40),
                                            note (T::noteOff, 60, 2100), note (T::noteOff, 64, 2500),
                                            note (T::noteOn, 67, 6000), note (T::noteOff, 67, 7100) };
    constexpr int length = 2 * 128 * 37; // whole blocks of every length
    // A short release leaves stretches without voices, in the song and at its
    // end. At 1x (ECO) a voice decimates nothing, so where a voice ends inside
    // a stretch is of no account (the shared decimation of the voices' sum is
    // cut only at a stretch's end).
    const auto shortRelease = [] (EngineParameters& p)
    {
        p.ampReleaseSeconds = 0.02f;
        p.qualityMode = 0;
    };
    const auto plain = renderSong (1, length, events, { { 0, [&] (SynthEngine& e, EngineParameters& p) {
                                                             shortRelease (p);
                                                             e.applyParameters (p);
                                                         } } });

    for (const auto& patch : patches)
    {
        SCOPED_TRACE (patch.name);
        const std::vector<Step> steps {
            { 0, [&] (SynthEngine& e, EngineParameters& p) {
                  shortRelease (p);
                  patch.set (p);
                  e.applyParameters (p);
                  e.setUiSnapshotEnabled (true);
              } },
        };
        const auto reference = renderSong (1, length, events, steps);
        ASSERT_NE (reference.left, plain.left); // the patch changes what is heard
        for (const int blockLength : { 128, 37 })
        {
            const auto blocks = renderSong (blockLength, length, events, steps);
            expectSameSamples (blocks, reference, blockLength);
            EXPECT_EQ (blocks.scope, reference.scope) << "block " << blockLength;
            EXPECT_EQ (blocks.globalSources, reference.globalSources) << "block " << blockLength;
        }
    }
}
} // namespace
