// Wavetable library costs on the message thread:
//
// "WavetableBankFromWav/..." turns a 10-second 44.1 kHz stereo WAV into a
// playable bank: "Full" is KorvaneWavetableLibrary::loadBank as an oscillator
// slot calls it (decode, frame-layout detection, extraction, bank build);
// "FromSamples" starts from the decoded samples (detection, extraction and
// bank build only). Target: under 150 ms.
//
// "WavetableLayoutAndFrames" is the detection and extraction alone.
//
// "WavetableRescan500" rescans a user folder of 500 WAVs whose analysis files
// are in place, so no audio is decoded. Target: under 300 ms.

#include "content/KorvaneWavetableLibrary.h"
#include "UserWavetableCopies.h"
#include "content/WavetableFrameLayout.h"
#include "platform/AppDataPaths.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

namespace
{
struct BenchRoot
{
    BenchRoot()
    {
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
        KorvaneWavetableLibrary::getUserWavetableFolder().createDirectory();
    }
    ~BenchRoot()
    {
        kvane::platform::setUserApplicationDataRootOverride ({});
        home.deleteRecursively();
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("korvane-bench-wavetables");
};

void writeWav (const juce::File& file, int channels, int samples)
{
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 44100.0, (unsigned) channels, 24, {}, 0));
    juce::AudioBuffer<float> buffer (channels, samples);
    // A recording-like signal: a swept tone with a slow level change.
    for (int c = 0; c < channels; ++c)
    {
        double phase = 0.0;
        for (int i = 0; i < samples; ++i)
        {
            phase += 2.0 * M_PI * (110.0 + 0.01 * i) / 44100.0;
            buffer.setSample (c, i, (float) (0.6 * std::sin (phase + c) * (0.5 + 0.5 * std::sin (i * 1.0e-4))));
        }
    }
    writer->writeFromAudioSampleBuffer (buffer, 0, samples);
}

void WavetableBankFromWavFull (benchmark::State& state)
{
    BenchRoot root;
    writeWav (KorvaneWavetableLibrary::getUserWavetableFolder().getChildFile ("Ten Seconds.wav"), 2, 441000);
    KorvaneWavetableLibrary library;
    juce::String error;
    for (auto _ : state)
    {
        auto bank = library.loadBank ("user:Ten Seconds.wav", error, false);
        if (bank == nullptr)
            state.SkipWithError (error.toRawUTF8());
        benchmark::DoNotOptimize (bank.get());
        state.counters["frames"] = bank != nullptr ? bank->getNumFrames() : 0;
        state.PauseTiming();
        bank.reset(); // the cache holds it weakly: the next load builds again
        state.ResumeTiming();
    }
}

void WavetableBankFromWavFromSamples (benchmark::State& state)
{
    BenchRoot root;
    const auto file = KorvaneWavetableLibrary::getUserWavetableFolder().getChildFile ("Ten Seconds.wav");
    writeWav (file, 2, 441000);
    std::vector<float> samples;
    double rate = 0.0;
    juce::String error;
    KorvaneWavetableLibrary::decodeWav (file, samples, rate, error);
    for (auto _ : state)
    {
        const kvane::SampleView view { samples.data(), samples.size() };
        const auto layout = kvane::detectWavetableFrameLayout (view);
        const auto frames = kvane::extractWavetableFrames (view, layout);
        auto bank = kvane::WavetableBank::createFromFrames (frames, "Ten Seconds");
        benchmark::DoNotOptimize (bank.get());
    }
}

// The library's own share of FromSamples: detection and extraction alone.
void WavetableLayoutAndFrames (benchmark::State& state)
{
    BenchRoot root;
    const auto file = KorvaneWavetableLibrary::getUserWavetableFolder().getChildFile ("Ten Seconds.wav");
    writeWav (file, 2, 441000);
    std::vector<float> samples;
    double rate = 0.0;
    juce::String error;
    KorvaneWavetableLibrary::decodeWav (file, samples, rate, error);
    for (auto _ : state)
    {
        const kvane::SampleView view { samples.data(), samples.size() };
        const auto frames = kvane::extractWavetableFrames (view, kvane::detectWavetableFrameLayout (view));
        benchmark::DoNotOptimize (frames.data());
    }
}

void WavetableRescan500 (benchmark::State& state)
{
    BenchRoot root;
    const auto folder = KorvaneWavetableLibrary::getUserWavetableFolder();
    const auto seed = folder.getChildFile ("seed.wav");
    writeWav (seed, 1, 2048);
    fillWithUserTableCopies (folder, seed, 500, "Table ");

    KorvaneWavetableLibrary library;
    for (auto _ : state)
    {
        library.rescan();
        benchmark::DoNotOptimize (library.getEntries().data());
    }
    state.counters["entries"] = (double) library.getEntries().size();
}
} // namespace

BENCHMARK (WavetableBankFromWavFull)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (WavetableBankFromWavFromSamples)->Unit (benchmark::kMillisecond)->MinTime (2.0);
BENCHMARK (WavetableLayoutAndFrames)->Unit (benchmark::kMillisecond)->MinTime (1.0);
BENCHMARK (WavetableRescan500)->Unit (benchmark::kMillisecond)->MinTime (2.0);
