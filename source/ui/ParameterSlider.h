#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvane::ui
{
// A slider that edits a parameter the way a synth user expects in any host:
// Shift gives fine adjustment on knobs without a jump when pressed mid-drag,
// each arrow-key press is one gesture (one undo step), and every drag starts
// and ends on a flushed parameter tree so its undo transaction is complete.
class ParameterSlider : public juce::Slider
{
public:
    ParameterSlider() = default;
    ~ParameterSlider() override = default;

    void setParameterTree (juce::AudioProcessorValueTreeState* tree) noexcept { state = tree; }

    // The value bubble, while dragging and on hover after hoverTimeoutMs. It
    // opens as a child of the window that shows the slider, never as a
    // desktop window of its own: without a compositing window manager such a
    // window shows its transparent corners as a black box. The slider keeps
    // the bubble's parent current as it moves between windows and scales.
    void enableValuePopup (bool onDrag, bool onHover, int hoverTimeoutMs);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void startedDragging() override;
    void stoppedDragging() override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void parentHierarchyChanged() override;

    // A tooltip composed when it is asked for, in the language of the moment;
    // while unset, the text given to setTooltip.
    std::function<juce::String()> composeTooltip;
    juce::String getTooltip() override { return composeTooltip != nullptr ? composeTooltip() : juce::Slider::getTooltip(); }

private:
    void flushParameterTree();
    void placeValuePopup();

    juce::AudioProcessorValueTreeState* state = nullptr;
    bool fineDragActive = false;
    juce::Point<float> lastMouse, virtualMouse;
    bool popupOnDrag = false, popupOnHover = false;
    int popupHoverTimeoutMs = -1;
};

// Where a value bubble of the component opens: the nearest ancestor that
// scales what it holds (the editor's scaled content, so the bubble is drawn at
// the interface's scale), else the top-level component; null while the
// component has no parent.
juce::Component* valuePopupParent (juce::Component& component);
} // namespace kvane::ui
