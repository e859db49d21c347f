#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvane::ui
{
// Draws the picture of what holds still in a component whose other parts
// move every frame. The picture is kept with the component (in its
// properties, so it goes when the component goes) at the device scale, and
// paint draws it again only when the size, the scale or the caller's key
// (the theme, language, text size ... it depends on) changed.
void drawKeptPicture (juce::Graphics& g, juce::Component& owner, const juce::String& key,
                      const std::function<void (juce::Graphics&)>& paint);
} // namespace kvane::ui
