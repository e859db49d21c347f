// Cost of one oscillator's unison copies per internal sample (96 kHz, the
// NORMAL quality's 2x of 48 kHz): the "ns_per_copy" counter is the time per
// oscillator copy per internal sample. "UnisonBank/<kernel>/<copies>" renders
// through UnisonOscillatorBank with the given kernel; "UnisonCopies/<copies>"
// is the one-copy-at-a-time loop of WavetableOscillator for comparison;
// "UnisonBankRun<length>/<kernel>/<copies>" renders runs of that many samples
// at one position through renderRun. The
// position moves slowly, as a modulated one does, and the copies are detuned.
// "UnisonBankRunOneFrame16/<kernel>/<copies>" holds the position at the last
// frame, where a run reads one frame instead of blending two.
// "UnisonBankPmRun64/<kernel>/<copies>" renders phase-modulated runs of 64
// samples through renderModulatedRun, "UnisonBankPmBySample64" the same
// offsets through render one sample at a time. The run rows
// name "avx2" the AVX2 runs alone and "avx512" the AVX2 kind with its runs of
// three to eight copies sixteen lanes wide.
// "UnisonHeldPm<length>/<avx2|avx512>/<copies>/<frames>" calls the held
// phase-modulated kernel straight, its offsets formed from a modulator's rows
// at a moving amount (as the voices hand them over), eight oscillators in
// turn, frames 1 or 2 (two blended).

#include "engine/sources/UnisonLanesWide.h"
#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>

namespace
{
constexpr double internalRate = 96000.0;
constexpr int blockSize = 256;

double copyFrequency (int c) { return 220.0 * std::exp2 ((c - 3.5) * 0.02 / 12.0); }

void setPerCopyCounter (benchmark::State& state, int copies)
{
    state.counters["ns_per_copy"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * copies * 1.0e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderBank (benchmark::State& state, kvane::unisonlanes::KernelKind kind, int copies, bool phaseModulated)
{
    if (! kvane::unisonlanes::useKernel (kind))
    {
        state.SkipWithError ("kernel not available on this processor");
        return;
    }
    kvane::UnisonOscillatorBank bank;
    bank.prepare (internalRate, &kvane::WavetableBank::getFactoryBank());
    for (int c = 0; c < copies; ++c)
    {
        bank.setFrequency (c, copyFrequency (c));
        bank.resetPhase (c, c * 0.1);
    }

    alignas (32) std::array<float, 8> out {};
    alignas (32) std::array<float, 8> offsets {};
    float position = 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            position += 1.0e-6f;
            if (phaseModulated)
                for (int c = 0; c < 8; ++c)
                    offsets[(std::size_t) c] = 0.2f * out[(std::size_t) c];
            bank.render (copies, position, phaseModulated ? offsets.data() : nullptr, 0, 0.0f, 0.0f, out.data());
            benchmark::DoNotOptimize (out.data());
        }
    }
    setPerCopyCounter (state, copies);
    kvane::unisonlanes::useKernel (kvane::unisonlanes::activeKernelKind());
}

// Runs of 64 samples whose phases another oscillator's copies modulate, as
// the voice renders osc1 under osc2's phase modulation: through
// renderModulatedRun, or (bySample) through render once per sample with the
// same offsets, as the voice did before the run form.
void renderBankPmRuns (benchmark::State& state, kvane::unisonlanes::KernelKind kind, int copies, bool bySample)
{
    if (! kvane::unisonlanes::useKernel (kind))
    {
        state.SkipWithError ("kernel not available on this processor");
        return;
    }
    constexpr int runLength = 64;
    kvane::UnisonOscillatorBank bank;
    bank.prepare (internalRate, &kvane::WavetableBank::getFactoryBank());
    for (int c = 0; c < copies; ++c)
    {
        bank.setFrequency (c, copyFrequency (c));
        bank.resetPhase (c, c * 0.1);
    }
    alignas (32) std::array<float, runLength * 8> offsets {}, out {};
    for (int t = 0; t < runLength; ++t)
        for (int c = 0; c < 8; ++c)
            offsets[(std::size_t) (t * 8 + c)] = 0.3f * static_cast<float> (std::sin (0.05 * t * (1.0 + 0.1 * c) + c));
    float position = 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; i += runLength)
        {
            position += 1.0e-6f * runLength;
            if (bySample)
                for (int t = 0; t < runLength; ++t)
                    bank.render (copies, position, offsets.data() + t * 8, 0, 0.0f, 0.0f, out.data() + t * 8);
            else
                bank.renderModulatedRun (copies, position, nullptr, offsets.data(), 0, 0.0f, nullptr, 0.0f, runLength, out.data());
            benchmark::DoNotOptimize (out.data());
        }
    }
    setPerCopyCounter (state, copies);
    kvane::unisonlanes::useKernel (kvane::unisonlanes::activeKernelKind());
}

// Runs of samples at one position, as the voice renders between two control
// updates (16 internal samples at NORMAL quality).
void renderBankRuns (benchmark::State& state, kvane::unisonlanes::KernelKind kind, bool wide, int copies, int runLength,
                     bool oneFrame = false)
{
    const bool wideBefore = kvane::unisonlanes::wideRunsInUse();
    if (! kvane::unisonlanes::useKernel (kind) || ! kvane::unisonlanes::useWideRuns (wide))
    {
        state.SkipWithError ("kernel not available on this processor");
        return;
    }
    kvane::UnisonOscillatorBank bank;
    bank.prepare (internalRate, &kvane::WavetableBank::getFactoryBank());
    for (int c = 0; c < copies; ++c)
    {
        bank.setFrequency (c, copyFrequency (c));
        bank.resetPhase (c, c * 0.1);
    }

    alignas (32) std::array<float, blockSize * 8> out {};
    float position = oneFrame ? 1.0f : 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; i += runLength)
        {
            if (! oneFrame)
                position += 1.0e-6f * (float) runLength;
            bank.renderRun (copies, position, 0.0f, runLength, out.data() + i * 8);
        }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    setPerCopyCounter (state, copies);
    kvane::unisonlanes::useWideRuns (wideBefore);
    kvane::unisonlanes::useKernel (kvane::unisonlanes::activeKernelKind());
}

// The run kernel alone, called straight on the copies' state at a position
// that holds (no frame selection between runs): "UnisonRunKernel/<kernel>/
// <copies>/<frames>" in runs of 16, frames 1 or 2 (two blended), and
// "UnisonRunKernel64/..." in runs of 64, as the voices render them. Eight
// oscillators take their runs in turn, as a voice's oscillators and the
// voices of a group do, so one run's state does not wait on the last.
void renderRunKernel (benchmark::State& state, kvane::unisonlanes::RunKernel kernel, int copies, bool twoFrames, int runLength)
{
    using namespace kvane::unisonlanes;
    if (kernel == nullptr)
    {
        state.SkipWithError ("kernel not available on this processor");
        return;
    }
    constexpr int oscillators = 8;
    const auto& bank = kvane::WavetableBank::getFactoryBank();
    std::array<CopyLanes, oscillators> lanes;
    for (int o = 0; o < oscillators; ++o)
        for (int c = 0; c < copies; ++c)
        {
            auto& l = lanes[(std::size_t) o];
            l.phase[c] = c * 0.1 + o * 0.01;
            l.increment[c] = copyFrequency (c) * (1.0 + 0.1 * o) / internalRate;
            l.levelOffset[c] = 5 * kvane::WavetableBank::tableStride;
        }
    FramePair frames;
    frames.tables = bank.getTable (0, 0);
    frames.offsetA = 0;
    frames.offsetB = twoFrames && bank.getNumFrames() > 1 ? kvane::WavetableBank::floatsPerFrame : 0;
    frames.blend = twoFrames ? 0.3f : 0.0f;

    alignas (64) std::array<float, blockSize * 8> out {};
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; i += runLength)
            for (auto& l : lanes)
                kernel (l, copies, frames, runLength, out.data() + i * 8);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    setPerCopyCounter (state, copies * oscillators);
}

// The held phase-modulated kernel alone (see the file's head).
void renderHeldPm (benchmark::State& state, bool wide, int copies, bool twoFrames, int runLength)
{
    using namespace kvane::unisonlanes;
    if ((wide && getWideRunKernel() == nullptr) || getRunKernel (KernelKind::avx2) == nullptr)
    {
        state.SkipWithError ("kernel not available on this processor");
        return;
    }
    constexpr int oscillators = 8;
    const auto& bank = kvane::WavetableBank::getFactoryBank();
    std::array<CopyLanes, oscillators> lanes;
    for (int o = 0; o < oscillators; ++o)
        for (int c = 0; c < copies; ++c)
        {
            auto& l = lanes[(std::size_t) o];
            l.phase[c] = c * 0.1 + o * 0.01;
            l.increment[c] = copyFrequency (c) * (1.0 + 0.1 * o) / internalRate;
            l.levelOffset[c] = 5 * kvane::WavetableBank::tableStride;
        }
    FramePair frames;
    frames.tables = bank.getTable (0, 0);
    frames.offsetA = 0;
    frames.offsetB = twoFrames && bank.getNumFrames() > 1 ? kvane::WavetableBank::floatsPerFrame : 0;
    frames.blend = twoFrames ? 0.3f : 0.0f;
    alignas (64) std::array<float, blockSize * 8> rows {}, out {};
    std::array<float, blockSize> amounts {};
    for (int t = 0; t < blockSize; ++t)
    {
        amounts[(std::size_t) t] = 0.5f + 0.001f * (float) t;
        for (int c = 0; c < 8; ++c)
            rows[(std::size_t) (t * 8 + c)] = static_cast<float> (std::sin (0.05 * t * (1.0 + 0.1 * c) + c));
    }
    const auto kernel = wide ? static_cast<bool (*) (CopyLanes&, int, const FramePair&, const PhaseModulator&, int, float*) noexcept> (
                                   renderModulatedHeldAvx512)
                             : static_cast<bool (*) (CopyLanes&, int, const FramePair&, const PhaseModulator&, int, float*) noexcept> (
                                   renderModulatedHeldAvx2);
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; i += runLength)
            for (auto& l : lanes)
            {
                const PhaseModulator modulator { rows.data() + i * 8, 0.0f, amounts.data() + i, 0.3f };
                kernel (l, copies, frames, modulator, runLength, out.data() + i * 8);
            }
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    setPerCopyCounter (state, copies * oscillators);
}

// A silent copy's phase advanced over a run in one call, as the voices step a
// sub oscillator nobody hears: "UnisonStepPhase/<count>" over sixteen such
// phases, from 16 Hz to 300 Hz, the time per phase and call ("ns_per_call").
void stepPhases (benchmark::State& state, int count)
{
    constexpr int phases = 16;
    std::array<double, phases> phase {}, increment {};
    for (int i = 0; i < phases; ++i)
    {
        phase[(std::size_t) i] = 0.061 * i;
        increment[(std::size_t) i] = 16.0 * std::exp2 (i * 0.27) / internalRate;
    }
    for (auto _ : state)
        for (int i = 0; i < phases; ++i)
            benchmark::DoNotOptimize (kvane::unisonlanes::stepPhase (phase[(std::size_t) i], increment[(std::size_t) i], count));
    state.counters["ns_per_call"] = benchmark::Counter (static_cast<double> (state.iterations()) * phases * 1.0e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderCopies (benchmark::State& state, int copies)
{
    std::array<kvane::WavetableOscillator, 8> oscillators;
    for (int c = 0; c < copies; ++c)
    {
        auto& o = oscillators[(std::size_t) c];
        o.prepare (internalRate, &kvane::WavetableBank::getFactoryBank());
        o.setFrequency (copyFrequency (c));
        o.resetPhase (c * 0.1);
    }
    alignas (32) std::array<float, 8> out {};
    float position = 0.3f;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            position += 1.0e-6f;
            for (int c = 0; c < copies; ++c)
                out[(std::size_t) c] = oscillators[(std::size_t) c].renderSample (position, 0.0, 0, 0.0f, 0.0f);
            benchmark::DoNotOptimize (out.data());
        }
    }
    setPerCopyCounter (state, copies);
}

const int registered = [] {
    using kvane::unisonlanes::KernelKind;
    const std::pair<const char*, KernelKind> kinds[] { { "scalar", KernelKind::scalar },
                                                       { "sse2", KernelKind::sse2 },
                                                       { "avx2", KernelKind::avx2 } };
    struct RunKind
    {
        const char* name;
        KernelKind kind;
        bool wide;
    };
    const RunKind runKinds[] { { "scalar", KernelKind::scalar, false },
                               { "sse2", KernelKind::sse2, false },
                               { "avx2", KernelKind::avx2, false },
                               { "avx512", KernelKind::avx2, true } };
    for (const int runLength : { 16, 64 })
        for (int copies : { 1, 2, 3, 4, 5, 6, 7, 8 })
            for (const auto& [name, kind, wide] : runKinds)
                for (const int frames : { 1, 2 })
                {
                    const auto k = kind;
                    const bool w = wide;
                    benchmark::RegisterBenchmark ((std::string ("UnisonRunKernel") + (runLength == 16 ? "" : std::to_string (runLength))
                                                   + "/" + name + "/" + std::to_string (copies) + "/" + std::to_string (frames))
                                                      .c_str(),
                                                  [k, w, copies, frames, runLength] (benchmark::State& s)
                                                  {
                                                      const auto kernel = w ? kvane::unisonlanes::getWideRunKernel()
                                                                            : kvane::unisonlanes::getRunKernel (k);
                                                      renderRunKernel (s, kernel, copies, frames == 2, runLength);
                                                  });
                }
    for (int copies : { 1, 2, 4, 8 })
    {
        for (const auto& [name, kind, wide] : runKinds)
        {
            const auto k = kind;
            const bool w = wide;
            for (int runLength : { 16, 32, 64 })
                benchmark::RegisterBenchmark ((std::string ("UnisonBankRun") + std::to_string (runLength) + "/" + name + "/"
                                               + std::to_string (copies)).c_str(),
                                              [k, w, copies, runLength] (benchmark::State& s) { renderBankRuns (s, k, w, copies, runLength); });
            benchmark::RegisterBenchmark ((std::string ("UnisonBankRunOneFrame16/") + name + "/" + std::to_string (copies)).c_str(),
                                          [k, w, copies] (benchmark::State& s) { renderBankRuns (s, k, w, copies, 16, true); });
        }
        for (const auto& [name, kind] : kinds)
        {
            const auto k = kind;
            benchmark::RegisterBenchmark ((std::string ("UnisonBank/") + name + "/" + std::to_string (copies)).c_str(),
                                          [k, copies] (benchmark::State& s) { renderBank (s, k, copies, false); });
            benchmark::RegisterBenchmark ((std::string ("UnisonBankPm/") + name + "/" + std::to_string (copies)).c_str(),
                                          [k, copies] (benchmark::State& s) { renderBank (s, k, copies, true); });
            for (const bool bySample : { false, true })
                benchmark::RegisterBenchmark ((std::string (bySample ? "UnisonBankPmBySample64/" : "UnisonBankPmRun64/") + name + "/"
                                               + std::to_string (copies)).c_str(),
                                              [k, copies, bySample] (benchmark::State& s) { renderBankPmRuns (s, k, copies, bySample); });
        }
        benchmark::RegisterBenchmark (("UnisonCopies/" + std::to_string (copies)).c_str(),
                                      [copies] (benchmark::State& s) { renderCopies (s, copies); });
    }
    for (const int count : { 16, 64 })
        benchmark::RegisterBenchmark (("UnisonStepPhase/" + std::to_string (count)).c_str(),
                                      [count] (benchmark::State& s) { stepPhases (s, count); });
    for (const int runLength : { 16, 64 })
        for (int copies : { 5, 6, 7, 8 })
            for (const bool wide : { false, true })
                for (const int frames : { 1, 2 })
                    benchmark::RegisterBenchmark ((std::string ("UnisonHeldPm") + std::to_string (runLength) + "/" + (wide ? "avx512" : "avx2")
                                                   + "/" + std::to_string (copies) + "/" + std::to_string (frames))
                                                      .c_str(),
                                                  [wide, copies, frames, runLength] (benchmark::State& s)
                                                  { renderHeldPm (s, wide, copies, frames == 2, runLength); });
    // Every copy count in runs of 16, so a step where a lane group fills up
    // shows.
    for (int copies : { 3, 5, 6, 7 })
        for (const auto& [name, kind, wide] : runKinds)
        {
            const auto k = kind;
            const bool w = wide;
            benchmark::RegisterBenchmark ((std::string ("UnisonBankRun16/") + name + "/" + std::to_string (copies)).c_str(),
                                          [k, w, copies] (benchmark::State& s) { renderBankRuns (s, k, w, copies, 16); });
        }
    return 0;
}();
} // namespace
