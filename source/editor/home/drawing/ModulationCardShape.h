#pragma once

#include "engine/live/SceneEvaluationState.h"
#include "ui/ThemePalette.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <utility>
#include <vector>

class KorvaneDashboard;

// What HOME's MODULATION card draws for its selected source, in the
// dashboard's pixels, read from the source's parameters: the header's two
// texts, the plot, the shape's path and points, an MSEG's loop band or
// sustain line, and the newest voice's stage on an envelope. The painter
// draws exactly this.
namespace kvane::home::drawing
{
struct ModulationCardShape
{
    int source = 0;         // 0-9, clamped
    juce::Colour colour;    // the source button's own colour
    juce::String heading;   // "ENVELOPE", "LFO n" or "MSEG n", translated
    juce::String summary;   // the one-line summary, translated
    juce::Rectangle<float> plot;
    bool plotShown = false; // false when the card is too small for a plot
    juce::Path path;
    std::vector<juce::Point<float>> points; // six for an envelope, the MSEG's points, none for an LFO
    std::optional<float> sustainX;
    std::optional<std::pair<float, float>> loopBand;
    std::optional<SceneEvaluationState::EnvelopeView> stage; // only while live, on an envelope
};

ModulationCardShape modulationCardShape (const KorvaneDashboard& home, const kvane::ui::ThemePalette& palette);

// An MSEG card's summary: its point count, in the form the interface language
// gives the noun after it, its polarity and its clock.
juce::String msegCardSummary (int points, bool unipolar, bool sync);
} // namespace kvane::home::drawing
