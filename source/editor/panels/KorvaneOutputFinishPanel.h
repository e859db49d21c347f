#pragma once

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/OutputMonitorModel.h"
#include "processor/OutputAnalysisMeter.h"
#include "ui/KorvaneDial.h"
#include "ui/MeterBallistics.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class KorvaneAudioProcessor;

namespace kvane::editor::output
{
struct PaintState;
}

// The OUTPUT page: the finish stage's dials and switches with a schematic of
// its tone shaping, the OUTPUT MONITOR (sample peak and RMS meters, stereo
// correlation, mono fold-down, the live-only MONO MONITOR) and the signal
// flow along the bottom. Output analysis and the mono monitor run only while
// the page shows.
class KorvaneOutputFinishPanel : public juce::Component
{
public:
    explicit KorvaneOutputFinishPanel (KorvaneAudioProcessor& processor);
    ~KorvaneOutputFinishPanel() override;

    // The periodic refresh's output sample peaks and time; nothing while the
    // page does not show.
    void refreshMeters (const std::array<float, 2>& levels, double now);

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    KorvaneDial& getDial (int i) { return dials[(size_t) i]; }
    juce::TextButton& getFinishToggle() { return finishToggle; }
    juce::TextButton& getGainMatchToggle() { return gainMatchToggle; }
    juce::TextButton& getMonoMonitorToggle() { return monoMonitorToggle; }
    juce::TextButton& getClearPeaksButton() { return clearPeaksButton; }
    KorvaneModuleVisual& getSignalFlowVisual() { return signalFlowVisual; }

    kvane::ui::MeterBallistics meter;
    kvane::editor::output::Analysis analysis;
    // The meter's sequence number of the shown values (0: none valid) and of
    // the last publication taken.
    std::int32_t analysisSequence = 0;
    std::int32_t lastAnalysisSequence = 0;
    double lastAnalysisTime = 0.0;

private:
    void switchAnalysis (bool on);
    void resetAnalysis();
    void drawFinishCurve (juce::Graphics& g, juce::Rectangle<float> area, const kvane::ui::ThemePalette& palette);
    // The OUTPUT MONITOR section: the meter block, then correlation and mono fold-down.
    void drawOutputMonitor (juce::Graphics& g, const kvane::ui::ThemePalette& palette);
    void drawOutputMeters (juce::Graphics& g, const kvane::ui::ThemePalette& palette);

    KorvaneAudioProcessor& processor;
    KorvaneModuleVisual signalFlowVisual;
    std::array<KorvaneDial, 8> dials;
    juce::TextButton finishToggle, gainMatchToggle, monoMonitorToggle, clearPeaksButton;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> finishEnabledAttachment, gainMatchAttachment;
    // What the page last showed of the moving values, and its picture of what does not move.
    std::unique_ptr<kvane::editor::output::PaintState> paintState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneOutputFinishPanel)
};
