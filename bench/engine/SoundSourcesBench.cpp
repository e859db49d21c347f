// Per-sample cost of the sound sources at 48 kHz: one oscillator copy of each
// engine, the envelope, the LFO and the MSEG. Each iteration renders one block
// of 4,096 samples; the "ns_per_sample" counter is the figure to compare.

#include "engine/modulation/Envelope.h"
#include "engine/modulation/Lfo.h"
#include "engine/modulation/MsegGenerator.h"
#include "engine/sources/WavetableBank.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/sources/WavetableOscillator.h"

#include <benchmark/benchmark.h>

#include <array>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 4096;

void setPerSampleCounter (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_sample"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize * 1.0e-9,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Reference points for reading the figures on a given machine: a phase
// accumulator advanced once per sample, kept in a register, and kept in memory
// between samples as a unit's state is when a caller interleaves it with other
// work (each sample then waits for the store of the previous one).
void BM_ReferencePhaseInRegister (benchmark::State& state)
{
    double phase = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            phase += 0.0123;
            if (phase >= 1.0)
                phase -= 1.0;
        }
        benchmark::DoNotOptimize (phase);
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_ReferencePhaseInRegister);

void BM_ReferencePhaseInMemory (benchmark::State& state)
{
    double phase = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            phase += 0.0123;
            if (phase >= 1.0)
                phase -= 1.0;
            benchmark::DoNotOptimize (phase);
        }
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_ReferencePhaseInMemory);

kvane::WavetableOscillator makeOscillator (int engine, int shape, float drift = 0.0f)
{
    kvane::WavetableOscillator osc;
    osc.prepare (rate, &kvane::WavetableBank::getFactoryBank());
    kvane::OscillatorEngineSettings settings;
    settings.engine = engine;
    settings.sourceShape = shape;
    settings.drift = drift; // cents of slow pitch drift (engines 1 to 4); 0 by default
    osc.setEngineSettings (settings, kvane::FmSettings {});
    osc.setFrequency (440.0);
    osc.resetPhase (0.0);
    osc.startNote (true);
    return osc;
}

// Args: engine, source shape, position modulated every sample (0/1), drift in cents.
void BM_Oscillator (benchmark::State& state)
{
    const int engine = static_cast<int> (state.range (0));
    const int shape = static_cast<int> (state.range (1));
    const bool movingPosition = state.range (2) != 0;
    auto osc = makeOscillator (engine, shape, static_cast<float> (state.range (3)));

    float position = 0.4f;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            if (movingPosition)
                position = position < 0.9f ? position + 1.0e-4f : 0.1f;
            sum += osc.renderSample (position, 0.0, 0, 0.0f, 0.0f);
        }
        benchmark::DoNotOptimize (sum);
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_Oscillator)
    ->ArgNames ({ "engine", "shape", "movingPos", "drift" })
    ->Args ({ 0, 0, 0, 0 })  // Wavetable
    ->Args ({ 0, 0, 1, 0 })  // Wavetable, position modulated per sample
    ->Args ({ 1, 0, 0, 0 })  // Vintage, saw
    ->Args ({ 1, 1, 0, 0 })  // Vintage, pulse
    ->Args ({ 1, 0, 0, 3 })  // Vintage, saw, drifting
    ->Args ({ 2, 0, 0, 0 })  // Hard Digital, saw
    ->Args ({ 3, 0, 0, 0 })  // Electric, saw
    ->Args ({ 4, 0, 0, 0 })  // FM Operators
    ->Args ({ 4, 0, 0, 3 }); // FM Operators, drifting: coefficients recomputed every sample

// A shaped engine's runs as a voice takes them (128 samples a call, character
// 0.42), on the single-sample path (wide 0) or the AVX2 kernels where the CPU
// has them (wide 1). Args: engine, source shape, drift in cents, wide.
void BM_ShapedRun (benchmark::State& state)
{
    const auto before = kvane::unisonlanes::activeKernelKind();
    if (state.range (3) != 0 && ! kvane::unisonlanes::useKernel (kvane::unisonlanes::KernelKind::avx2))
    {
        state.SkipWithError ("no AVX2");
        return;
    }
    if (state.range (3) == 0)
        kvane::unisonlanes::useKernel (kvane::unisonlanes::KernelKind::scalar);

    kvane::WavetableOscillator osc;
    osc.prepare (rate, nullptr);
    kvane::OscillatorEngineSettings settings;
    settings.engine = static_cast<int> (state.range (0));
    settings.sourceShape = static_cast<int> (state.range (1));
    settings.character = 0.42f;
    settings.drift = static_cast<float> (state.range (2));
    osc.setEngineSettings (settings, kvane::FmSettings {});
    osc.reset();
    osc.setFrequency (220.0);
    osc.resetPhase (0.0);
    osc.startNote (true);

    std::array<float, blockSize> out {};
    for (auto _ : state)
    {
        for (int start = 0; start < blockSize; start += 128)
            osc.renderShapedRun (nullptr, 1, 0, 0.0f, nullptr, 0.0f, std::min (128, blockSize - start), out.data() + start, 1);
        benchmark::DoNotOptimize (out.data());
        benchmark::ClobberMemory();
    }
    setPerSampleCounter (state);
    kvane::unisonlanes::useKernel (before);
}
BENCHMARK (BM_ShapedRun)
    ->ArgNames ({ "engine", "shape", "drift", "wide" })
    ->Args ({ 1, 0, 2, 0 }) // Vintage saw, drifting
    ->Args ({ 1, 0, 2, 1 })
    ->Args ({ 3, 2, 0, 0 }) // Electric triangle
    ->Args ({ 3, 2, 0, 1 })
    ->Args ({ 3, 3, 0, 0 }) // Electric sine
    ->Args ({ 3, 3, 0, 1 })
    ->Args ({ 2, 1, 0, 0 }) // Hard Digital pulse
    ->Args ({ 2, 1, 0, 1 });

// Eight unison copies rendered sample by sample, as a voice runs them: each
// copy's state stays in memory between its calls, but the copies' chains
// overlap. The figure is per copy and sample.
void BM_OscillatorUnison (benchmark::State& state)
{
    constexpr int copies = 8;
    const int engine = static_cast<int> (state.range (0));
    std::array<kvane::WavetableOscillator, copies> oscs;
    for (int c = 0; c < copies; ++c)
    {
        oscs[(size_t) c] = makeOscillator (engine, 0);
        oscs[(size_t) c].setFrequency (440.0 * (1.0 + 0.002 * c));
        oscs[(size_t) c].resetPhase (0.13 * c);
    }

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize / copies; ++i)
            for (auto& osc : oscs)
                sum += osc.renderSample (0.4f, 0.0, 0, 0.0f, 0.0f);
        benchmark::DoNotOptimize (sum);
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_OscillatorUnison)->ArgName ("engine")->DenseRange (0, 4);

// Args: curve x 100. Cycles through attack, decay, sustain and release.
void BM_Envelope (benchmark::State& state)
{
    const float curve = static_cast<float> (state.range (0)) / 100.0f;
    kvane::Envelope env;
    env.prepare (rate);
    kvane::EnvelopeSettings settings;
    settings.attackSeconds = 0.01f;
    settings.decaySeconds = 0.02f;
    settings.sustain = 0.6f;
    settings.releaseSeconds = 0.02f;
    settings.attackCurve = settings.decayCurve = settings.releaseCurve = curve;
    env.setSettings (settings);

    int step = 0;
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            // 4,800-sample note cycle: 480 attack, 960 decay, sustain, 960 release.
            if (step == 0)
                env.noteOn (true);
            else if (step == 3000)
                env.noteOff();
            step = step == 4799 ? 0 : step + 1;
            sum += env.getNextValue();
        }
        benchmark::DoNotOptimize (sum);
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_Envelope)->ArgName ("curveX100")->Arg (0)->Arg (50);

void BM_Lfo (benchmark::State& state)
{
    kvane::Lfo lfo;
    lfo.prepare (rate);
    lfo.setWaveform (static_cast<int> (state.range (0)));
    lfo.setRateHz (3.0f);
    lfo.reset();

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            sum += lfo.getNextValue();
        benchmark::DoNotOptimize (sum);
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_Lfo)->ArgName ("waveform")->Arg (kvane::Lfo::sine)->Arg (kvane::Lfo::triangle)->Arg (kvane::Lfo::sampleAndHold);

// Args: 0 the default shape (equal spacing, straight segments), 1 curved
// segments, 2 custom point times, looped.
void BM_Mseg (benchmark::State& state)
{
    kvane::MsegGenerator mseg;
    mseg.prepare (rate);
    kvane::MsegShape shape;
    shape.mode = kvane::MsegGenerator::loop;
    shape.durationSeconds = 0.25f;
    if (state.range (0) == 1)
        shape.curves.fill (0.6f);
    if (state.range (0) == 2)
    {
        shape.usePointTimes = true;
        shape.times = { 0.0f, 0.05f, 0.2f, 0.3f, 0.5f, 0.6f, 0.9f, 1.0f };
    }
    mseg.setShape (shape);
    mseg.noteOn();

    for (auto _ : state)
    {
        float sum = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            sum += mseg.getNextValue();
        benchmark::DoNotOptimize (sum);
    }
    setPerSampleCounter (state);
}
BENCHMARK (BM_Mseg)->ArgName ("shape")->Arg (0)->Arg (1)->Arg (2);
} // namespace
