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
} // namespace kvane::editor
