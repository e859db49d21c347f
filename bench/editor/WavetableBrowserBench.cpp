// The wavetable browser with 500 wavetables in the catalogue (the factory set
// and 499 user WAVs, ten of them 256-frame tables):
// - one keystroke in the search: the filter over the catalogue, the list's
//   rows and the selection, as the search field's change runs them (target:
//   under 10 ms; the text alternates between "sa" and "saw");
// - the audition render the processor runs on the calling thread for one
//   selection (86,400 samples; target: under 5 ms on the message thread);
// - a whole selection as a click runs it: the bank (from the recent banks,
//   or built from its WAV), the details and the audition handed to the audio
//   thread (target: heard within 50 ms);
// - the first selection of a 256-frame user table as the user meets it: from
//   the click until its audition waits for the audio thread, with the longest
//   the message thread was held on the way (target: heard within 50 ms, no
//   stall over 5 ms);
// - selecting a long user recording (a 48 MB stereo WAV): from the click
//   until its source overview and its preview are in, the longest the
//   message thread was held on the way (target: no stall over 5 ms);
// - a full paint of the browser.

#include "editor/pages/WavetablePage.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace juce
{
// JUCE's own one-message step of the Linux message loop (this build has no
// modal loops, so no runDispatchLoopUntil).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
void writeSineWav (const juce::File& file, int samples, double period)
{
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return;
    stream.release();
    std::vector<float> data ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        data[(size_t) i] = 0.7f * (float) std::sin (2.0 * M_PI * i / period);
    const float* channels[] { data.data() };
    writer->writeFromFloatArrays (channels, 1, samples);
}

// 16-bit stereo: 12,000,000 sample frames are 48 MB of audio, four minutes
// at 48 kHz, within the library's limit of 2^24 samples.
void writeLongRecording (const juce::File& file, int frames)
{
    auto stream = file.createOutputStream();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
    if (writer == nullptr)
        return;
    stream.release();
    constexpr int chunk = 1 << 16;
    juce::AudioBuffer<float> block (2, chunk);
    for (int done = 0; done < frames; done += chunk)
    {
        const int n = std::min (chunk, frames - done);
        for (int i = 0; i < n; ++i)
        {
            // A slow swell over a drifting tone: a shape the overview shows.
            const double t = (double) (done + i) / 48000.0;
            const float value = (float) (0.6 * std::sin (0.05 * t) * std::sin (2.0 * M_PI * (110.0 + 3.0 * std::sin (t)) * t));
            block.setSample (0, i, value);
            block.setSample (1, i, -value);
        }
        writer->writeFromAudioSampleBuffer (block, 0, n);
    }
}

constexpr const char* longRecordingId = "user:Long Field Recording.wav";

struct WavetableBenchWorld
{
    WavetableBenchWorld()
    {
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
        const auto folder = KorvaneWavetableLibrary::getUserWavetableFolder();
        folder.createDirectory();
        const char* words[] { "Saw", "Glass", "Pad", "Vox", "Metal", "Warm", "Noise", "Bell", "Sub", "Air" };
        for (int i = 0; i < 489; ++i)
            writeSineWav (folder.getChildFile (juce::String (words[i % 10]) + " " + words[(i / 10) % 10] + " "
                                               + juce::String (i) + ".wav"),
                          i % 50 == 0 ? 8 * 2048 : 2048, 2048.0 / (1 + i % 7));
        // Ten 256-frame tables: more than the library keeps as recent banks,
        // so selecting them in turn builds each bank from its WAV again.
        for (int i = 0; i < 10; ++i)
            writeSineWav (folder.getChildFile ("Zz Large " + juce::String (i) + ".wav"), 256 * 2048, 2048.0 / (1 + i));
        writeLongRecording (folder.getChildFile ("Long Field Recording.wav"), 12000000);
        processor = std::make_unique<KorvaneAudioProcessor>();
        processor->prepareToPlay (48000.0, 256);
        browser = std::make_unique<KorvaneWavetableBrowser> (*processor);
        browser->setLookAndFeel (&lookAndFeel);
        browser->setSize (1600, 915);
        browser->setVisible (true);
    }

    ~WavetableBenchWorld()
    {
        browser->setLookAndFeel (nullptr);
        browser.reset();
        processor.reset();
        kvane::platform::setUserApplicationDataRootOverride ({});
        home.deleteRecursively();
    }

    static WavetableBenchWorld& get()
    {
        static WavetableBenchWorld world;
        return world;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    juce::File home = juce::File::createTempFile ("korvane-bench-wavetables");
    KorvaneLookAndFeel lookAndFeel;
    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::unique_ptr<KorvaneWavetableBrowser> browser;
};

void WavetableBrowserSearchKeystroke (benchmark::State& state)
{
    auto& world = WavetableBenchWorld::get();
    auto& browser = *world.browser;
    if (world.processor->getWavetableLibrary().getEntries().size() < 500)
        state.SkipWithError ("catalogue smaller than 500");
    bool longer = false;
    for (auto _ : state)
    {
        longer = ! longer;
        browser.getSearchEditor().setText (longer ? "saw" : "sa", false);
        browser.refreshList();
        benchmark::DoNotOptimize (browser.getVisibleIds().size());
    }
}
BENCHMARK (WavetableBrowserSearchKeystroke)->Unit (benchmark::kMillisecond);

void WavetableAuditionRender (benchmark::State& state)
{
    auto& world = WavetableBenchWorld::get();
    juce::String error;
    const auto bank = world.processor->getWavetableLibrary().loadBank (state.range (0) == 0 ? "factory:core" : "user:Saw Saw 0.wav",
                                                                        error, false);
    if (bank == nullptr)
        state.SkipWithError ("no bank");
    for (auto _ : state)
        world.processor->auditionWavetable (bank);
    world.processor->stopWavetableAudition();
}
BENCHMARK (WavetableAuditionRender)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// Selects a row and runs the message thread until its audition waits for
// the audio thread (a bank built on the library's worker arrives as a
// message). Returns the longest the message thread was held on the way: the
// click, or any one message it ran.
double selectUntilHeard (KorvaneWavetableBrowser& browser, WavetableAuditionBuffer& audition, int row,
                         double* clickMs = nullptr)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); };
    const auto clicked = Clock::now();
    browser.getList().selectRow (row);
    double longest = ms (Clock::now() - clicked);
    if (clickMs != nullptr)
        *clickMs = longest;
    for (;;)
    {
        audition.acquireLatest();
        if (audition.isPlaying() || ms (Clock::now() - clicked) > 2000.0)
            return longest;
        const auto start = Clock::now();
        if (juce::dispatchNextMessageOnSystemQueue (true))
            longest = std::max (longest, ms (Clock::now() - start));
        else
            std::this_thread::yield();
    }
}

void WavetableSelectionToAudition (benchmark::State& state)
{
    auto& world = WavetableBenchWorld::get();
    auto& browser = *world.browser;
    auto& audition = world.processor->getAuditionBuffer();
    browser.getSearchEditor().setText ({}, false);
    browser.refreshList();
    // Eight rows come back from the library's recent banks; sixty-four rows
    // mostly build their bank from the WAV (its first selection).
    const int rows = (int) state.range (0);
    int row = 0;
    double longest = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        audition.acquireLatest();
        audition.silence();
        row = (row + 1) % rows;
        if (row == browser.getList().getSelectedRow())
            row = (row + 1) % rows; // selected already: nothing would be heard
        state.ResumeTiming();
        longest = std::max (longest, selectUntilHeard (browser, audition, row));
    }
    world.processor->stopWavetableAudition();
    state.counters["longest_stall_ms"] = longest;
}
BENCHMARK (WavetableSelectionToAudition)->Arg (8)->Arg (64)->Unit (benchmark::kMillisecond);

// Selecting 256-frame user tables in turn: the click alone, which is all a
// first selection holds the message thread for when the bank is built on
// the library's worker (what it built meanwhile is let go unheard).
void WavetableSelectionOfALargeTableFirstLoad (benchmark::State& state)
{
    auto& world = WavetableBenchWorld::get();
    auto& browser = *world.browser;
    browser.getSearchEditor().setText ("Zz Large", false);
    browser.refreshList();
    int row = 0;
    for (auto _ : state)
    {
        row = (row + 1) % browser.getNumRows();
        browser.getList().selectRow (row);
        world.processor->getAuditionBuffer().acquireLatest();
    }
    world.processor->stopWavetableAudition();
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}
}
BENCHMARK (WavetableSelectionOfALargeTableFirstLoad)->Unit (benchmark::kMillisecond);

// Selecting 256-frame user tables in turn, each bank built from its WAV,
// timed from the click until the audition waits for the audio thread: the
// click and every message the message thread runs until then are timed one
// by one, and the longest of them is the selection's stall (the longest
// over all selections, and their median, are reported; "longest_click_ms"
// is the click alone). Work the page hands to a worker shows in "heard_ms",
// not in the stalls. Pin to two cores, so that the worker does not take the
// message thread's core.
void WavetableSelectionOfALargeTableHeard (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); };
    auto& world = WavetableBenchWorld::get();
    auto& browser = *world.browser;
    auto& audition = world.processor->getAuditionBuffer();
    browser.getSearchEditor().setText ("Zz Large", false);
    browser.refreshList();
    while (juce::dispatchNextMessageOnSystemQueue (true)) {}

    std::vector<double> stalls, heard, clicks;
    int row = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        audition.acquireLatest();
        audition.silence();
        row = (row + 1) % browser.getNumRows();
        state.ResumeTiming();

        const auto clicked = Clock::now();
        double click = 0.0;
        const double longest = selectUntilHeard (browser, audition, row, &click);
        clicks.push_back (click);
        heard.push_back (ms (Clock::now() - clicked));
        stalls.push_back (longest);
    }
    world.processor->stopWavetableAudition();
    if (! stalls.empty())
    {
        std::sort (heard.begin(), heard.end());
        std::sort (stalls.begin(), stalls.end());
        state.counters["stall_median_ms"] = stalls[stalls.size() / 2];
        state.counters["longest_stall_ms"] = stalls.back();
        state.counters["longest_click_ms"] = *std::max_element (clicks.begin(), clicks.end());
        state.counters["heard_median_ms"] = heard[heard.size() / 2];
        state.counters["heard_max_ms"] = heard.back();
    }
}
BENCHMARK (WavetableSelectionOfALargeTableHeard)->Unit (benchmark::kMillisecond)->Iterations (40);

// Selecting a long user recording (48 MB), in turn with the factory set:
// from the click until its source overview and its preview are in, the
// click and every message the message thread runs are timed one by one, and
// the longest of them is the selection's stall ("longest_stall_ms" over all
// selections, and their median; "longest_click_ms" is the click alone;
// "ready_median_ms" and "ready_max_ms" the time until both were in). The first selection also
// builds its bank ("first_stall_ms"); later ones take it from the library's
// recent banks, so what remains is reading the file's overview. Pin to two cores, so that
// the worker does not take the message thread's core.
void WavetableSelectionOfALongRecording (benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const auto ms = [] (Clock::duration d) { return std::chrono::duration<double, std::milli> (d).count(); };
    auto& world = WavetableBenchWorld::get();
    auto& browser = *world.browser;
    browser.getSearchEditor().setText ({}, false);
    browser.refreshList();
    const auto& ids = browser.getVisibleIds();
    const int longRow = (int) (std::find (ids.begin(), ids.end(), longRecordingId) - ids.begin());
    if (longRow >= (int) ids.size())
        state.SkipWithError ("no long recording");
    const auto ready = [&browser] {
        return browser.getSelectedId() == longRecordingId && browser.getSourceOverview().valid
               && ! browser.isPreviewBankPending();
    };

    std::vector<double> stalls, readyTimes, clicks;
    for (auto _ : state)
    {
        state.PauseTiming();
        browser.getList().selectRow (0); // the factory set: nothing to read or build
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        world.processor->getAuditionBuffer().acquireLatest();
        world.processor->getAuditionBuffer().silence();
        state.ResumeTiming();

        const auto clicked = Clock::now();
        browser.getList().selectRow (longRow);
        double longest = ms (Clock::now() - clicked);
        clicks.push_back (longest);
        while (! ready() && ms (Clock::now() - clicked) < 10000.0)
        {
            const auto start = Clock::now();
            if (juce::dispatchNextMessageOnSystemQueue (true))
                longest = std::max (longest, ms (Clock::now() - start));
            else
                std::this_thread::yield();
        }
        readyTimes.push_back (ms (Clock::now() - clicked));
        stalls.push_back (longest);
    }
    world.processor->stopWavetableAudition();
    if (! ready())
        state.SkipWithError ("the long recording's overview or preview never came");
    if (! stalls.empty())
    {
        state.counters["first_stall_ms"] = stalls.front();
        std::sort (stalls.begin(), stalls.end());
        std::sort (readyTimes.begin(), readyTimes.end());
        state.counters["stall_median_ms"] = stalls[stalls.size() / 2];
        state.counters["longest_stall_ms"] = stalls.back();
        state.counters["longest_click_ms"] = *std::max_element (clicks.begin(), clicks.end());
        state.counters["ready_median_ms"] = readyTimes[readyTimes.size() / 2];
        state.counters["ready_max_ms"] = readyTimes.back();
    }
}
BENCHMARK (WavetableSelectionOfALongRecording)->Unit (benchmark::kMillisecond)->Iterations (20);

// A full paint of the browser at 1.0 with the factory set selected (target: under 16 ms).
void WavetableBrowserFullPaint (benchmark::State& state)
{
    auto& world = WavetableBenchWorld::get();
    auto& browser = *world.browser;
    browser.getSearchEditor().setText ({}, false);
    browser.refreshList();
    browser.getList().selectRow (0);
    juce::Image image (juce::Image::ARGB, browser.getWidth(), browser.getHeight(), true);
    for (auto _ : state)
    {
        juce::Graphics g (image);
        browser.paintEntireComponent (g, true);
    }
}
BENCHMARK (WavetableBrowserFullPaint)->Unit (benchmark::kMillisecond);
} // namespace
