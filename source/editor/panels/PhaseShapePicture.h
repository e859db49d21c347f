#pragma once

#include "ui/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

namespace kvane
{
class WavetableBank;
}

namespace kvane::ui::visuals
{
struct PhaseShapeValues
{
    int oscillator = 0;       // 0-3 (A-D)
    int warpMode = 0;         // 0-5
    float warpAmount = 0.0f;  // 0..1
    float position = 0.0f;    // 0..1
};

// One cycle of the oscillator's bank as stored (thin, muted) and as the
// engine renders it with the warp (glowing, in the oscillator's colour), over
// a phase grid, with its title. A null bank draws the factory bank, which is
// what the engine plays for an empty slot.
void drawPhaseShape (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                     const WavetableBank* bank, const PhaseShapeValues& values);

// The same in two layers: the title and grid, which hold still while the
// wave moves (the module visual keeps them in a picture), and the two traces.
void drawPhaseShapeFrame (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette, int oscillator);
void drawPhaseShapeTraces (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette,
                           const WavetableBank* bank, const PhaseShapeValues& values);
} // namespace kvane::ui::visuals
