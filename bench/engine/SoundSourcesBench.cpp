// Per-sample cost of the sound sources at 48 kHz: one oscillator copy of each
// engine, the envelope, the LFO and the MSEG. Each iteration renders one block
// of 4,096 samples; the "ns_per_sample" counter is the figure to compare.

#include "engine/Envelope.h"
#include "engine/Lfo.h"
#include "engine/MsegGenerator.h"
#include "engine/WavetableBank.h"
#include "engine/WavetableOscillator.h"

#include <benchmark/benchmark.h>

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

kvane::WavetableOscillator makeOscillator (int engine, int shape)
{
    kvane::WavetableOscillator osc;
    osc.prepare (rate, &kvane::WavetableBank::getFactoryBank());
    kvane::OscillatorEngineSettings settings;
    settings.engine = engine;
    settings.sourceShape = shape;
    settings.drift = engine == 0 ? 0.0f : 3.0f; // the slow pitch drift runs in engines 1 to 4
    osc.setEngineSettings (settings, kvane::FmSettings {});
    osc.setFrequency (440.0);
    osc.resetPhase (0.0);
    osc.startNote (true);
    return osc;
}

// Args: engine, source shape, position modulated every sample (0/1).
void BM_Oscillator (benchmark::State& state)
{
    const int engine = static_cast<int> (state.range (0));
    const int shape = static_cast<int> (state.range (1));
    const bool movingPosition = state.range (2) != 0;
    auto osc = makeOscillator (engine, shape);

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
    ->ArgNames ({ "engine", "shape", "movingPos" })
    ->Args ({ 0, 0, 0 })  // Wavetable
    ->Args ({ 0, 0, 1 })  // Wavetable, position modulated per sample
    ->Args ({ 1, 0, 0 })  // Vintage, saw
    ->Args ({ 1, 1, 0 })  // Vintage, pulse
    ->Args ({ 2, 0, 0 })  // Hard Digital, saw
    ->Args ({ 3, 0, 0 })  // Electric, saw
    ->Args ({ 4, 0, 0 }); // FM Operators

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
