#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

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

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void startedDragging() override;
    void stoppedDragging() override;

private:
    void flushParameterTree();

    juce::AudioProcessorValueTreeState* state = nullptr;
    bool fineDragActive = false;
    juce::Point<float> lastMouse, virtualMouse;
};
} // namespace kvane::ui
