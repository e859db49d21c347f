#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui/MeterBallistics.h"

#include <array>
#include <vector>

// The OUTPUT page's read-outs and its tonal curve as plain values, so that the
// wording of every meter state and the curve's shape can be checked without
// pixels.
namespace kvane::editor::output
{
struct Analysis
{
    float rmsLeft = 0.0f, rmsRight = 0.0f, correlation = 0.0f, monoLossDb = 0.0f;
};

// The bars span -60 to +6 dB.
float barPosition (float db) noexcept;

// Where the moving marks are drawn: channel 0 or 1's held peak at a level,
// the correlation marker at a correlation (-1 to +1, beyond it at its end).
juce::Rectangle<float> peakMarker (int channel, float db) noexcept;
juce::Rectangle<float> correlationMarker (float correlation) noexcept;

// What the refresh repaints when a value of a channel's row or of the
// correlation row moves: the read-outs, the bar or track, and the marker
// wherever in its range it is drawn, both ends included, so that the mark
// left behind is wiped and the new one drawn whole.
juce::Rectangle<int> meterRowArea (int channel) noexcept;
juce::Rectangle<int> correlationRowArea() noexcept;

bool peakVisible (const kvane::ui::MeterBallistics& meter, int channel) noexcept;
bool belowRange (const kvane::ui::MeterBallistics& meter, int channel) noexcept;
bool hasSignal (const Analysis& analysis) noexcept;

// "-6.2", "< -60" or minus-infinity (without the " dBFS" unit); an RMS
// reads "< -60" below the meter's range as a peak does.
juce::String peakText (const kvane::ui::MeterBallistics& meter, int channel, const juce::String& minusInfinity);
juce::String rmsText (float rms, const juce::String& minusInfinity);

struct HeadroomLine
{
    juce::String text;
    bool overload = false; // drawn in the alert colour
};
HeadroomLine headroomLine (const kvane::ui::MeterBallistics& meter);

// "20 Hz", "180 Hz", "6 kHz", "20 kHz" and where the label box starts.
juce::String frequencyLabel (double hz);
int frequencyLabelX (double hz) noexcept;

// "0.0 dB" from the engine's gain compensation, 0 while FINISH is bypassed.
juce::String gainCompensationText (bool finishOn, float gainMatchDb);

// A row with a caption at its start and a figure after it, each in its own
// area: in a right-to-left language the caption turns to its area's other
// edge and must not run into the figure.
struct CaptionValueRow
{
    juce::Rectangle<int> caption, value;
};
CaptionValueRow gainCompensationRow() noexcept;
CaptionValueRow stereoCorrelationRow() noexcept;

// Where the FINISH card writes ACTIVE or BYPASSED, the curve's caption and a
// frequency mark under the curve.
juce::Rectangle<int> finishStateArea() noexcept;
juce::Rectangle<int> finishCurveCaption() noexcept;
juce::Rectangle<int> frequencyLabelArea (double hz) noexcept;

// The FINISH card's dials (0-7), BODY to MASTER, in two rows of four.
juce::Rectangle<int> finishDialArea (int i) noexcept;

// The FINISH card's row captions, "TONE & CHARACTER" (row 0) and "STEREO &
// LEVEL" (row 1), each over its row of four boxed dials and clear of the
// dials' own captions.
juce::Rectangle<int> finishRowCaption (int row) noexcept;

// Every area the FINISH card writes text into itself (the dials and switches
// draw their own): its state, the row captions, the gain compensation row, the
// curve's caption and its frequency marks.
std::vector<juce::Rectangle<int>> finishTextAreas();

// The 240 points of the BODY / AIR shelf response in the rectangle (+/-8 dB
// over its height, 20 Hz to 20 kHz on a log axis). A sample rate of 0 or less
// counts as 48 kHz.
std::vector<juce::Point<float>> finishCurve (float bodyDb, float airDb, double sampleRate, juce::Rectangle<float> area);

// Whether the typeface draws the character itself (not the missing glyph).
bool typefaceDrawsCharacter (const juce::Font& font, juce::juce_wchar character);
// "−∞" (U+2212, U+221E) where the font draws both, else "-inf".
juce::String minusInfinityFor (const juce::Font& font);
} // namespace kvane::editor::output
