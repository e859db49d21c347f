#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::editor
{
// Whether the component and every component above it are visible. Unlike
// juce::Component::isShowing it does not ask the window whether it is
// minimised, which on Linux is one round trip to the X server per call: the
// periodic refresh asks the window once per tick and its controls this way.
inline bool isVisibleInHierarchy (const juce::Component& c) noexcept
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return true;
}

// Whether a component shows on screen, kept from the changes that can alter
// it instead of asked on every timer tick: its own and its parents'
// visibility, a new parent or window, and the window's minimising (JUCE
// reports that as a visibility change of the window). A window taken off the
// desktop reports nothing, so the answer also needs a window now.
class ShowingWatch final : private juce::ComponentMovementWatcher
{
public:
    explicit ShowingWatch (juce::Component& c) : juce::ComponentMovementWatcher (&c), watched (c), showing (c.isShowing()) {}

    bool isShowing() const { return showing && watched.getPeer() != nullptr; }
    // Asks the window again.
    void recheck() { showing = watched.isShowing(); }

private:
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;
    void componentMovedOrResized (bool, bool) override {}
    void componentPeerChanged() override { recheck(); }
    void componentVisibilityChanged() override { recheck(); }

    juce::Component& watched;
    bool showing = false;
};
} // namespace kvane::editor
