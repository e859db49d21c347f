/*
 * Turns the catalogue into the list's ids in one pass, testing source before name, and then finds
 * which of those ids a rebuilt list should select. Both functions depend only on their arguments.
 */
#include "editor/pages/wavetable/WavetableListFilter.h"

#include <algorithm>

namespace kvane::editor::wavetable
{
std::vector<juce::String> filterWavetables (const std::vector<KorvaneWavetableLibrary::Entry>& entries, int source,
                                            const juce::String& searchText)
{
    const auto search = searchText.trim();
    std::vector<juce::String> ids;
    ids.reserve (entries.size());
    for (const auto& entry : entries)
    {
        // Only the factory and user sources exclude entries; allSources, like any other value,
        // lets both kinds through.
        if ((source == factorySource && entry.kind != 0) || (source == userSource && entry.kind != 1))
            continue;
        if (search.isNotEmpty() && ! entry.name.containsIgnoreCase (search))
            continue;
        ids.push_back (entry.id);
    }
    return ids;
}

int rowToSelect (const std::vector<juce::String>& ids, const juce::String& keptId)
{
    const auto found = std::find (ids.begin(), ids.end(), keptId);
    if (found != ids.end())
        return static_cast<int> (found - ids.begin());
    return ids.empty() ? -1 : 0;
}
} // namespace kvane::editor::wavetable
