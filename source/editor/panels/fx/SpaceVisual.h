#pragma once

#include "ui/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The reverb display of the FX performance pad for the classic Reverb and the
// Space kinds: a title row, an animated figure of the space (its shape by the
// Space mode), a decay plot and a two-line footer. Everything but the final
// painting is a function of plain numbers, so it is checked without pixels.
namespace kvane::ui
{
struct SpaceVisualState
{
    int mode = 0; // 0 ROOM .. 11 DISTORTED, clamped when drawn
    bool classic = false;
    bool freeze = false;
    float decay = 2.0f;      // s
    float size = 0.5f;       // 0-1
    float damping = 0.5f;    // 0-1
    float dampingHz = 7500.0f;
    float diffusion = 0.7f;  // 0-1
    float width = 1.0f;      // 0-1
    float preDelayMs = 0.0f;
    float lowCutHz = 0.0f;
    float duck = 0.0f;       // 0-1
    float mix = 0.3f;        // 0-1
};

inline constexpr int numSpaceModes = 12;
// The mode's upper-case name; outside 0-11 the nearest mode's.
const char* spaceModeName (int mode) noexcept;

// Where each part goes inside the area.
struct SpaceVisualLayout
{
    juce::Rectangle<float> header, footer, figure, plot;
    float separatorX = 0.0f, contentTop = 0.0f, contentHeight = 0.0f;
    float innerWidth = 0.0f;
};
SpaceVisualLayout spaceVisualLayout (juce::Rectangle<float> area) noexcept;

// The number of rays or wavy lines the figure draws for a diffusion.
int spaceRayCount (float diffusion) noexcept;
// The decay plot's span in seconds: whole 5 s steps, at least 6 s.
float spaceTimeSpan (float decay) noexcept;
// The level 0-1 of decay curve c (0-2) at s (0-1 of the span).
float spaceDecayLevel (const SpaceVisualState& state, int curve, float s) noexcept;
// Decay curve c as 151 points inside the plot rectangle.
juce::Path spaceDecayCurve (const SpaceVisualState& state, int curve, juce::Rectangle<float> plot);

// One stroke or fill of the figure, coloured by palette role.
struct SpaceFigurePiece
{
    enum Colour { a0, a1, primary };
    enum Style { plain, glow, fill, dot };
    juce::Path path;
    Colour colour = a1;
    Style style = plain;
    float alpha = 1.0f;
    float width = 1.0f;
};
// The figure of the state's mode inside the figure rectangle at the phase (a
// frozen state is drawn at phase 0).
std::vector<SpaceFigurePiece> spaceFigure (const SpaceVisualState& state, juce::Rectangle<float> figure, float phase);

// The footer's three texts (line 1, line 2, the right block).
struct SpaceFooterTexts
{
    juce::String line1, line2, right;
};
SpaceFooterTexts spaceFooterTexts (const SpaceVisualState& state);

void drawSpaceVisual (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                      const SpaceVisualState& state, float phase);
} // namespace kvane::ui
