// What the open editor leaves to the sound, measured as the stand-alone runs
// it. The editor sits in a real window on the X display (run it under
// xvfb-run with a 1920 x 1080 screen; JUCE paints in software on Linux), made
// by a processor that knows itself as the stand-alone's, so the editor takes
// the stand-alone's first-open scale (the largest whose window fits the
// screen: 100 % there) and its window rules; the visual settings are a new
// user's (visual feedback 2). A built-in preset plays the 16-note chord the
// other benches play (36, 39, ... 81) in real time (another thread calls
// processBlock every 256 samples at 48 kHz, on the wall clock), and the
// message thread runs its own loop as the stand-alone's does. For each page
// with Init and the presets that cost HOME most, and for HOME with visual
// feedback off, it reports:
// - cpu_share_pct: the message thread's own processor time
//   (CLOCK_THREAD_CPUTIME_ID) against the wall clock over the measured time;
// - max_wait_ms: the longest wait of a posted message: another thread posts a
//   timestamped callAsync every 5 ms, and its wait is the time until the
//   message thread runs it (a message still waiting at the end counts too);
// - frames_per_s: the frames the window painted a second;
// - audio_late_pct: the share of audio blocks that started later than their
//   real-time slot (what the listener would hear as a drop-out).
// A case is chosen by filter, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 4,5 build/bench/korvane_bench \
//       --benchmark_filter='EditorCpuShare/home/nuclear-atmosphere/'
// KORVANE_CPU_SHARE_SECONDS sets the measured seconds of a case (default 4),
// for a longer look with perf, and KORVANE_CPU_SHARE_SCALE (0.75 ... 1.5) the
// UI scale in place of the stand-alone's first choice. bench/standalone-cpu
// measures the real program the same way (JACK, a window manager, the notes
// latched on its keyboard); on the same two cores, page, preset and notes
// the two agree within a few points. Targets: at most 25 % of a core on every page with any preset, 5 %
// with visual feedback off; no posted message waits more than 50 ms. Pin the
// run (taskset) and compare figures of one run: other programs share the
// machine.

#include "content/KorvanePresetLibrary.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/game/KorvaneVectorBreakPanel.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own one-message step of the Linux message loop (this build has no
// modal loops, so no runDispatchLoopUntil).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using Clock = std::chrono::steady_clock;

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

// Plays the held chord in real time: one block of 256 samples every
// 256 / 48000 s on the wall clock, as an audio device would ask for them.
class RealTimeAudio
{
public:
    explicit RealTimeAudio (KorvaneAudioProcessor& p) : processor (p) {}
    ~RealTimeAudio() { stop(); }

    void start()
    {
        stop();
        running = true;
        lateBlocks = 0;
        blocks = 0;
        thread = std::thread ([this] { run(); });
    }
    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }
    double latePercent() const { return blocks == 0 ? 0.0 : 100.0 * (double) lateBlocks / (double) blocks; }
    void resetCounts()
    {
        lateBlocks = 0;
        blocks = 0;
    }

private:
    static constexpr int blockSize = 256;
    static constexpr double sampleRate = 48000.0;

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int note = 36; note <= 81; note += 3)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.85f), 0);
        const auto period = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        auto due = Clock::now();
        while (running)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
            midi.clear();
            ++blocks;
            due += period;
            const auto now = Clock::now();
            if (now > due)
            {
                ++lateBlocks;
                due = now; // a late block is lost time, not a debt
            }
            else
                std::this_thread::sleep_until (due);
        }
        juce::MidiBuffer off;
        for (int note = 36; note <= 81; note += 3)
            off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        buffer.clear();
        processor.processBlock (buffer, off);
    }

    KorvaneAudioProcessor& processor;
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<int> lateBlocks { 0 }, blocks { 0 };
};

// Posts a timestamped message every 5 ms; the message thread notes how long
// each waited.
class PostedMessageProbe
{
public:
    void start()
    {
        posted = 0;
        answered = 0;
        longestWait = 0.0;
        postTimes.assign (20000, Clock::time_point {});
        running = true;
        thread = std::thread ([this] {
            while (running && posted < (int) postTimes.size())
            {
                const int index = posted;
                postTimes[(size_t) index] = Clock::now();
                posted = index + 1;
                juce::MessageManager::callAsync ([this, index] {
                    longestWait = std::max (longestWait, secondsSince (postTimes[(size_t) index]));
                    answered = std::max (answered.load(), index + 1);
                });
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });
    }
    // Stops posting; a message still unanswered counts with its age so far.
    double stopAndTakeLongestWaitMs()
    {
        running = false;
        if (thread.joinable())
            thread.join();
        double wait = longestWait;
        if (const int first = answered; first < posted)
            wait = std::max (wait, secondsSince (postTimes[(size_t) first]));
        return 1000.0 * wait;
    }

private:
    std::vector<Clock::time_point> postTimes;
    std::thread thread;
    std::atomic<bool> running { false };
    std::atomic<int> posted { 0 }, answered { 0 };
    double longestWait = 0.0; // message thread only
};

// A clear layer over the whole window that counts the frames painted: every
// frame that paints any part of the window paints a part of it.
struct FrameCounter final : juce::Component
{
    FrameCounter()
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }
    void paint (juce::Graphics&) override { ++frames; }
    int frames = 0;
};

// The stand-alone's window: JUCE's document window with its own title bar
// and the editor as its content, as JUCE's stand-alone wrapper builds it.
struct StandaloneWindow final : juce::DocumentWindow
{
    StandaloneWindow()
        : juce::DocumentWindow ("Korvane", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (false);
    }
    void closeButtonPressed() override {}
};

struct World
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home { juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("korvane-cpu-share-bench") };
    std::unique_ptr<KorvaneAudioProcessor> processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    std::unique_ptr<StandaloneWindow> window;
    RealTimeAudio* audio = nullptr;
    PostedMessageProbe probe; // outlives every message it posted
    FrameCounter frameCounter;

    World()
    {
        home.deleteRecursively();
        home.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (home);
        // As JUCE's stand-alone wrapper says before it makes its processor.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<KorvaneAudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined); // the other benches' own
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined;
        if (const char* scale = std::getenv ("KORVANE_CPU_SHARE_SCALE")) // else the stand-alone's first choice
            processor->getParameterTree().state.setProperty ("uiScale", std::atof (scale), nullptr);
        processor->prepareToPlay (48000.0, 256);
        audio = new RealTimeAudio (*processor);
        // As the stand-alone: the editor first, then the window around it,
        // fitted to its screen once it is there.
        XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; }); // xvfb has no window manager
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        window = std::make_unique<StandaloneWindow>();
        window->setContentNonOwned (editor.get(), true);
        window->setTopLeftPosition (0, 0);
        window->addToDesktop();
        editor->applyUiScale (editor->getChosenUiScale());
        window->setVisible (true);
        editor->addAndMakeVisible (frameCounter);
        frameCounter.setBounds (editor->getLocalBounds());
        frameCounter.setAlwaysOnTop (true);
        pump (1.0);
    }
    ~World()
    {
        delete audio;
        if (editor != nullptr)
        {
            window->removeFromDesktop();
            window->clearContentComponent();
            processor->editorBeingDeleted (editor.get());
            editor.reset();
        }
        processor.reset();
        home.deleteRecursively();
    }

    // Runs the message loop for a while, as the stand-alone's loop does.
    static void pump (double seconds)
    {
        const auto start = Clock::now();
        while (secondsSince (start) < seconds)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    void loadPreset (const char* name)
    {
        auto& library = processor->getPresetLibrary();
        if (std::strcmp (name, "Init") == 0)
        {
            library.loadInitPreset();
            return;
        }
        const auto& presets = library.getFactoryPresets();
        for (size_t k = 0; k < presets.size(); ++k)
            if (std::strcmp (presets[k].name, name) == 0)
            {
                library.loadFactoryPreset ((int) k);
                return;
            }
    }
};

World* world = nullptr;

World& getWorld()
{
    if (world == nullptr)
        world = new World(); // lives to the end of the process, with the window
    return *world;
}

double measuredSeconds()
{
    if (const char* text = std::getenv ("KORVANE_CPU_SHARE_SECONDS"))
        return std::max (0.5, std::atof (text));
    return 4.0;
}

void EditorCpuShare (benchmark::State& state, int page, const char* preset, int visualQuality, bool game)
{
    if (std::getenv ("DISPLAY") == nullptr)
    {
        state.SkipWithError ("needs an X display (run it under xvfb-run)");
        return;
    }
    auto& w = getWorld();
    w.audio->stop();
    w.loadPreset (preset);
    w.processor->setUiVisualQuality (visualQuality);
    w.editor->showPage (page);
    if (game)
    {
        // The logo menu's little break, the ball in play over the Vector view.
        w.editor->getDashboard()->openVectorBreak();
        w.editor->getDashboard()->getVectorBreak().togglePlay();
    }
    w.audio->start();
    World::pump (1.0); // the page settles, the notes start

    auto& probe = w.probe;
    for (auto _ : state)
    {
        w.audio->resetCounts();
        w.frameCounter.frames = 0;
        probe.start();
        const double cpuStart = threadCpuSeconds();
        const auto wallStart = Clock::now();
        const double seconds = measuredSeconds();
        while (secondsSince (wallStart) < seconds)
            juce::dispatchNextMessageOnSystemQueue (false);
        const double wall = secondsSince (wallStart);
        const double cpu = threadCpuSeconds() - cpuStart;
        state.SetIterationTime (wall);
        state.counters["cpu_share_pct"] = 100.0 * cpu / wall;
        state.counters["max_wait_ms"] = probe.stopAndTakeLongestWaitMs();
        state.counters["audio_late_pct"] = w.audio->latePercent();
        state.counters["frames_per_s"] = w.frameCounter.frames / wall;
        state.counters["ui_scale_pct"] = 100.0 * w.editor->getWidth() / 1600.0;
    }
    w.audio->stop();
    if (game)
        w.editor->getDashboard()->getVectorBreak().close();
    w.processor->setUiVisualQuality (2);
    World::pump (0.2); // answers what is still posted
}

struct PageName
{
    int page;
    const char* name;
};

constexpr PageName pages[] = { { KorvaneAudioProcessorEditor::homePage, "home" },
                               { KorvaneAudioProcessorEditor::wavetablePageIndex, "wavetable" },
                               { KorvaneAudioProcessorEditor::synthPageIndex, "synth" },
                               { KorvaneAudioProcessorEditor::modulationPageIndex, "modulation" },
                               { KorvaneAudioProcessorEditor::msegPageIndex, "mseg" },
                               { KorvaneAudioProcessorEditor::routingPageIndex, "routing" },
                               { KorvaneAudioProcessorEditor::characterPageIndex, "character" },
                               { KorvaneAudioProcessorEditor::fxPageIndex, "fx" },
                               { KorvaneAudioProcessorEditor::performancePageIndex, "performance" },
                               { KorvaneAudioProcessorEditor::arpSeqPageIndex, "arp-seq" },
                               { KorvaneAudioProcessorEditor::outputPageIndex, "output" } };

struct PresetName
{
    const char* preset;
    const char* name;
};

constexpr PresetName presets[] = { { "Init", "init" },
                                   { "Nuclear Atmosphere", "nuclear-atmosphere" },
                                   { "Dark Reactor Pad", "dark-reactor-pad" },
                                   { "Cathedral Glass", "cathedral-glass" },
                                   { "Vector Orbit Motion", "vector-orbit-motion" },
                                   { "ZBQ Wide Saw", "zbq-wide-saw" },
                                   { "Nuclear Sequence", "nuclear-sequence" } };

const int registered = [] {
    const auto add = [] (const std::string& name, int page, const char* preset, int quality, bool game = false) {
        benchmark::RegisterBenchmark (name.c_str(), [page, preset, quality, game] (benchmark::State& state) {
            EditorCpuShare (state, page, preset, quality, game);
        })->Iterations (1)->UseManualTime()->Unit (benchmark::kSecond);
    };
    for (const auto& p : pages)
        for (const auto& s : presets)
            add (std::string ("EditorCpuShare/") + p.name + "/" + s.name, p.page, s.preset, 2);
    for (const auto& s : presets)
        add (std::string ("EditorCpuShare/home-visuals-off/") + s.name, KorvaneAudioProcessorEditor::homePage, s.preset, 0);
    for (const auto& s : presets)
        add (std::string ("EditorCpuShare/home-game/") + s.name, KorvaneAudioProcessorEditor::homePage, s.preset, 2, true);
    return 0;
}();
} // namespace
