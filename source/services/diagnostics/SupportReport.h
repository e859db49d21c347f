#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace kvane::services::diagnostics
{
// One export waiting for the diagnostics thread.
struct SupportExportJob
{
    juce::File target;
    juce::String reportText;
    std::function<void (bool)> onComplete; // may be empty; called on the diagnostics thread
};

// What "system.txt" tells support about the running instance. The diagnostics
// panel fills it from its processor on the message thread.
struct SupportReportFacts
{
    juce::String operatingSystem;
    double sampleRate = 0.0;
    int blockSize = 0;
    int polyphony = 0;
    int visualQuality = 0;
    int activeFxSlots = 0;
    double dspAveragePercent = 0.0;
    double dspPeakPercent = 0.0;
    std::uint64_t lateBlocks = 0;
};

juce::String buildSupportReportText (const SupportReportFacts& facts);

// The sentence the panel shows after an export ("pl" gets Polish, every other
// language English).
juce::String supportExportResultText (bool saved, const juce::String& languageCode);

constexpr int maxFilesInSupportZip = 12;
constexpr juce::int64 maxSupportFileBytes = 1048576;

// Writes the ZIP: "system.txt" and the newest qualifying run files of folder,
// through a temporary sibling that replaces target only when complete.
bool writeSupportZipFile (const juce::File& folder, const juce::File& target, const juce::String& reportText);
} // namespace kvane::services::diagnostics
