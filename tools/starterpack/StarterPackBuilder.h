#pragma once

#include <juce_core/juce_core.h>

// Makes the starter pack ZIP: the eight wavetables with their analysis files,
// the 24 presets and "manifest.json", entries in a fixed order with a fixed
// time, so the same sources give the same bytes. The work happens in a
// temporary folder that also serves as the application-data root while the
// pack is made, so no user file is touched.
namespace kvane::starterpack
{
struct BuildResult
{
    bool ok = false;
    juce::String error;
    juce::MemoryBlock zip;
};

BuildResult buildStarterPack();

// The ZIP entry paths of the pack in order (without "manifest.json").
juce::StringArray starterPackEntryPaths();
} // namespace kvane::starterpack
