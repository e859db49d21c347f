#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace kvane::ui
{
// The transform from the context's user space to its device pixels, when the
// context is JUCE's software renderer (the one every Linux window and image
// uses); nothing for any other context. JUCE 7 keeps it to itself, yet a
// cached picture can only be blitted crisp when it is painted at the same
// sub-pixel phase as the place it lands on.
std::optional<juce::AffineTransform> deviceTransform (juce::Graphics&);
} // namespace kvane::ui
