#pragma once

#include <juce_core/juce_core.h>

// The numbers of the scene editor's value columns: where column j lies and
// how a point dial's value and its live reading are written.
namespace kvane::home::drawing
{
// Column width: the card's width less 196, in four whole-pixel columns.
int sceneColumnWidth (int cardWidth) noexcept;
// Column j starts 178 px into the card.
int sceneColumnX (int cardX, int cardWidth, int column) noexcept;

enum class SceneUnit
{
    hz,
    db,
    percent
};

// bank 0 OSC MIX (every dial in dB), 1 TONE (the cutoff in Hz, the fourth
// value in dB), 2 FX (the first value in dB); the rest percent.
SceneUnit sceneValueUnit (int bank, int column) noexcept;

// A point dial's value: whole Hz for the cutoff, else one decimal, with its unit.
juce::String sceneDialText (int bank, int column, double value);

// The blended XY value in the dial's unit: the TONE values 1 and 3 and the FX
// values 2-4 are stored 0-1 and shown times 100; Hz whole, the rest one decimal.
juce::String sceneBlendedText (int bank, int column, double blended);

// A weight 0-1 as "25.0".
juce::String sceneWeightPercent (float weight);
} // namespace kvane::home::drawing
