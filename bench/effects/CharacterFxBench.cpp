// Per-stereo-sample cost of the three character effects at 48 kHz, default
// settings, HIGH quality (16 stages / 8 modes), fully wet as a slot at mix 100
// runs them, on a 220 Hz saw in 128-sample blocks with settings and modulation
// applied as the rack does. The "ns_per_sample" counter is the figure to compare.

#include "effects/FxFerrix.h"
#include "effects/FxPhaseReactor.h"
#include "effects/FxThermion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// The caller names the effect type, while the settings type is deduced from the argument. What
// comes before the state loop is set-up and stays out of the measured time.
template <typename Effect, typename Settings>
void runEffect (benchmark::State& state, Settings settings)
{
    Effect fx;
    fx.applySettings (settings);
    fx.prepare (rate);

    // 4800 samples are 0.1 s, in which 220 Hz completes exactly 22 cycles, so going back to index
    // 0 continues the wave without a jump. A single cycle would not do, being 48000 / 220 = 218.18
    // samples long.
    std::vector<float> saw (4800);
    for (size_t n = 0; n < saw.size(); ++n)
        saw[n] = 0.5f * (float) (2.0 * std::fmod (220.0 * (double) n / rate, 1.0) - 1.0);

    size_t position = 0;
    for (auto _ : state)
    {
        fx.applySettings (settings);
        for (int i = 0; i < blockSize; ++i)
        {
            // The right channel is the left one inverted. Both are local copies, so the table
            // stays intact whatever process does to its arguments.
            float l = saw[position], r = -saw[position];
            position = position + 1 == saw.size() ? 0 : position + 1;
            fx.setModulation (0.0f, 0.0f, 0.0f, 0.0f);
            fx.process (l, r);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }
    }

    // The rate flag divides the value by the elapsed seconds and the invert flag turns the
    // quotient over, leaving nanoseconds per sample. For example, 1000 iterations are 128000
    // samples, stored as 0.000128; if they take 1.28 ms the rate is 0.1 and the counter reads 10.
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhaseReactorHigh (benchmark::State& state)
{
    kvane::FxPhaseReactorSettings s;
    s.enabled = true; // a slot always runs it enabled
    s.quality = true;
    runEffect<kvane::FxPhaseReactor> (state, s);
}

void BM_FerrixHigh (benchmark::State& state)
{
    kvane::FxFerrixSettings s;
    s.quality = true;
    runEffect<kvane::FxFerrix> (state, s);
}

void BM_Thermion (benchmark::State& state)
{
    runEffect<kvane::FxThermion> (state, kvane::FxThermionSettings {});
}

BENCHMARK (BM_PhaseReactorHigh);
BENCHMARK (BM_FerrixHigh);
BENCHMARK (BM_Thermion);
} // namespace
namespace
{
void BM_PhaseReactorNoCoupling (benchmark::State& state)
{
    // Quality is not set here, so it keeps the default of the settings struct; changing that
    // default changes which run this one can be compared with.
    kvane::FxPhaseReactorSettings s;
    s.enabled = true;
    s.coupling = 0.0f;
    runEffect<kvane::FxPhaseReactor> (state, s);
}
void BM_PhaseReactorEco (benchmark::State& state)
{
    kvane::FxPhaseReactorSettings s;
    s.enabled = true;
    s.quality = false;
    runEffect<kvane::FxPhaseReactor> (state, s);
}
BENCHMARK (BM_PhaseReactorNoCoupling);
BENCHMARK (BM_PhaseReactorEco);
}

// The same runs through the block form, in the 64-sample chunks a slot hands
// it, with the modulation set once per chunk as the slot does.
namespace
{
template <typename Effect, typename Settings>
void runEffectInBlocks (benchmark::State& state, Settings settings)
{
    // Must divide blockSize: the loop below steps by whole chunks (0 and 64), and a size such as
    // 48 would make the last call run past the end of both arrays.
    constexpr int chunk = 64;
    Effect fx;
    fx.applySettings (settings);
    fx.prepare (rate);

    std::vector<float> saw (4800);
    for (size_t n = 0; n < saw.size(); ++n)
        saw[n] = 0.5f * (float) (2.0 * std::fmod (220.0 * (double) n / rate, 1.0) - 1.0);

    size_t position = 0;
    float left[blockSize], right[blockSize];
    for (auto _ : state)
    {
        fx.applySettings (settings);
        // The arrays are filled anew in each iteration, so output left in them is not fed back as
        // input. This copying is timed and is part of the figure.
        for (int i = 0; i < blockSize; ++i)
        {
            left[i] = saw[position];
            right[i] = -saw[position];
            position = position + 1 == saw.size() ? 0 : position + 1;
        }
        float reduction = 0.0f;
        for (int from = 0; from < blockSize; from += chunk)
        {
            fx.setModulation (0.0f, 0.0f, 0.0f, 0.0f);
            fx.processBlock (left + from, right + from, chunk, reduction);
        }
        benchmark::DoNotOptimize (left);
        benchmark::DoNotOptimize (right);
        benchmark::DoNotOptimize (reduction);
    }

    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PhaseReactorHighBlock (benchmark::State& state)
{
    kvane::FxPhaseReactorSettings s;
    s.enabled = true;
    s.quality = true;
    runEffectInBlocks<kvane::FxPhaseReactor> (state, s);
}
void BM_PhaseReactorEcoBlock (benchmark::State& state)
{
    kvane::FxPhaseReactorSettings s;
    s.enabled = true;
    s.quality = false;
    runEffectInBlocks<kvane::FxPhaseReactor> (state, s);
}
void BM_ThermionBlock (benchmark::State& state)
{
    runEffectInBlocks<kvane::FxThermion> (state, kvane::FxThermionSettings {});
}
BENCHMARK (BM_PhaseReactorHighBlock);
BENCHMARK (BM_PhaseReactorEcoBlock);
BENCHMARK (BM_ThermionBlock);
} // namespace
