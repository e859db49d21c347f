#pragma once

#include <juce_core/juce_core.h>

// What the PERFORMANCE / OPTIONS panel shows and sends, as plain values: the
// DSP read-out line and the meaning of each choice's item IDs.
namespace kvane::editor::performanceoptions
{
// "DSP 3.3%    PEAK 12.0%    VOICES 5 / 16    LATE 0".
juce::String dspLine (float loadPercent, float peakPercent, int activeVoices, int polyphony, std::uint64_t lateBlocks);

// LIMIT POLICY: item 1 "Use preset limit" sends -1, items 2-6 force 4-64 voices.
int polyphonyOverrideForItem (int itemId) noexcept;
int itemForPolyphonyOverride (int voices) noexcept;

// LIVE QUALITY and OFFLINE EXPORT: item 1 sends -1 (the preset's, or the live
// quality), items 2-4 ECO, NORMAL, HIGH (0-2).
inline int qualityOverrideForItem (int itemId) noexcept { return itemId - 2; }
inline int itemForQualityOverride (int quality) noexcept { return quality + 2; }

// The six state locks in panel order, as the processor names them.
inline constexpr const char* lockNames[] { "lockMaster", "lockQuality", "lockPolyphony", "lockMidi", "lockFx", "preserveFxTails" };
} // namespace kvane::editor::performanceoptions
