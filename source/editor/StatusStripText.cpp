/*
 * Computes the strip's timer rate, texts and update decision from the arguments alone, keeping no
 * state between calls. The caller holds the envelope values on show and passes them in beside the
 * new ones.
 */
#include "editor/StatusStripText.h"

#include "ui/CountTexts.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::editor
{
int statusStripRefreshHz (int visualQuality)
{
    constexpr int rates[] { 8, 15, 30, 60, 120 };
    // Clamping keeps the index inside the table: -1 gives 8 Hz, 9 gives 120 Hz.
    return rates[juce::jlimit (0, 4, visualQuality)];
}

juce::String formatDspReadout (float loadPercent, int activeVoices, int polyphony, std::int64_t lateBlocks)
{
    // A NaN or infinite load reads as 0.0.
    const float load = std::isfinite (loadPercent) ? loadPercent : 0.0f;
    return kvane::ui::translateWithArgs ("DSP %1% | VOICES %2/%3 | LATE %4",
                                         { juce::String (load, 1), juce::String (activeVoices), juce::String (polyphony),
                                           juce::String ((juce::int64) lateBlocks) });
}

bool envelopeActivityChanged (float level, float progress, int stage, bool live, float newLevel, float newProgress,
                              int newStage, bool newLive, int visualQuality)
{
    // A level going from 0.500 to 0.502 is ignored at quality 2 but taken at quality 3.
    const float threshold = visualQuality >= 3 ? 0.0001f : 0.003f;
    // The old values must be those last shown, so that slow moves add up to the threshold.
    return stage != newStage || live != newLive || std::abs (progress - newProgress) >= threshold
           || std::abs (level - newLevel) >= threshold;
}
juce::String keyboardStatusText (bool latched, int heldNotes)
{
    using kvane::ui::translate;
    // "%1 HELD" reads the same for one note in English, not in every language.
    return latched ? translate ("LATCH ON") + "  /  " + kvane::ui::translateCount (heldNotes, "%1 HELD {one}", "%1 HELD") + "  /  "
                         + translate ("CLICK A KEY AGAIN TO RELEASE")
                   : translate ("CLICK TO PLAY") + "  /  " + translate ("LATCH HOLDS ON-SCREEN NOTES WHILE YOU EDIT");
}
} // namespace kvane::editor
