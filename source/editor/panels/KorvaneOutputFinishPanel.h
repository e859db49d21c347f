#pragma once

#include "editor/panels/KorvaneModuleVisual.h"
#include "processor/OutputAnalysisMeter.h"
#include "ui/KorvanePageBackground.h"
#include "ui/MeterBallistics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class KorvaneAudioProcessor;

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
