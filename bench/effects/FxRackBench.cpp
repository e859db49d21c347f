// Cost of the FX rack at 48 kHz in 128-sample blocks, and the memory of one
// processor instance.
//
// "FxKind/<kind>": one slot of that kind at its default settings (mix 100 %),
//   stereo noise in; the "ns_per_sample" counter is nanoseconds per stereo
//   sample. "/hq" runs the slot with Quality on (the Distortion's 4x path);
//   kinds 14-29 (the extended kinds) run with Quality on.
// "FxRackLinear16": 16 active classic slots in LINEAR, kinds 1-10 in turn;
//   "core_percent" is the share of one core that real time needs.
// "FxRackIdle/<mode>": every slot Empty (or all disabled), against
//   "FxRackBypassBaseline" which only runs the block loop; the difference per
//   block is the idle overhead.
// "ProcessorMemory/<rate>/<kinds>": resident size of one KorvaneAudioProcessor
//   after prepareToPlay, the growth that prepareToPlay caused, the size after
//   one block and one message-thread poll ("after_poll_MB") and the time of
//   construction plus prepare. kinds 0: the default rack; 1: the sixteen
//   extended kinds 14-29 in slots 1-16 (rack mode on). Run each case in its own
//   process (--benchmark_filter) so freed memory of an earlier case does not
//   hide the growth.
// "ExtendedKindMemory/<kind>": bytes of buffers one slot's extended processor
//   holds at 48 kHz when that kind is the only one it was asked to run.

#include "effects/FxRack.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <random>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

struct Input
{
    std::array<float, blockSize> left {}, right {};
    Input()
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<float> u (-0.5f, 0.5f);
        for (int i = 0; i < blockSize; ++i)
        {
            left[(size_t) i] = u (random);
            right[(size_t) i] = u (random);
        }
    }
};

void runBlocks (benchmark::State& state, kvane::FxRack& rack)
{
    static const Input input;
    float sink = 0.0f;
    for (auto _ : state)
    {
        rack.beginBlock();
        for (int i = 0; i < blockSize; ++i)
        {
            float l = input.left[(size_t) i], r = input.right[(size_t) i];
            rack.process (l, r);
            sink += l + r;
        }
        rack.updateMeters (blockSize);
    }
    benchmark::DoNotOptimize (sink);
    const double samples = static_cast<double> (state.iterations()) * blockSize;
    const auto perSecondInverted = benchmark::Counter::kIsRate | benchmark::Counter::kInvert;
    state.counters["ns_per_sample"] = benchmark::Counter (samples * 1.0e-9, perSecondInverted);
    state.counters["core_percent"] = benchmark::Counter (samples / rate * 0.01, perSecondInverted);
}

std::unique_ptr<kvane::FxRack> makeRack (const kvane::FxRackSettings& settings)
{
    auto rack = std::make_unique<kvane::FxRack>();
    rack->prepare (rate);
    rack->prepareSlotKinds (settings); // the kinds' buffers, as the processor's poll makes them
    rack->applySettings (settings);
    rack->reset();
    return rack;
}

void FxKind (benchmark::State& state)
{
    kvane::FxRackSettings settings;
    settings.fxRackMode = true;
    settings.fxSlots[0].kind = static_cast<int> (state.range (0));
    settings.fxSlots[0].distortion.highQuality = state.range (1) != 0;
    if (state.range (0) >= kvane::firstExtendedFxKind)
        settings.fxSlots[0].extendedFor ((int) state.range (0)).highQuality = state.range (1) != 0;
    auto rack = makeRack (settings);
    runBlocks (state, *rack);
}
BENCHMARK (FxKind)->ArgNames ({ "kind", "hq" })->ArgsProduct ({ { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }, { 0 } })->Args ({ 1, 1 });
// The extended kinds in a slot of the rack, at HIGH quality as runKind runs them.
BENCHMARK (FxKind)->ArgNames ({ "kind", "hq" })->ArgsProduct ({ benchmark::CreateDenseRange (14, 29, 1), { 1 } });

void FxRackLinear16 (benchmark::State& state)
{
    kvane::FxRackSettings settings;
    settings.fxRackMode = true;
    for (int s = 0; s < 16; ++s)
        settings.fxSlots[(size_t) s].kind = 1 + s % 10;
    auto rack = makeRack (settings);
    runBlocks (state, *rack);
}
BENCHMARK (FxRackLinear16);

void FxRackIdle (benchmark::State& state)
{
    kvane::FxRackSettings settings;
    settings.fxRackMode = state.range (0) != 2;
    if (state.range (0) == 1)
        for (int s = 0; s < 16; ++s)
        {
            settings.fxSlots[(size_t) s].kind = 1 + s % 10;
            settings.fxSlots[(size_t) s].enabled = false;
        }
    auto rack = makeRack (settings);
    runBlocks (state, *rack);
}
// 0: all Empty, 1: all disabled, 2: legacy chain with every effect off
BENCHMARK (FxRackIdle)->ArgName ("mode")->DenseRange (0, 2);

void FxRackBypassBaseline (benchmark::State& state)
{
    static const Input input;
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            float l = input.left[(size_t) i], r = input.right[(size_t) i];
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
            sink += l + r;
        }
    }
    benchmark::DoNotOptimize (sink);
}
BENCHMARK (FxRackBypassBaseline);

double residentMegabytes()
{
    std::ifstream statm ("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double> (resident) * 4096.0 / (1024.0 * 1024.0);
}

void selectAllExtendedKinds (KorvaneAudioProcessor& processor)
{
    auto& tree = processor.getParameterTree();
    const auto set = [&tree] (const juce::String& id, float plain) {
        if (auto* parameter = tree.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    };
    set ("fxRackMode", 1.0f);
    for (int slot = 1; slot <= 16; ++slot)
        set ("fxSlot" + juce::String (slot) + "TypeCode", (float) (13 + slot + 1)); // kinds 14-29
}

void ProcessorMemory (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    auto home = juce::File::createTempFile ("korvane-bench-home");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);
    for (auto _ : state)
    {
        const double before = residentMegabytes();
        const auto start = std::chrono::steady_clock::now();
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        const double constructed = residentMegabytes();
        if (state.range (1) == 1)
            selectAllExtendedKinds (*processor);
        processor->prepareToPlay (static_cast<double> (state.range (0)), 512);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const double prepared = residentMegabytes();
        state.counters["instance_MB"] = prepared - before;
        state.counters["prepare_growth_MB"] = prepared - constructed;
        state.counters["process_rss_MB"] = prepared;
        state.counters["construct_prepare_ms"] = std::chrono::duration<double, std::milli> (elapsed).count();
        // One block, then the message-thread poll: the other rack lets go of
        // the kinds it only had in case a sound change made it the current one.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
        processor->updateFxSlotBuffers();
        state.counters["after_poll_MB"] = residentMegabytes() - before;
        int ready = 0;
        for (int slot = 0; slot < 16; ++slot)
            ready += processor->getEngine().getCurrentFxRack().isSlotKindReady (slot, processor->getFxSlotKind (slot)) ? 1 : 0;
        state.counters["slots_ready"] = ready;
    }
    kvane::platform::setUserApplicationDataRootOverride ({});
    home.deleteRecursively();
}
BENCHMARK (ProcessorMemory)
    ->ArgNames ({ "rate", "kinds" })
    ->ArgsProduct ({ { 48000, 192000 }, { 0, 1 } })
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);

void ExtendedKindMemory (benchmark::State& state)
{
    const int kind = static_cast<int> (state.range (0));
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        auto processor = std::make_unique<kvane::ExtendedFxProcessor>();
        processor->prepareWithoutBuffers (rate);
        processor->allocateBuffersFor (kind);
        bytes = processor->getAllocatedBytes();
        benchmark::DoNotOptimize (processor);
    }
    state.SetLabel (kvane::getExtendedFxDescriptor (kind).id);
    state.counters["kind_bytes"] = static_cast<double> (bytes);
    state.counters["kind_MB"] = static_cast<double> (bytes) / 1.0e6;
}
BENCHMARK (ExtendedKindMemory)->ArgName ("kind")->DenseRange (14, 29)->Iterations (1);
} // namespace
