#pragma once

#include "editor/panels/KorvaneModuleVisual.h"
#include "processor/OutputAnalysisMeter.h"
#include "ui/KorvanePageBackground.h"
#include "ui/MeterBallistics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class KorvaneAudioProcessor;

// The editor's panels and detail pages as far as the editor frame uses them:
// each is built with the processor, owns its own refresh and starts what it
// needs only while it is visible. Their controls arrive with the pages.

// The WAVETABLE page.
class KorvaneWavetableBrowser : public juce::Component
{
public:
    explicit KorvaneWavetableBrowser (KorvaneAudioProcessor& processor);
    // Oscillator 0-3 (clamped) whose table the browser edits.
    void setTargetOscillator (int oscillator);
    int getTargetOscillator() const noexcept { return targetOscillator; }
    void resized() override;

private:
    KorvaneAudioProcessor& processor;
    KorvanePageBackground background;
    int targetOscillator = 0;
};

// The MSEG page; its 20 Hz timer runs only while it shows, so a hidden page costs nothing.
class KorvaneMsegEditor : public juce::Component, private juce::Timer
{
public:
    explicit KorvaneMsegEditor (KorvaneAudioProcessor& processor);
    ~KorvaneMsegEditor() override;
    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override {}
    KorvaneAudioProcessor& processor;
    KorvanePageBackground background;
};

// The OUTPUT page. Output analysis and the mono check exist only while it shows.
class KorvaneOutputFinishPanel : public juce::Component
{
public:
    explicit KorvaneOutputFinishPanel (KorvaneAudioProcessor& processor);
    ~KorvaneOutputFinishPanel() override;

    // The status-strip refresh's peaks and time; nothing while not showing.
    void refreshMeters (const std::array<float, 2>& levels, double now);

    void resized() override;
    void visibilityChanged() override;

    kvane::ui::MeterBallistics ballistics;
    kvane::OutputAnalysisMeter::Reading reading;
    int readingSequence = 0; // 0: no reading
    double readingTime = 0.0;
    juce::ToggleButton monoMonitor { "MONO MONITOR" };

private:
    void switchAnalysis (bool on);

    KorvaneAudioProcessor& processor;
    KorvanePageBackground background;
    KorvaneModuleVisual signalFlow;
};

// The CHARACTER page's source lab: engine view or FM operator view.
class KorvaneOscillatorLabPanel : public juce::Component
{
public:
    explicit KorvaneOscillatorLabPanel (KorvaneAudioProcessor& processor);
    void setFmMode (bool fm);
    bool isFmMode() const noexcept { return fmMode; }
    void paint (juce::Graphics& g) override;

private:
    KorvaneAudioProcessor& processor;
    bool fmMode = false;
};

// The hardware MIDI XY mapping panel; its timer runs only while it is visible.
class KorvaneMidiXYPanel : public juce::Component, private juce::Timer
{
public:
    explicit KorvaneMidiXYPanel (KorvaneAudioProcessor& processor);
    ~KorvaneMidiXYPanel() override;
    void refreshControls();
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { refreshControls(); }
    KorvaneAudioProcessor& processor;
};

// PERFORMANCE / OPTIONS.
class KorvanePerformanceOptionsPanel : public juce::Component
{
public:
    explicit KorvanePerformanceOptionsPanel (KorvaneAudioProcessor& processor);
    void updateDspText();
    const juce::String& getDspText() const noexcept { return dspText; }
    void paint (juce::Graphics& g) override;

private:
    KorvaneAudioProcessor& processor;
    juce::String dspText;
};

// Per-slot input, output and gain reduction of the FX rack, written by the editor's refresh.
class KorvaneFxTelemetryPanel : public juce::Component
{
public:
    KorvaneFxTelemetryPanel();
    std::array<float, 51> meters {};
    int selectedSlot = 0;
    int selectedKind = 0;
    bool parallel = false;
    void paint (juce::Graphics& g) override;
};
