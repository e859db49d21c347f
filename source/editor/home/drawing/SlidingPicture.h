#pragma once

#include "editor/home/drawing/HomeCardPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvane::home
{
// A layer that repeats along x every period (the cycles of a wave), shown
// from a phase that moves every frame. Moving the phase only slides the
// layer: it is painted once at phase 0 across the window and one period more,
// into a transparent picture at the screen's pixel scale, and each frame
// copies the part the phase brings into the window, shifted by whole screen
// pixels (at most half a pixel from the exact place, which a soft glow does
// not show). The picture is painted again only when its key changes.
class SlidingPicture
{
public:
    // Draws the layer into g within window (page coordinates), with the cycle
    // that starts at startX begun phase (taken modulo 1) of a period early.
    // paintCycles (g, firstX, cycles) paints the layer at phase 0 in page
    // coordinates: cycles periods in a row, the first starting at firstX.
    void draw (juce::Graphics& g, juce::Rectangle<int> window, float startX, float period, double phase, const CardPictureKey& key,
               const std::function<void (juce::Graphics&, float firstX, int cycles)>& paintCycles);

    void clear() noexcept { image = {}; }
    // How many times the layer was painted into the picture (tests tell a reuse from a new picture).
    int getPaintCount() const noexcept { return paints; }

private:
    juce::Image image;
    CardPictureKey key;
    juce::Rectangle<int> window, device;
    float startX = 0.0f, period = 0.0f, scale = 0.0f;
    int paints = 0;
};
} // namespace kvane::home
