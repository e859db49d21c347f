#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kvane::ui
{
// One colour theme: every colour the themed parts of the editor paint with.
// A plain value; copying copies every field.
struct ThemePalette
{
    juce::String id;
    juce::String displayName;
    juce::Colour windowBackground;
    juce::Colour surfaceLow;
    juce::Colour panelLow;
    juce::Colour surface;
    juce::Colour inset;
    juce::Colour outline;
    juce::Colour outlineStrong;
    juce::Colour textPrimary;
    juce::Colour textSecondary;
    juce::Colour textMuted;
    juce::Colour accent0;
    juce::Colour accent1;
    juce::Colour accent2;
    juce::Colour accent3; // also the destructive-action colour
    juce::Colour accent4;
    juce::Colour accent5;
    juce::Colour accent6;
    juce::Colour accent7;
    juce::Colour track;
    juce::Colour gridDot;
    juce::Colour shadow;
    int knobCapStyle = 0;
    juce::Colour knobCapTop;
    juce::Colour knobCapBottom;
    juce::Colour knobCapDetail;
    float valueGlow = 1.0f;
    float shadowAlpha = 0.92f;
    bool homeFlag = false;
    juce::Colour homeTint1;
    juce::Colour homeTint2;
    juce::Colour homeTint3;
    juce::Colour homeAlert;

    // Accent 0-7 by index; anything outside gives accent 0.
    juce::Colour accent (int index) const noexcept;
};

inline constexpr int themeCount = 13;

// The palette of a theme: 1 graphite, 2-12 from the theme table, 0 and every
// other value spectral.
ThemePalette themePalette (int themeIndex);

// The index when it is 0-12, else 0.
int clampThemeIndex (int themeIndex) noexcept;

// The 13 display names in index order.
juce::StringArray themeDisplayNames();

// Themes 3 and 5 are light; all others dark.
bool isLightTheme (int themeIndex) noexcept;
} // namespace kvane::ui
