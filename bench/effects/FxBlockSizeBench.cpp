// What small host blocks cost: the same audio rendered in blocks of 1, 16 and
// 512 samples at 48 kHz. The "ns_per_sample" counter is nanoseconds per stereo
// sample, so a per-block overhead shows as the small blocks' excess over 512.
//
// "BlockSizeRack/slots:<n>/block:<b>/moved:<m>": the FX rack as the engine
//   drives it, stereo noise in. slots 1: one Delay; 16: sixteen classic slots,
//   kinds 1-10 in turn. moved 0: a block whose record is kept (beginBlock,
//   the samples, the meters); moved 1: a block in which the host moved a
//   parameter, so the rack takes the whole record again first.
// "BlockSizeVoices/block:<b>/moved:<m>": the engine with eight notes of the
//   default patch held (legacy FX off), the record handed on every block as
//   the processor does: unchanged (moved 0), or with one parameter the host
//   moves in every block: the amplitude release, which every voice takes but
//   which leaves held notes sounding the same (moved 1), or the mix of an
//   empty FX slot, which only the rack reads (moved 2). Both leave the audio
//   work as it is, so what they add is the cost of taking the moved record.
//   As the processor does, the engine is told which pieces of the record the
//   fill wrote: every section but the effects, modulators and routes for
//   moved 1, the slot for moved 2.

#include "effects/FxRack.h"
#include "engine/SynthEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int totalSamples = 2048; // per iteration, whatever the block size

struct Noise
{
    std::vector<float> left, right;
    Noise() : left (totalSamples), right (totalSamples)
    {
        std::mt19937 random (9);
        std::uniform_real_distribution<float> u (-0.5f, 0.5f);
        for (int i = 0; i < totalSamples; ++i)
        {
            left[(size_t) i] = u (random);
            right[(size_t) i] = u (random);
        }
    }
};

void setPerSampleCounter (benchmark::State& state)
{
    const double samples = static_cast<double> (state.iterations()) * totalSamples;
    state.counters["ns_per_sample"] =
        benchmark::Counter (samples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BlockSizeRack (benchmark::State& state)
{
    const int slots = static_cast<int> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    const bool moved = state.range (2) != 0;

    kvane::FxRackSettings settings;
    settings.fxRackMode = true;
    for (int s = 0; s < slots; ++s)
        settings.fxSlots[(size_t) s].kind = slots == 1 ? 4 : 1 + s % 10;
    auto rack = std::make_unique<kvane::FxRack>();
    rack->prepare (rate);
    rack->prepareSlotKinds (settings);
    rack->applySettings (settings);
    rack->reset();

    static const Noise noise;
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (int start = 0; start < totalSamples; start += block)
        {
            if (moved)
                rack->applySettings (settings);
            rack->beginBlock();
            for (int i = start; i < start + block; ++i)
            {
                float l = noise.left[(size_t) i], r = noise.right[(size_t) i];
                rack->process (l, r);
                sink += l + r;
            }
            rack->updateMeters (block);
        }
    }
    benchmark::DoNotOptimize (sink);
    setPerSampleCounter (state);
}
BENCHMARK (BlockSizeRack)->ArgNames ({ "slots", "block", "moved" })->ArgsProduct ({ { 1, 16 }, { 1, 16, 512 }, { 0, 1 } });

void BlockSizeVoices (benchmark::State& state)
{
    const int block = static_cast<int> (state.range (0));
    const auto moved = state.range (1);

    auto engine = std::make_unique<kvane::SynthEngine>();
    auto snapshot = std::make_unique<kvane::EngineParameters>();
    engine->prepare (rate);
    engine->applyParameters (*snapshot);

    std::vector<kvane::EngineEvent> notes;
    for (int n = 0; n < 8; ++n)
    {
        kvane::EngineEvent e;
        e.type = kvane::EngineEventType::noteOn;
        e.note = 48 + 3 * n;
        e.velocity = 0.8f;
        notes.push_back (e);
    }
    std::vector<float> left (totalSamples), right (totalSamples);
    engine->render (left.data(), right.data(), 1, notes.data(), (int) notes.size());

    // A slow sweep, as an automation lane sends it.
    int step = 0;
    const auto move = [&]
    {
        step = (step + 1) % 200;
        if (moved == 1)
            snapshot->ampReleaseSeconds = 0.25f + 0.001f * (float) step;
        else if (moved == 2)
            snapshot->fxSlots[3].mix = 0.25f + 0.0025f * (float) step;
    };

    // What the processor tells the engine it refilled: a sound parameter
    // (other than a modulator's or route's) every section but the effects,
    // modulators and routes; an FX slot parameter that slot.
    namespace section = kvane::recordsection;
    const auto& sections = engine->getRecordSections();
    const std::uint64_t refilled
        = moved == 1   ? sections.piecesOf (section::all & ~(section::effects | section::modulators | section::modRoutes))
          : moved == 2 ? sections.piecesOfSlot (3)
                       : 0;

    for (auto _ : state)
    {
        for (int start = 0; start < totalSamples; start += block)
        {
            if (moved != 0)
                move();
            engine->applyParameterPieces (*snapshot, refilled);
            engine->render (left.data() + start, right.data() + start, block, nullptr, 0);
        }
        benchmark::DoNotOptimize (left.data());
    }
    setPerSampleCounter (state);
    state.counters["voices"] = engine->getActiveVoiceCount();
}
BENCHMARK (BlockSizeVoices)->ArgNames ({ "block", "moved" })->ArgsProduct ({ { 1, 16, 512 }, { 0, 1, 2 } });
} // namespace
