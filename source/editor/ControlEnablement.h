#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

// The one owner of a control's enabled state. Several rules decide whether a
// control may be used (the engine that an oscillator runs, the filter split,
// fixed velocity ...) and a scene may hold its parameter fully. If each of
// them set the enabled flag itself, the last writer would win: a scene-locked
// dial re-enabled by a rule would flicker at the refresh rate, and a dial
// disabled by a rule would come back when a lock ends. Here every writer
// states only its own opinion; the control is enabled when every rule allows
// it and no scene holds it, and its captions follow.
class ControlEnablement
{
public:
    // A rule's opinion; rules are named by the caller ("engine", "split" ...).
    void setRule (juce::Component& control, const juce::String& rule, bool allows);
    // The scene lock's opinion.
    void setSceneLocked (juce::Component& control, bool locked);
    // Labels that grey out with the control.
    void addCaption (juce::Component& control, juce::Component& caption);
    // Forgets a control (a page rebuilding its controls).
    void forget (juce::Component& control);

    bool isAllowed (const juce::Component& control) const;

private:
    struct State
    {
        juce::Component::SafePointer<juce::Component> control;
        std::map<juce::String, bool> rules;
        bool locked = false;
        std::vector<juce::Component::SafePointer<juce::Component>> captions;
    };

    State& stateOf (juce::Component& control);
    static bool allowed (const State& state);
    static void apply (State& state);

    std::map<const juce::Component*, State> states;
};
