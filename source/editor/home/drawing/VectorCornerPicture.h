#pragma once

#include "editor/home/drawing/HomeCardPictures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvane::home
{
// One still layer of a VECTOR CORE corner (its glow and rings under the
// turning halo arcs, or its letter and gain box over them), kept as a
// see-through picture: the surface and the lines under a corner show through
// it, and every frame copies it instead of filling gradients, stroking rings
// and laying out text again. The picture is made at the screen's pixel scale
// with its corner on a whole screen pixel, so it copies pixel for pixel and
// each edge keeps the place it has when drawn directly.
//
// A layer whose inputs moved since the previous frame is painted straight to
// the screen (a picture made every frame would cost more than the drawing);
// once they hold still for a frame (or on the first frame) the picture is
// made, and kept while they do.
class VectorCornerPicture
{
public:
    // Draws the layer, which lies within area (page coordinates), into g.
    // paintLayer draws it in the page's coordinates; key holds everything it
    // is drawn from but the pixel scale, which the picture follows itself.
    void draw (juce::Graphics& g, juce::Rectangle<float> area, const CardPictureKey& key, bool usePicture,
               const std::function<void (juce::Graphics&)>& paintLayer);

    void clear() noexcept { image = {}; }
    // How many times the layer was painted into the picture (tests tell a reuse from a new picture).
    int getPaintCount() const noexcept { return paints; }

private:
    juce::Image image;
    CardPictureKey key, lastSeen;
    juce::Rectangle<int> device; // the picture's pixels on the screen
    float scale = 0.0f;
    bool seen = false;
    int paints = 0;
};
} // namespace kvane::home
