#pragma once

#include <juce_data_structures/juce_data_structures.h>

// ".kvfx" files: one rack slot's effect or the whole rack, the XML form of the
// processor's "KorvaneFxPreset" document (KorvaneAudioProcessor::exportFxPreset
// and importFxPreset). Files come from anywhere: a read is bounded in size and
// depth before anything is parsed.
namespace kvane::fxpreset
{
// A larger file is refused unread.
inline constexpr juce::int64 maxFileBytes = 0xFFFFF; // 1,048,575

// What the panel shows for any failure of a save or a load.
inline constexpr const char* failureTitle = "FX preset";
inline constexpr const char* failureMessage = "The preset could not be saved or loaded. Check the file and its format.";

// Writes the document through a temporary sibling that then replaces the
// target. False when the document has no XML form or writing failed; the
// target is unchanged then.
bool writeFile (const juce::File& target, const juce::ValueTree& document);

// The document of a file whose "kind" is expectedKind ("effect" or "rack"),
// or an invalid tree when the file is missing, too large, too deeply nested,
// carrying a document type, not XML or of another kind. Whether the document itself is acceptable is
// for importFxPreset to say.
juce::ValueTree readFile (const juce::File& file, const juce::String& expectedKind);
} // namespace kvane::fxpreset
