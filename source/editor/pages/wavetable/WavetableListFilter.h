#pragma once

#include "content/KorvaneWavetableLibrary.h"

#include <vector>

// The wavetable browser's list as plain data: which catalogue entries a source
// and search text show, in the catalogue's own order, and which row a list
// rebuild selects. Tested without a component.
namespace kvane::editor::wavetable
{
// The source selector's ids.
enum Source : int
{
    allSources = 1,
    factorySource = 2,
    userSource = 3
};

// The ids the list shows: kind 0 only for Factory, kind 1 only for User, and
// display names containing the search text (trimmed, any case) when there is one.
std::vector<juce::String> filterWavetables (const std::vector<KorvaneWavetableLibrary::Entry>& entries, int source,
                                            const juce::String& searchText);

// The row a rebuild selects: the kept id's row, else 0, or -1 for an empty list.
int rowToSelect (const std::vector<juce::String>& ids, const juce::String& keptId);
} // namespace kvane::editor::wavetable
