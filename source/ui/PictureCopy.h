#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvane::ui
{
// Copies a picture onto g at full opacity: the picture has pixelScale pixels
// per unit of g, and its pixel (0, 0) lies at topLeft, counted in the
// picture's pixels (a picture made at the screen's pixel scale copies pixel
// for pixel; one of scale 1 is drawn as drawImageAt draws it).
//
// Only the part of the picture the clip leaves visible is copied. A frame's
// clip is the list of every rectangle repainted on the page: JUCE copies an
// image by building an edge table over the whole image and cutting every gap
// of that list out of it, line by line, before it copies a pixel. A card whose
// small preview alone was repainted would pay for its whole area so; its
// visible part, taken as a sub-image of the same pixels, pays only for that.
void copyPictureWithinClip (juce::Graphics& g, const juce::Image& picture, juce::Point<int> topLeft, float pixelScale);

// Draws the picture at full opacity as g.drawImageAt (picture, x, y) draws
// it, the same pixels, copied rectangle by rectangle of the clip. A picture
// as large as the window (the window's own backdrop, a page's) is copied
// under every frame's clip, the list of every rectangle repainted anywhere on
// it: drawImageAt builds an edge table over the whole picture and cuts every
// gap of that list out of it, line by line, so a frame of many moving
// controls far apart paid for the picture's height once for every gap. Filled
// as a tiled image over the picture's own area, the picture is copied within
// each rectangle of the clip directly. Where g's units are not device pixels
// (a scale other than 1) the picture is drawn with drawImageAt, whose
// resampling a tiled fill would not repeat at the picture's edges.
void drawOpaqueImageAt (juce::Graphics& g, const juce::Image& picture, int x, int y);
} // namespace kvane::ui
