// Per-stereo-sample cost of each extended kind (14-29) in one slot at 48 kHz,
// default mode and settings, HIGH quality, fed with noise; and the 1024-point
// FFT of the spectral kind against JUCE's real-only FFT of the same order.
// "ns_per_sample" is the figure to compare with the targets.
// "FxSlotKind/<kind>/<block>": every kind 1-29 inside one rack slot (the
// slot's own work included: gains, mix, dry alignment, meters, ramps), at its
// default settings, HIGH quality for kinds 14-29, fed with noise; block 0 runs
// the slot one sample per call, block 1 a 128-sample block per call.

#include "effects/FxSlot.h"
#include "effects/extended/ExtendedFxProcessor.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <array>
#include <complex>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

void runKind (benchmark::State& state)
{
    const int kind = (int) state.range (0);
    kvane::ExtendedFxSettings s;
    const auto& d = kvane::getExtendedFxDescriptor (kind);
    // Every parameter position is copied from the descriptor, so the run does not depend on what a
    // fresh settings object holds.
    for (int k = 0; k < kvane::ExtendedFxDescriptor::maxParameters; ++k)
        s.params[(std::size_t) k] = d.parameters[(std::size_t) k].defaultValue;
    s.mode = 0;
    s.highQuality = true;

    auto p = std::make_unique<kvane::ExtendedFxProcessor>();
    p->prepare (rate);
    p->applySettings (kind, s);
    // Reset comes last, after the kind and its settings are in place, so the timed loop starts
    // from the state it leaves for that kind.
    p->reset();

    std::vector<float> noise (4096);
    std::uint32_t seed = 12345;
    for (auto& v : noise)
    {
        // The unsigned product wraps modulo 2^32, which is well defined, and the fixed seed gives
        // each run the same noise. Dropping the low 8 bits leaves 24, which a float holds exactly,
        // and the scaling maps them to -0.5 up to just below 0.5. The first step gives seed
        // 87628868, shifted 342300, and so about -0.48.
        seed = seed * 1664525u + 1013904223u;
        v = ((float) (seed >> 8) / 8388608.0f - 1.0f) * 0.5f;
    }

    std::size_t at = 0;
    for (auto _ : state)
    {
        p->applySettings (kind, s);
        for (int i = 0; i < blockSize; ++i)
        {
            // The right channel reads one sample ahead of the left, so the two differ without a
            // second buffer. The mask works because 4096 is a power of two: at index 4095 the
            // right channel reads index 0.
            float l = noise[at], r = noise[(at + 1) & 4095];
            at = (at + 1) & 4095;
            p->process (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }
    state.SetLabel (d.id);
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["alloc_bytes"] = (double) p->getAllocatedBytes();
    // The size of the object itself, the same for each kind; memory it holds through pointers is
    // not in it.
    state.counters["object_bytes"] = (double) sizeof (kvane::ExtendedFxProcessor);
}
BENCHMARK (runKind)->DenseRange (14, 29);

void FxSlotKind (benchmark::State& state)
{
    const int kind = (int) state.range (0);
    const bool inBlocks = state.range (1) != 0;
    kvane::FxSlotSettings settings;
    settings.kind = kind;
    settings.enabled = true;
    settings.mix = 1.0f;
    if (kvane::isExtendedFxKind (kind))
        settings.extendedFor (kind).highQuality = true;

    auto slot = std::make_unique<kvane::FxSlot>();
    slot->bind (settings);
    slot->prepare (rate);
    // The kind's buffers are requested here, outside the timing; the loop calls takeReadyBuffers
    // ahead of each block's audio.
    slot->updateBuffers (kind);
    slot->applySettings (settings);
    slot->reset();

    // The extra block lets the copies below run without wrapping. The read position goes no higher
    // than 3968, from where the right channel, one sample ahead, reads up to index 4096.
    std::vector<float> noise (4096 + blockSize);
    std::uint32_t seed = 12345;
    for (auto& v : noise)
    {
        seed = seed * 1664525u + 1013904223u;
        v = ((float) (seed >> 8) / 8388608.0f - 1.0f) * 0.5f;
    }

    const kvane::FxModulationBlock modulation {};
    std::array<float, blockSize> left {}, right {};
    float inPeak = 0.0f, outPeak = 0.0f, reduction = 0.0f;
    std::size_t at = 0;
    for (auto _ : state)
    {
        slot->takeReadyBuffers();
        // Both forms make these copies inside the timed loop, so they add the same work to block 0
        // and block 1 and do not explain a difference between them.
        std::copy (noise.begin() + (std::ptrdiff_t) at, noise.begin() + (std::ptrdiff_t) at + blockSize, left.begin());
        std::copy (noise.begin() + (std::ptrdiff_t) at + 1, noise.begin() + (std::ptrdiff_t) at + 1 + blockSize, right.begin());
        at = (at + blockSize) & 4095;
        inPeak = outPeak = reduction = 0.0f;
        if (inBlocks)
        {
            slot->processBlock (left.data(), right.data(), blockSize, modulation, 0, false, { inPeak, outPeak, reduction });
        }
        else
        {
            for (int i = 0; i < blockSize; ++i)
                slot->process (left[(std::size_t) i], right[(std::size_t) i], modulation, 0, false, { inPeak, outPeak, reduction });
        }
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        // Together with the two pointers handed over above, this makes the compiler treat the
        // samples as read, so their writes can't be dropped.
        benchmark::ClobberMemory();
    }
    state.SetLabel (kvane::isExtendedFxKind (kind) ? kvane::getExtendedFxDescriptor (kind).id : "classic");
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (FxSlotKind)->ArgNames ({ "kind", "block" })->ArgsProduct ({ benchmark::CreateDenseRange (1, 29, 1), { 0, 1 } });

void BM_Fft1024Tabled (benchmark::State& state)
{
    std::array<std::complex<float>, 1024> data {};
    for (int i = 0; i < 1024; ++i)
        data[(std::size_t) i] = { (float) std::sin (i * 0.1), 0.0f };
    // Each pass transforms the result of the pass before, so the pair has to preserve scale. An
    // inverse lacking the factor 1/1024 would multiply the data by 1024 per pass and overflow a
    // float in the thirteenth.
    for (auto _ : state)
    {
        kvane::fft1024 (data.data(), false);
        kvane::fft1024 (data.data(), true);
        benchmark::DoNotOptimize (data);
    }
    state.SetLabel ("forward + inverse");
}
BENCHMARK (BM_Fft1024Tabled);

// Uses the same input and the same pair of calls as BM_Fft1024Tabled, so the times per iteration
// compare directly; each covers two transforms.
void BM_Fft1024Reference (benchmark::State& state)
{
    std::array<std::complex<float>, 1024> data {};
    for (int i = 0; i < 1024; ++i)
        data[(std::size_t) i] = { (float) std::sin (i * 0.1), 0.0f };
    for (auto _ : state)
    {
        kvane::fft1024Reference (data.data(), false);
        kvane::fft1024Reference (data.data(), true);
        benchmark::DoNotOptimize (data);
    }
    state.SetLabel ("forward + inverse");
}
BENCHMARK (BM_Fft1024Reference);

void BM_JuceFftOrder10RealOnly (benchmark::State& state)
{
    juce::dsp::FFT fft (10);
    // Order 10 means 2^10 = 1024 points. The real-only transforms work in place and need twice
    // that many floats: the samples fill the first half, and the spectrum takes the array as pairs
    // of real and imaginary parts.
    std::array<float, 2048> data {};
    for (int i = 0; i < 1024; ++i)
        data[(std::size_t) i] = (float) std::sin (i * 0.1);
    for (auto _ : state)
    {
        fft.performRealOnlyForwardTransform (data.data());
        fft.performRealOnlyInverseTransform (data.data());
        benchmark::DoNotOptimize (data);
    }
    state.SetLabel ("forward + inverse");
}
BENCHMARK (BM_JuceFftOrder10RealOnly);
} // namespace

// Resident memory that one prepared rack adds (16 empty slots: a slot's large
// buffers come only with the kinds it runs), read from /proc/self/statm; the
// engine owns two racks (current and tail). "extended_MB": one processor with
// every kind's buffers.
#include "effects/FxRack.h"

#include <fstream>
#include <unistd.h>

namespace
{
double residentBytes()
{
    std::ifstream statm ("/proc/self/statm");
    // The file counts in pages, and the first number, the total size, is read just to reach the
    // second. With 4096-byte pages, 2500 resident pages give 10240000 bytes. If the file can't be
    // opened, both stay 0 and so does the result.
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return (double) resident * (double) sysconf (_SC_PAGESIZE);
}

void BM_RackResidentMemory (benchmark::State& state)
{
    const double sampleRate = (double) state.range (0);
    double grown = 0.0;
    for (auto _ : state)
    {
        const double before = residentBytes();
        auto rack = std::make_unique<kvane::FxRack>();
        rack->prepare (sampleRate);
        // Taken while the rack is still alive, as it is freed at the end of the iteration. The
        // figure is the growth of the whole process, so it counts pages actually touched, and
        // memory reused from an earlier benchmark does not show.
        grown = residentBytes() - before;
        benchmark::DoNotOptimize (rack);
    }
    state.counters["rack_MB"] = grown / 1.0e6;
    // Created after the growth was measured, so it does not add to rack_MB. Its own figure is a
    // byte count it reports itself, not a change in resident size.
    kvane::ExtendedFxProcessor p;
    p.prepare (sampleRate);
    state.counters["extended_MB"] = (double) p.getAllocatedBytes() / 1.0e6;
}
// One iteration per rate, because a second rack could reuse the pages freed by the first and
// overwrite the result with a smaller growth.
BENCHMARK (BM_RackResidentMemory)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000)->Iterations (1);
} // namespace
