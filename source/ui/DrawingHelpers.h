#pragma once

#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::ui
{
// Two rings of accent 0 around a focused widget.
void drawFocusGlow (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, float cornerRadius);

// A path drawn with a soft glow: two wide faint strokes, then the line itself
// with curved joints and rounded ends.
void strokeGlowPath (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float width);

// A knob's value-arc halo along the arc of the radius from one angle to the
// other (butt ends): the look of three soft strokes (9, 6 and 3.4 px wide at
// the glow times 0.05, 0.12 and 0.28 opacity) painted as one 9 px stroke whose
// radial gradient gives each band the opacity the three add up to, the band
// edges blended over one device pixel as separate strokes blend them; a third
// of the cost of three strokes.
void strokeValueGlow (juce::Graphics& g, float cx, float cy, float radius, float from, float to, juce::Colour colour,
                      float glow);

// The page backdrop: background, two faint radial glows and a dot grid.
void drawPageBackdrop (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette, juce::Colour accent);

// A page's title block: accent tick, tag, title, subtitle and rule. Coordinates
// are absolute in the component.
void drawPageTitle (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette,
                    const juce::String& title, const juce::String& subtitle, const juce::String& tag);

// Width of the page title's subtitle box (and the upper bound of its title
// box, which is at most 280): narrow pages keep a 228 px box.
int pageTitleTextWidth (int areaWidth) noexcept;

// The accent a page is drawn in, chosen from its title.
juce::Colour pageAccentColour (const ThemePalette& palette, const juce::String& title);

// The page header band with the product tag, title, rule and ornament wave.
void drawBrandHeader (juce::Graphics& g, juce::Rectangle<int> area, const ThemePalette& palette,
                      const juce::String& title, const juce::String& subtitle, bool compact);

// A rounded card with shadow, gradient body, border, accent edge and an
// optional header band.
void drawPanelCard (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, juce::Colour accent,
                    bool highlighted, bool withHeaderBand);

// The card with an accent tint, inner border, top sheen and corner marks.
void drawPanelSurface (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, juce::Colour accent,
                       bool highlighted, bool withHeaderBand);

// Where a section marker puts its caption and detail texts.
struct SectionMarkerLayout
{
    juce::Rectangle<int> caption;
    juce::Rectangle<int> detail; // empty when there is no detail
    bool detailBeside = false;   // right-aligned on the caption's line, else under it
};

SectionMarkerLayout sectionMarkerLayout (juce::Rectangle<float> area, bool hasDetail);

// The part of a header row a section marker may take when controls share the
// row: it ends before the first control (of the boxes given) that starts right
// of the caption's start, less the gap, so a caption mirrored for a
// right-to-left interface ends beside that control instead of under it.
// Boxes outside the caption's row or starting left of the caption are ignored.
juce::Rectangle<float> sectionMarkerAreaBefore (juce::Rectangle<float> area, const juce::Array<juce::Rectangle<int>>& controls,
                                                float gap = 6.0f);

// The same, with the visible children of the component the marker is drawn in
// (in its coordinates) as the controls.
juce::Rectangle<float> sectionMarkerAreaBefore (juce::Rectangle<float> area, const juce::Component& drawnIn, float gap = 6.0f);

// A section's marker dot with its caption and detail text.
void drawSectionMarker (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, juce::Colour accent,
                        const juce::String& caption, const juce::String& detail, bool selected);
} // namespace kvane::ui
