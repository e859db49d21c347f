#pragma once

#include "engine/live/SceneEvaluationState.h"
#include "ui/OscillatorSpectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class KorvaneAudioProcessor;

namespace kvane
{
class WavetableBank;
}

namespace kvane::ui
{
// HOME's live "SURFACE LAB": 24 waveform rows in a shallow perspective. The
// source view blends the four oscillators' current cycles across the surface
// (A to B along a row, front to back towards C and D), shaped by Vector
// Sculpt; the output view is the recent history of the output after filters
// and FX, newest at the back. The source view is rendered into a cached image
// and redrawn only when one of its inputs changes; the timer repaints only on
// a change, and its ticks do nothing while the view is not on screen.
class SurfaceLiveTest : public juce::Component, private juce::Timer
{
public:
    static constexpr int rows = 24, points = 128;

    explicit SurfaceLiveTest (KorvaneAudioProcessor& processor);
    ~SurfaceLiveTest() override;

    int displayMode = 2; // 0 source, 1 output, 2 both with title and legend
    bool sourceImageDirty = true;

    // What a tick reads: the engine's published live state and the time in
    // ms (the engine and the high-resolution counter unless a test hands in its own).
    std::function<kvane::SceneEvaluationState()> readSnapshot;
    std::function<double()> clock;

    // One timer tick; true when it asked for a repaint.
    bool tick();

    const std::array<std::array<float, points>, rows>& getOutputHistory() const noexcept { return outputHistory; }
    bool isLive() const noexcept { return live; }
    bool isHistoryCleared() const noexcept { return historyCleared; }
    float getOutputPeak() const noexcept { return outputPeak; }
    // The output view's scale: the history's largest sample brought to 0.9, at most 8x.
    float outputScale() const noexcept;
    // How many times the cached source image has been rendered.
    int getSourceRenderCount() const noexcept { return sourceRenders; }
    // The tick's interval in ms, 0 while it is stopped.
    int getTickIntervalMs() const noexcept { return isTimerRunning() ? getTimerInterval() : 0; }

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;
    void drawCachedSource (juce::Graphics& g, juce::Rectangle<int> area);
    void drawWaveSurface (juce::Graphics& g, juce::Rectangle<int> area, bool output);
    float sourceSample (float a, float u) const;

    KorvaneAudioProcessor& processor;
    std::array<std::array<float, points>, rows> outputHistory {};
    std::int32_t lastSerial = 0;
    float outputPeak = 0.0f;
    double lastFrameMs = 0.0;
    int lastQuality = -1;
    bool historyCleared = true;
    juce::Image sourceImage;
    juce::Rectangle<int> sourcePixels; // the screen pixels it covers, at
    float sourceScale = 0.0f;          // this many per unit of the component
    std::array<float, 4> positions {}, phases {};
    bool live = false;
    std::array<std::shared_ptr<const kvane::WavetableBank>, 4> banks;
    SculptWeights sculptWeights {};
    std::array<float, 4> cornerWeights {};
    int atmosphere = -1;
    int sourceRenders = 0;
};

std::unique_ptr<SurfaceLiveTest> createSurfaceLiveTest (KorvaneAudioProcessor& processor);
} // namespace kvane::ui
