/*
 * Keeps each writer's latest opinion per control and works out the enabled flag afresh from all of
 * them on each change. The setters share one path: stateOf finds or creates the entry, the setter
 * stores its part, and apply brings control and captions into line. Entries are keyed by address,
 * so the SafePointer inside tells whether the control there still lives.
 */
#include "editor/ControlEnablement.h"

ControlEnablement::State& ControlEnablement::stateOf (juce::Component& control)
{
    auto& state = states[&control];
    if (state.control == nullptr)
    {
        // New, or a deleted control's address reused: nothing of the old one holds.
        state = State {};
        state.control = &control;
    }
    return state;
}

bool ControlEnablement::allowed (const State& state)
{
    if (state.locked)
        return false;
    for (const auto& [rule, allows] : state.rules)
        if (! allows)
            return false;
    return true;
}

void ControlEnablement::apply (State& state)
{
    const bool enabled = allowed (state);
    if (state.control != nullptr && state.control->isEnabled() != enabled)
        state.control->setEnabled (enabled);
    for (auto& caption : state.captions)
        if (caption != nullptr && caption->isEnabled() != enabled)
            caption->setEnabled (enabled);
}

void ControlEnablement::setRule (juce::Component& control, const juce::String& rule, bool allows)
{
    auto& state = stateOf (control);
    state.rules[rule] = allows;
    apply (state);
}

void ControlEnablement::setSceneLocked (juce::Component& control, bool locked)
{
    auto& state = stateOf (control);
    state.locked = locked;
    apply (state);
}

void ControlEnablement::addCaption (juce::Component& control, juce::Component& caption)
{
    auto& state = stateOf (control);
    state.captions.emplace_back (&caption);
    // Applied at once, so a caption added after the rules were set does not wait for the next
    // change.
    apply (state);
}

void ControlEnablement::forget (juce::Component& control)
{
    // Rules, lock and captions go together; the control keeps the enabled flag it last had.
    states.erase (&control);
}

bool ControlEnablement::isAllowed (const juce::Component& control) const
{
    const auto found = states.find (&control);
    return found == states.end() || allowed (found->second);
}
