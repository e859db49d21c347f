#pragma once

#include "editor/pages/mseg/MsegPageControls.h"
#include "ui/KorvanePageBackground.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KorvaneAudioProcessor;

// The MSEG page: edits one of the two multi-segment envelope generators at a
// time: its generator options, its duration, the curve in the graph and the
// selected point and segment in two inspectors. Construction, layout, painting
// and bindings are in MsegPage.cpp; the refresh and the handlers that write
// parameters in mseg/MsegPageSync.cpp; the graph in mseg/MsegGraph.*. The 20 Hz
// timer runs only while the page shows, so a hidden page costs nothing.
class KorvaneMsegEditor : public juce::Component, private juce::Timer
{
public:
    class Graph;

    explicit KorvaneMsegEditor (KorvaneAudioProcessor& processor);
    ~KorvaneMsegEditor() override;

    void resized() override;
    void visibilityChanged() override;

    // Re-binds everything to the selected MSEG, the segment inspector to the
    // selected segment, the point inspector to the selected point.
    void bindControls();
    void bindSegmentControls();
    void bindPointControls();
    // Pulls the parameters into the page's controls.
    void refreshControls();
    // Writes the selectors' items, composed around translated words, in the
    // language now chosen.
    void refreshTexts();
    // One complete host gesture; nothing when the parameter is missing or would not move.
    void setParameterValue (const juce::String& id, float value);

    // What tests and the gallery look at.
    Graph& getGraph() noexcept { return *graph; }
    MsegPageControls& getControls() noexcept { return controls; }
    int getMsegIndex() const noexcept { return msegIndex; }
    int getSelectedPoint() const noexcept { return selectedPoint; }
    int getSelectedSegment() const noexcept { return selectedSegment; }
    juce::String getParameterPrefix() const { return "mseg" + juce::String (msegIndex + 1); }
    // One timer tick, as the timer runs it.
    void runRefreshTick() { timerCallback(); }

private:
    void timerCallback() override;
    void installHandlers();
    void updateBackground();
    void rebind (int binding, const juce::String& suffix, juce::Component& control);
    float readValue (const juce::String& suffix, float missing = 0.0f) const;
    bool hasParameter (const juce::String& suffix) const;

    // Handlers (mseg/MsegPageSync.cpp).
    void selectMseg();
    void selectSegment();
    void selectPoint();
    void adoptGraphSelection (int point, int segment);
    void modeChanged();
    void triggerChanged();
    void syncRateChanged();
    void pointCountChanged();
    void durationChanged();

    KorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    KorvanePageBackground background;
    MsegPageControls controls;
    std::unique_ptr<Graph> graph;
    int msegIndex = 0;
    int selectedSegment = 0;
    int selectedPoint = 0;
    bool updating = false;
    bool pointValueDragging = false;
    bool curveDragging = false;
    bool durationDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneMsegEditor)
};
