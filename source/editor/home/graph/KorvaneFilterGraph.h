#pragma once

#include "ui/FilterResponseModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

// The hand-editable area over one filter's drawn response on HOME: a
// horizontal drag moves the cutoff over three decades, a vertical drag the
// resonance, arrow keys nudge either, Escape puts a drag back, Return or a
// double-click asks for an exact cutoff, and "II" (or a right-click or
// Space) pauses the live display through onClick. Every edit is one undo
// step "Edit filter response" and one host gesture per parameter, begun
// only when a value really changes. The owner draws the curve; the graph
// draws its handle, a guide line and the focus ring.
class KorvaneFilterGraph : public juce::Button
{
public:
    KorvaneFilterGraph();
    ~KorvaneFilterGraph() override;

    std::function<kvane::ui::FilterResponseInputs()> getInputs;
    std::function<bool()> canEditCutoff;
    std::function<float()> getDisplayCutoffHz;
    std::function<void()> onEditStarted;
    std::function<void()> onExactCutoffRequested;

    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::RangedAudioParameter* cutoffParameter = nullptr;    // Hz
    juce::RangedAudioParameter* resonanceParameter = nullptr; // percent 0-100

    // index 0 cutoff, 1 resonance, in the parameter's own units.
    void setParameterValue (int index, float value);
    void endEdit();
    juce::Point<float> getHandlePosition() const;
    bool isDragging() const noexcept { return dragging; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void focusLost (FocusChangeType cause) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::TextButton pauseButton { "II" };

private:
    float currentCutoff() const;
    float currentResonance() const;
    void keyStep (int index, int direction, bool fine);

    float startCutoff = 18000.0f, startResonance = 0.0f;
    bool cutoffGestureOpen = false, resonanceGestureOpen = false;
    juce::Point<float> lastMouse;
    bool dragging = false;
    bool transactionOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneFilterGraph)
};
