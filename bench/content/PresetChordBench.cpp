// Every built-in preset playing a full chord in real time, without the editor:
// "PresetChord/<preset name>" loads the preset through the preset library as a
// host loads it (one block after loading, then the message thread's poll that
// makes its effects' buffers), strikes a 16-note chord (notes 36, 39, ... 81,
// velocity 100) at the start of one block and holds it for 6 s at 48 kHz in
// 256-sample blocks. Every block's processBlock is timed against the 5.33 ms
// of audio it stands for; the counters give the mean, the 99th percentile and
// the worst block as a percentage of real time (the chord's first block
// included, and also on its own as "first_pct"). The time is the thread's CPU
// time, which on a quiet pinned core is the block's wall time, and which other
// programs on a busy machine do not stretch; "wall_mean_pct" and
// "wall_worst_pct" give the wall time as well.
//
// One preset alone, for a profile:
//   taskset -c 3 build/bench/korvane_bench --benchmark_filter='PresetChord/Dark Reactor Pad$'
// KORVANE_CHORD_SECONDS shortens the chord (under callgrind, say).
// KORVANE_CHORD_HASH=1 adds "out_hash", 32 bits of a hash of every output
// sample's bits, so that speed work can show it kept each preset's sound bit
// for bit (the same figure before and after); hashing is outside the timed span.
// KORVANE_CHORD_BLOCKS=<folder> writes "<preset name>.txt" there, one line per
// block (its index and CPU share), so that a worst block can be found again and
// told apart from the machine's noise: the same block worst in every round is
// the engine's.
// KORVANE_CHORD_NOTE_START=<n> strikes the chord in a block of n samples of its
// own before the 256-sample blocks and gives its CPU time as "note_start_pct"
// (of a 256-sample block's real time): with n = 1 that is the 16 note starts
// alone, which tells them from the first full block's render of voices whose
// memory is still cold. The blocks that follow hold no note-on, and the output
// (and its hash) is not the usual chord's.
//
// What the stand-alone's audio thread does beyond this, so that the two can be
// compared on the same preset (bench/standalone-cpu):
// KORVANE_CHORD_EDITOR=1 asks the processor for what an open editor with visual
// feedback on asks of every block: the engine's live state and scope for the
// displays, and the output peaks for the meters.
// KORVANE_CHORD_VELOCITY=<1..127> strikes the chord at that velocity rather than
// 100 (a click on the on-screen keyboard gives its velocity from how far down
// the key it lands).
// KORVANE_CHORD_FROM=<seconds> takes the mean, p99 and worst over the blocks
// from that time on only, as the stand-alone is measured over a chord held for
// a while ("first_pct" stays the chord's first block).
// KORVANE_CHORD_PACED=1 plays the blocks in real time, each started 5.33 ms
// after the one before, as an audio device calls for them, rather than back to
// back: between blocks the thread sleeps, and what else the core runs then
// (or the idle core's own state) is what the next block finds in the caches.

#include "content/factory/BuiltInPresetList.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr double blockMicroseconds = 1.0e6 * blockSize / rate;

double threadMicroseconds() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return 1.0e6 * static_cast<double> (t.tv_sec) + 1.0e-3 * static_cast<double> (t.tv_nsec);
}

struct Shares
{
    double mean = 0.0, p99 = 0.0, worst = 0.0;
};

Shares sharesOf (std::vector<double> percent)
{
    Shares s;
    for (double p : percent)
        s.mean += p;
    s.mean /= static_cast<double> (percent.size());
    std::sort (percent.begin(), percent.end());
    const auto at99 = static_cast<std::size_t> (std::ceil (0.99 * static_cast<double> (percent.size()))) - 1;
    s.p99 = percent[std::min (at99, percent.size() - 1)];
    s.worst = percent.back();
    return s;
}

int chordBlocks()
{
    double seconds = 6.0;
    if (const char* text = std::getenv ("KORVANE_CHORD_SECONDS"))
        seconds = std::clamp (std::atof (text), 0.01, 600.0);
    return std::max (1, static_cast<int> (seconds * rate / blockSize + 0.5));
}

int chordVelocity()
{
    const char* text = std::getenv ("KORVANE_CHORD_VELOCITY");
    return text != nullptr ? std::clamp (std::atoi (text), 1, 127) : 100;
}

// The first block the shares are taken over.
std::size_t measuredFrom (int blocks)
{
    const char* text = std::getenv ("KORVANE_CHORD_FROM");
    if (text == nullptr)
        return 0;
    const auto first = static_cast<int> (std::max (0.0, std::atof (text)) * rate / blockSize + 0.5);
    return static_cast<std::size_t> (std::clamp (first, 0, blocks - 1));
}

bool pacedInRealTime()
{
    const char* text = std::getenv ("KORVANE_CHORD_PACED");
    return text != nullptr && *text != 0 && *text != '0';
}

bool asEditorOpen()
{
    const char* text = std::getenv ("KORVANE_CHORD_EDITOR");
    return text != nullptr && *text != 0 && *text != '0';
}

int noteStartSamples()
{
    const char* text = std::getenv ("KORVANE_CHORD_NOTE_START");
    return text != nullptr ? std::clamp (std::atoi (text), 0, blockSize) : 0;
}

void writeBlockShares (const std::string& presetName, const std::vector<double>& percent)
{
    const char* folder = std::getenv ("KORVANE_CHORD_BLOCKS");
    if (folder == nullptr || *folder == 0)
        return;
    std::ofstream out (std::string (folder) + "/" + presetName + ".txt");
    for (std::size_t b = 0; b < percent.size(); ++b)
        out << b << ' ' << percent[b] << '\n';
}

void playPresetChord (benchmark::State& state, int builtInIndex, std::string presetName)
{
    // Made and ended with every run, inside main: JUCE must shut down before
    // the program's static objects go. The processor keeps its per-user files
    // in a private folder.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto home = juce::File::createTempFile ("korvane-bench-preset-chord");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);

    const int blocks = chordBlocks();
    const bool hashing = std::getenv ("KORVANE_CHORD_HASH") != nullptr;
    std::uint64_t hash = 14695981039346656037ull;
    std::vector<double> percent ((std::size_t) blocks), wallPercent ((std::size_t) blocks);
    for (auto _ : state)
    {
        auto processor = std::make_unique<KorvaneAudioProcessor>();
        processor->prepareToPlay (rate, blockSize);
        if (! processor->getPresetLibrary().loadFactoryPreset (builtInIndex))
        {
            state.SkipWithError ("the preset did not load");
            break;
        }
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();
        juce::MidiBuffer none;
        if (asEditorOpen())
        {
            processor->getEngine().setUiSnapshotEnabled (true);
            processor->peakMeteringEnabled.store (true);
        }
        processor->processBlock (buffer, none);
        processor->updateFxSlotBuffers();

        juce::MidiBuffer chord;
        for (int note = 36; note <= 81; note += 3)
            chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) chordVelocity()), 0);

        if (const int samples = noteStartSamples(); samples > 0)
        {
            juce::AudioBuffer<float> first (2, samples);
            first.clear();
            const double cpuStart = threadMicroseconds();
            processor->processBlock (first, chord);
            state.counters["note_start_pct"] = 100.0 * (threadMicroseconds() - cpuStart) / blockMicroseconds;
            chord.clear();
        }

        const bool paced = pacedInRealTime();
        const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration> (
            std::chrono::duration<double, std::micro> (blockMicroseconds));
        auto due = std::chrono::steady_clock::now();
        for (int b = 0; b < blocks; ++b)
        {
            if (paced)
            {
                // A block that ran late starts the next at once, as a device
                // catching up would, without owing the time it lost.
                due = std::max (due + period, std::chrono::steady_clock::now() - period);
                std::this_thread::sleep_until (due);
            }
            buffer.clear();
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = threadMicroseconds();
            processor->processBlock (buffer, b == 0 ? chord : none);
            const double cpuEnd = threadMicroseconds();
            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));
            if (hashing)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        std::uint32_t bits;
                        std::memcpy (&bits, buffer.getReadPointer (ch) + i, sizeof bits);
                        hash = (hash ^ bits) * 1099511628211ull;
                    }
            percent[(std::size_t) b] = 100.0 * (cpuEnd - cpuStart) / blockMicroseconds;
            wallPercent[(std::size_t) b] = 100.0 * std::chrono::duration<double, std::micro> (end - start).count() / blockMicroseconds;
        }
        state.counters["voices"] = processor->getEngine().getActiveVoiceCount();
        processor->releaseResources();
    }

    if (! state.error_occurred())
    {
        const auto from = static_cast<std::ptrdiff_t> (measuredFrom (blocks));
        const auto cpu = sharesOf ({ percent.begin() + from, percent.end() });
        const auto wall = sharesOf ({ wallPercent.begin() + from, wallPercent.end() });
        state.counters["first_pct"] = percent.front();
        state.counters["mean_pct"] = cpu.mean;
        state.counters["p99_pct"] = cpu.p99;
        state.counters["worst_pct"] = cpu.worst;
        state.counters["wall_mean_pct"] = wall.mean;
        state.counters["wall_worst_pct"] = wall.worst;
        if (hashing)
            state.counters["out_hash"] = static_cast<double> ((hash ^ (hash >> 32)) & 0xffffffffu);
        writeBlockShares (presetName, percent);
    }

    kvane::platform::setUserApplicationDataRootOverride ({});
    home.deleteRecursively();
}

// One benchmark per built-in preset, named after it, so a filter picks one.
const bool registered = [] {
    std::size_t count = 0;
    const auto* rows = kvane::builtInPresetRows (count);
    for (std::size_t i = 0; i < count; ++i)
        benchmark::RegisterBenchmark ((std::string ("PresetChord/") + rows[i].name).c_str(), playPresetChord, (int) i, std::string (rows[i].name))
            ->Iterations (1)
            ->Unit (benchmark::kMillisecond);
    return true;
}();
} // namespace
