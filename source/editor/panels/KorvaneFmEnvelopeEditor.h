/*
 * Declares a graph component that listens to four parameters and edits them in place. State for a
 * running edit sits in the drag and gesture fields, which beginEdit and endEdit open and clear as
 * a pair. Changes from outside only trigger a repaint, since the values are read when needed.
 */
#pragma once

#include "editor/UndoSteps.h"
#include "editor/panels/FmEnvelopeModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

// The ADSR graph of one FM operator. Dragging a point (or an arrow key) edits
// the operator's envelope parameters as one named undo step per edit; Enter
// or a double click asks the owner for typed entry of the selected point.
class KorvaneFmEnvelopeEditor : public juce::Component,
                                public juce::SettableTooltipClient,
                                private juce::AudioProcessorValueTreeState::Listener,
                                private juce::AsyncUpdater
{
public:
    // The tree is kept by reference and must outlive the editor, whose destructor still uses it.
    // The undo manager may be null; edits then work without undo steps.
    KorvaneFmEnvelopeEditor (juce::AudioProcessorValueTreeState& tree, juce::UndoManager* undoManager, int operatorIndex);
    ~KorvaneFmEnvelopeEditor() override;

    std::function<void (int pointIndex)> onExactEntryRequested;

    int getSelectedPoint() const noexcept { return selectedPoint; }
    kvane::editor::fmenvelope::Values readEnvelopeValues() const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusLost (FocusChangeType) override;

private:
    // Parameter callbacks can arrive on another thread, so the repaint is passed on to the message
    // thread.
    void parameterChanged (const juce::String&, float) override { triggerAsyncUpdate(); }
    void handleAsyncUpdate() override { repaint(); }

    float currentSpan() const;
    std::array<juce::Point<float>, 4> currentPoints() const;
    void beginEdit (int first, int second);
    void endEdit();
    void setParameterFromEdit (int index, float value);
    float valueOf (int index) const;

    juce::AudioProcessorValueTreeState& parameterTree;
    juce::UndoManager* undoManager;
    const int operatorIndex;
    std::array<juce::String, 4> parameterIds;
    // Not owned; an entry is null when the tree lacks that id.
    std::array<juce::RangedAudioParameter*, 4> parameters {};
    std::array<float, 4> dragStartValues {};
    // Parameters with an open gesture; -1 marks an unused place.
    std::array<int, 2> activeParameters { -1, -1 };
    juce::Point<float> lastMousePosition;
    int selectedPoint = 0, hoverPoint = -1;
    float dragStartSpan = 1.0f;
    // Armed from the press on, while gestureOpen waits for the first change. Arrow keys open a
    // gesture without arming.
    bool dragArmed = false, gestureOpen = false;
    std::unique_ptr<kvane::editor::UndoStep> step;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneFmEnvelopeEditor)
};
