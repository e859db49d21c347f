#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace kvane
{
class WavetableBank;
}

// The points of the module visuals, as pure functions of the values they show,
// so that each shape can be checked without pixels and drawn by any panel.
namespace kvane::ui::visuals
{
using Point = juce::Point<float>;
using Rect = juce::Rectangle<float>;

// --- Envelope ---------------------------------------------------------------

struct EnvelopeValues
{
    float attackMs = 0.0f, holdMs = 0.0f, decayMs = 0.0f, sustainPercent = 0.0f, releaseMs = 0.0f;
    float attackCurve = 0.0f, decayCurve = 0.0f, releaseCurve = 0.0f; // -100..100
};

// The six corners P0-P5 of the full envelope in the plot: segment widths grow
// with the square root of their times, the sustain plateau a fixed 15.
std::array<Point, 6> envelopeNodes (const EnvelopeValues& values, Rect plot);

// The eased fraction of one segment at t: straight for |curvature| <= 1e-5,
// else t^p (slow start) or 1 - (1 - t)^p (fast start), p = 1 + 5 |curvature|.
float envelopeEase (float t, float curvature) noexcept;

// P0 and then 48 points per segment (241 in all), along the curvatures.
std::vector<Point> envelopeCurve (const EnvelopeValues& values, Rect plot);

// The straight six-point shape of the compact form (every time counted at
// least 1 ms).
std::array<Point, 6> compactEnvelope (const EnvelopeValues& values, Rect area);

// The nodes a card marks: P0 and every later node at least 5 px from the one
// before it.
std::vector<Point> visibleEnvelopeNodes (const std::array<Point, 6>& nodes);

// "1.50 s" from 1000 ms up, else "12.0 ms".
juce::String envelopeTimeText (float milliseconds);

// --- LFO --------------------------------------------------------------------

// The engine's LFO waveform number: extension 1 is saw down (4), 2 and up
// sample and hold (5), else the wave 0-3.
int getLfoShapeIndex (float wave, float extension) noexcept;

// One value per point of the engine's own LFO, run at sampleRate with the
// given rate, so that sampleRate points at 1 Hz make one cycle.
std::vector<float> lfoValues (int shape, float phaseDegrees, bool unipolar, int sampleRate, float rateHz);

// --- Phase shape ------------------------------------------------------------

// The stored cycle at phase 0..1 and table position 0..1: mip level 8 of the
// two frames around the position, interpolated within and between them.
float storedWaveValue (const WavetableBank& bank, float position, float phase) noexcept;

// 256 samples of one cycle as the engine's oscillator renders it with warp.
std::vector<float> renderedWave (const WavetableBank& bank, float position, int warpMode, float warpAmount);

// The bank an oscillator plays: its own, or the factory bank when the slot
// holds none (the engine plays the factory bank then).
const WavetableBank& bankOrFactory (const WavetableBank* bank) noexcept;

// --- Unison -----------------------------------------------------------------

struct UnisonValues
{
    float voices = 1.0f, curve = 0.0f, spreadPercent = 0.0f, detuneCents = 0.0f;
    float randomPanPercent = 0.0f, randomDetuneCents = 0.0f;
};

struct UnisonVoiceMark
{
    Point centre;
    float radiusX = 4.0f, radiusY = 4.0f; // random range half axes
    float blend = 0.5f;                   // accent 0 towards accent 1
};

// At most eight voices from left to right across the graph.
std::vector<UnisonVoiceMark> unisonVoices (const UnisonValues& values, Rect graph);

// --- Vector -----------------------------------------------------------------

// A unit-square point mapped into the field, v growing upwards.
Point mapToField (Point unit, Rect field) noexcept;

// The 129 unit-square points of the motion around the centre (orbit, figure
// 8, diamond), clamped to the square; for shape 3 and up the four corners of
// the reachable box, closed (five points).
std::vector<Point> vectorMotionPath (int shape, Point centre, float depthXPercent, float depthYPercent);

// --- Sequencer and macros ---------------------------------------------------

struct StepBar
{
    Rect bar;
    Point pitchDot;
    bool inPattern = true;
    float blend = 0.0f; // towards accent 1
};

struct StepValues
{
    float pitch = 0.0f, velocityPercent = 100.0f, gatePercent = 80.0f;
};

std::array<StepBar, 32> sequencerBars (const std::array<StepValues, 32>& steps, int length, Rect area);

// Card i of the macro wall, relative to the component's top-left corner.
Rect macroWallCard (int macro, Point origin) noexcept;

// The palette accent of a macro colour index (clamped 0-7); -1 means the
// primary text colour.
int macroAccentIndex (int colourIndex) noexcept;
} // namespace kvane::ui::visuals
