#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kvane::ui
{
// How one user action on a bound control becomes one undo step. The editor
// installs its shared undo helper here: called with the tree, the parameter
// and the control's caption (the text the user reads on it, which names the
// step) when the action starts, it returns what closes the step when the
// action ends (destroyed). Unset, actions are plain host gestures.
using UndoStepOpener = std::function<std::shared_ptr<void> (juce::AudioProcessorValueTreeState&, const juce::String& parameterId,
                                                            const juce::String& caption)>;
void setUndoStepOpener (UndoStepOpener opener);

// What the user reads on a control, in English: the name it gives itself, a
// button's text, else its accessible title (a dial's or a choice's caption).
juce::String controlCaption (const juce::Component& control);

// One control's attachment to a parameter of the tree. Its address is the
// control's key in the registry; destroying it unregisters the control first.
// Every user action on the control (a drag, a typed or keyed value, a wheel
// turn, a double-click reset, a choice, a click) is one undo step named after
// the control, so one undo never reverts two actions, nor half of one.
class ParameterBinding
{
public:
    ParameterBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      juce::Slider& slider);
    ParameterBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      juce::ComboBox& box);
    ParameterBinding (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                      juce::Button& button);
    ~ParameterBinding();

    // The bound parameter's ID; empty when the tree lacks it.
    juce::String getParameterId() const;

private:
    class ActionSteps;

    juce::AudioProcessorValueTreeState& state;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<juce::SliderParameterAttachment> sliderAttachment;
    std::unique_ptr<juce::ParameterAttachment> valueAttachment; // choices and buttons
    std::unique_ptr<ActionSteps> steps;
    bool applyingParameter = false; // the control is being set to the parameter's value

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};

// One registry entry. The control is held weakly: an entry never keeps a
// deleted component alive and never touches one.
struct BoundControl
{
    const ParameterBinding* binding = nullptr;
    juce::AudioProcessorValueTreeState* state = nullptr;
    juce::Component::SafePointer<juce::Component> control;
};

// Every bound control of the process, in binding order; the editor's refresh
// walks it. Shared by all editors; message thread only.
std::vector<BoundControl>& boundSliderRegistry();

std::unique_ptr<ParameterBinding> attachParameterSlider (juce::AudioProcessorValueTreeState& state,
                                                         const juce::String& parameterId, juce::Slider& slider);
std::unique_ptr<ParameterBinding> attachComboBox (juce::AudioProcessorValueTreeState& state,
                                                  const juce::String& parameterId, juce::ComboBox& box);
// A toggle button (its toggle state is the parameter's off / on); not in the
// registry of the refresh.
std::unique_ptr<ParameterBinding> attachButton (juce::AudioProcessorValueTreeState& state,
                                                const juce::String& parameterId, juce::Button& button);

// A button that shows an on / off parameter and writes it itself (its own undo
// step, a momentary hold): it carries the parameter's ID as a bound control
// does, so that what walks the editor's sound controls finds it too. It stays
// out of the registry, since its page sets its state. An empty ID takes the
// tag away.
void tagParameterButton (juce::Button& button, const juce::String& parameterId);

// Erases the binding's entries; a control that still exists loses its binding
// properties and draws as an unbound control again.
void releaseParameterControl (const ParameterBinding* binding);

// The accent of a modulation family (envelopes, LFOs, MSEGs) or -1.
int getModulationSourceAccentIndex (const juce::String& parameterId);

// Accent and travel shaping: envelope times and LFO timing put their musical
// centre (250 ms, 10 ms slew, 1 Hz) at mid-travel of the slider.
void configureParameterSlider (juce::Slider& slider, const juce::String& parameterId);

// The value of parameterId in the nearest frame published on the component or
// one of its parents (static or effective), else the fallback.
double getFrameParameterValue (const juce::Component& component, const juce::String& parameterId, double fallback,
                               bool wantStatic);

// The value the slider should show: its own while the mouse is down on it,
// else its published effective value.
double effectiveSliderValue (const juce::Slider& slider);

// The value text of dials, tooltips and displays; compact shortens large
// frequencies and times.
juce::String formatParameterValue (double value, double step, const juce::String& unit, bool compact);

// A typed value: "," as decimal point, one optional leading "+", plain or
// exponent notation, finite. Nothing for every other text.
std::optional<double> parseTypedValue (const juce::String& text);
} // namespace kvane::ui
