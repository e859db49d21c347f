#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

// The pure parts of the status strip: its refresh rate, its DSP readout and
// when an envelope activity strip takes a new value.
namespace kvane::editor
{
// The editor timer's rate for visual quality 0-4 (clamped): 8, 15, 30, 60, 120 Hz.
int statusStripRefreshHz (int visualQuality);

// "DSP 12.3% | VOICES 2/8 | LATE 0": the load with one decimal.
juce::String formatDspReadout (float loadPercent, int activeVoices, int polyphony, std::int64_t lateBlocks);

// The on-screen keyboard's status line: how to play it, or, latched, how
// many notes it holds (in the form the language gives that count).
juce::String keyboardStatusText (bool latched, int heldNotes);

// Whether a strip showing (level, progress, stage, live) takes the new
// values: another stage or liveness, or a move of at least the threshold,
// which is finer at visual quality 3 and 4.
bool envelopeActivityChanged (float level, float progress, int stage, bool live, float newLevel, float newProgress,
                              int newStage, bool newLive, int visualQuality);
} // namespace kvane::editor
