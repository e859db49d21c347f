#pragma once

#include "editor/pages/MsegPage.h"
#include "editor/pages/mseg/MsegGraphGeometry.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <vector>

// The curve editor in the middle of the MSEG page. It keeps no copy of the
// shape: every value is read from and written to the parameter tree when it
// is needed, so host automation, presets and undo show at the next paint.
// An edit bundles its writes into one named undo step and one host gesture
// per parameter. Message thread only.
class KorvaneMsegEditor::Graph : public juce::Component
{
public:
    explicit Graph (juce::AudioProcessorValueTreeState& parameters);
    ~Graph() override;

    void setMsegIndex (int index);
    int getMsegIndex() const noexcept { return msegIndex; }
    void setSelection (int point, int segment);
    int getSelectedPoint() const noexcept { return selectedPoint; }
    int getSelectedSegment() const noexcept { return selectedSegment; }
    int getDragIndex() const noexcept { return dragIndex; }
    bool isEditOpen() const noexcept { return editOpen; }

    // Readers. A parameter the tree lacks reads as the default of its kind.
    juce::String getParameterPrefix() const;
    int getPointCount() const;
    float getPointValue (int point) const;
    double getPointTime (int point) const;
    double getStoredPointTime (int point) const;
    float getSegmentCurve (int segment) const;
    int getSegmentType (int segment) const;
    int getGridDivisions() const;
    bool usesCustomTimes() const;
    juce::Point<float> getPointPosition (int point, juce::Rectangle<float> plot) const;
    // Everything the drawing and hit tests need, read once.
    kvane::editor::mseg::ShapeValues readShape() const;

    // Edit: one undo step (when a transaction is started) and one gesture per parameter.
    void beginEdit (const juce::String& name, bool startTransaction);
    void endEdit();

    // Writers; each opens an edit ("Edit MSEG point") when none is open.
    void setParameter (const juce::String& id, float value);
    void setPointValue (int point, float value);
    void setPointTime (int point, double time);
    void makeTimesCustom();
    void setSelectedPointTime (double percent);
    void repairPointTimes (int count);

    // The page's periodic refresh: repaints when anything the picture shows
    // (the shape, the loop or sustain marks, the selection) changed since the
    // last repaint it asked for; host automation, presets and undo show this way.
    void repaintIfChanged();

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;

    std::function<void (int point, int segment)> onSelectionChanged;

private:
    float readValue (const juce::String& suffix, float missing) const;
    bool hasParameter (const juce::String& suffix) const;
    std::uint64_t pictureSignature() const;
    void paintMarkers (juce::Graphics& g, const kvane::editor::mseg::ShapeValues& shape, juce::Rectangle<float> plot,
                       juce::Colour accent, juce::Colour sustainColour) const;

    juce::AudioProcessorValueTreeState& parameters;
    int msegIndex = 0;
    int dragIndex = -1;
    int selectedPoint = 0;
    int selectedSegment = 0;
    bool editOpen = false;
    std::uint64_t shownSignature = 0;
    std::vector<juce::RangedAudioParameter*> gestureParameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};
