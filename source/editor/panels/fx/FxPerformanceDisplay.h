#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>
#include <optional>

// What the FX performance pad's display shows, as functions of plain values:
// the parametric EQ's response and band nodes, the band drag, the echo, delay
// and buffer figures and the one-line read-out.
namespace kvane::editor::fx
{
// The display starts this far below the pad's top edge (under the control row).
inline constexpr float padRowHeight = 35.0f;

struct EqBand
{
    float frequency = 1000.0f; // Hz
    float gainDb = 0.0f;
    float q = 0.7f;
    bool active = true;
};
using EqBands = std::array<EqBand, 4>;

// The level in dB of the active bands' peaking biquads at f. fs not above 0
// counts as 48 kHz; a band's centre stays at or below 0.45 fs.
float eqLevelDb (const EqBands& bands, float f, double fs) noexcept;

// The response curve across the display (one point per pixel column, 20 Hz
// at the left, 20 kHz at the right, +-24 dB filling its height).
juce::Path eqCurve (const EqBands& bands, juce::Rectangle<float> display, double fs);

// Where a band's node lies in a pad of this width and height.
juce::Point<float> eqNodePosition (float frequency, float gainDb, float padWidth, float padHeight) noexcept;

// The band (0-3) whose node is nearest to the point and nearer than 35 px, -1
// when none; a lower band wins a tie.
int eqBandAt (const std::array<juce::Point<float>, 4>& nodes, juce::Point<float> at) noexcept;

// The frequency and gain a drag to (x, y) writes; nothing while the pad's
// height leaves no room for the display (at 35 px and below), where the
// gain's divisor would be zero or negative.
struct EqDragValues
{
    float frequency, gainDb;
};
std::optional<EqDragValues> eqDragValues (float x, float y, float padWidth, float padHeight) noexcept;

// The classic delay's taps (kind 4), the echo's taps (kind 15) and the
// buffer's wave (kind 21) in the display rectangle.
juce::Path delayTaps (float feedbackPercent, juce::Rectangle<float> display);
juce::Path echoTaps (float timeMs, float feedbackPercent, juce::Rectangle<float> display);
juce::Path bufferWave (float sizeMs, juce::Rectangle<float> display);

// The read-out line of a kind other than 5, 14 and 26. frame reads a slot
// parameter by its name after "fxSlotN"; levels are the slot's input and
// output in dB.
juce::String readoutText (int kind, const std::function<float (const juce::String&)>& frame, float inputDb, float outputDb);
} // namespace kvane::editor::fx
