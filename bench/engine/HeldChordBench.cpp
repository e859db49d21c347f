// A chord held for a minute, as the editor watches it: the default patch
// (osc2 at -100 dB, so its copies only keep their phases running), C4, E4 and
// G4 held from the first block, 48 kHz in 256-sample blocks, the engine
// publishing its live state every block and the state read after each. Every
// block (render and read) is timed, and the median over the first second of
// the minute ("first_second_us"), over the last second ("last_second_us") and
// their ratio ("last_over_first") reported; then one more block releases the
// chord ("release_block_us").
//
// "HeldChordSilentOscillator": a silent oscillator's phase must cost the same
// however long the chord has been held, so the ratio stays near 1.
// "HeldChordLoopingEnvelopes": envelopes 2-4 also loop every few
// milliseconds, routed nowhere, so their steps are only counted between the
// samples the live state is published on. "HeldChordLoopingEnvelopesUnwatched"
// is the same with the editor closed: nothing publishes, the counted steps
// are owed for the whole minute unless something takes them, and the release,
// which settles every modulator first, pays for whatever is owed.

#include "engine/EngineEvent.h"
#include "engine/SynthEngine.h"
#include "engine/snapshot/EngineParameters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int seconds = 60;
constexpr int blocks = static_cast<int> (seconds * rate / blockSize);
constexpr int blocksPerSecond = static_cast<int> (rate / blockSize + 0.5);

double medianOf (std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t> (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

void holdChord (benchmark::State& state, bool loopingEnvelopes, bool watched)
{
    auto parameters = std::make_unique<kvane::EngineParameters>();
    if (loopingEnvelopes)
    {
        // Each rises and falls in a few milliseconds, a step of sustain
        // between, and starts over from there.
        for (std::size_t e = 0; e < 3; ++e)
        {
            auto& envelope = parameters->modEnvelopes[e];
            envelope.attackSeconds = 0.001f * static_cast<float> (e + 1);
            envelope.decaySeconds = 0.0015f;
            envelope.sustain = 0.3f;
            envelope.loop = true;
        }
    }
    std::vector<double> blockMicroseconds ((std::size_t) blocks);
    std::vector<float> left (blockSize), right (blockSize);

    for (auto _ : state)
    {
        auto engine = std::make_unique<kvane::SynthEngine>();
        engine->prepare (rate, blockSize);
        engine->applyParameters (*parameters);
        engine->setUiSnapshotEnabled (watched);

        std::array<kvane::EngineEvent, 3> chord;
        for (std::size_t i = 0; i < chord.size(); ++i)
        {
            chord[i].type = kvane::EngineEventType::noteOn;
            chord[i].note = std::array { 60, 64, 67 }[i];
            chord[i].velocity = 0.8f;
        }

        for (int b = 0; b < blocks; ++b)
        {
            const auto start = std::chrono::steady_clock::now();
            engine->applyParameters (*parameters, false);
            engine->render (left.data(), right.data(), blockSize, b == 0 ? chord.data() : nullptr, b == 0 ? 3 : 0);
            const auto live = engine->readUiSnapshot();
            benchmark::DoNotOptimize (live.oscillatorPhases);
            benchmark::DoNotOptimize (left.data());
            const auto end = std::chrono::steady_clock::now();
            blockMicroseconds[(std::size_t) b] = std::chrono::duration<double, std::micro> (end - start).count();
        }
        if (engine->getActiveVoiceCount() != 3)
            state.SkipWithError ("the chord did not hold");

        auto release = chord;
        for (auto& event : release)
            event.type = kvane::EngineEventType::noteOff;
        const auto start = std::chrono::steady_clock::now();
        engine->applyParameters (*parameters, false);
        engine->render (left.data(), right.data(), blockSize, release.data(), 3);
        const auto live = engine->readUiSnapshot();
        benchmark::DoNotOptimize (live.oscillatorPhases);
        benchmark::DoNotOptimize (left.data());
        const auto end = std::chrono::steady_clock::now();
        state.counters["release_block_us"] = std::chrono::duration<double, std::micro> (end - start).count();
    }

    const auto first = medianOf ({ blockMicroseconds.begin(), blockMicroseconds.begin() + blocksPerSecond });
    const auto last = medianOf ({ blockMicroseconds.end() - blocksPerSecond, blockMicroseconds.end() });
    state.counters["first_second_us"] = first;
    state.counters["last_second_us"] = last;
    state.counters["last_over_first"] = last / first;
}
BENCHMARK_CAPTURE (holdChord, silentOscillator, false, true)
    ->Name ("HeldChordSilentOscillator")
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (holdChord, loopingEnvelopes, true, true)
    ->Name ("HeldChordLoopingEnvelopes")
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (holdChord, loopingEnvelopesUnwatched, true, false)
    ->Name ("HeldChordLoopingEnvelopesUnwatched")
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
} // namespace
