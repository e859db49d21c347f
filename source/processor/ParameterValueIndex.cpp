/*
 * Maps a parameter's place in the layout to its live value and its default, in two steps. While
 * the layout is built, record stores the host index under a family cell or an extended-effect
 * place; once the tree exists, resolve fills two arrays ordered by host index. A lookup then goes
 * from place to host index to array entry, with -1 marking a place that was not recorded. Before
 * resolve the arrays are empty, so lookups give null or 0.
 */
#include "processor/ParameterValueIndex.h"

namespace kvane
{
ParameterValueIndex::ParameterValueIndex()
    : cellHostIndex (static_cast<std::size_t> (params::numCells), -1),
      extendedHostIndex (static_cast<std::size_t> (numFxSlots * numExtendedFxKinds * numExtendedEntries), -1)
{
}

int ParameterValueIndex::extendedPlace (int slot, int kind, int entry) noexcept
{
    if (slot < 1 || slot > numFxSlots || kind < 0 || kind >= numExtendedFxKinds || entry < 0 || entry >= numExtendedEntries)
        return -1;

    // Slot counts from 1, kind and entry from 0, and the entry varies fastest. With 16 kinds and
    // 19 entries, slot 2, kind 3, entry 0 lands at (16 + 3) * 19 = 361.
    return ((slot - 1) * numExtendedFxKinds + kind) * numExtendedEntries + entry;
}

void ParameterValueIndex::record (const ParameterKey& key, int hostIndex) noexcept
{
    if (key.ordinal >= 0)
    {
        const auto cell = params::cellOf (key.ordinal, key.member, key.inner);
        jassert (cell >= 0 && cellHostIndex[static_cast<std::size_t> (cell)] < 0); // each cell is made once
        if (cell >= 0)
            cellHostIndex[static_cast<std::size_t> (cell)] = hostIndex;
    }
    else if (key.extendedKind >= 0)
    {
        // An extended key carries its slot in member. A key with neither an ordinal nor a kind
        // reaches no branch and leaves both tables as they were.
        const auto place = extendedPlace (key.member, key.extendedKind, key.entry);
        jassert (place >= 0 && extendedHostIndex[static_cast<std::size_t> (place)] < 0);
        if (place >= 0)
            extendedHostIndex[static_cast<std::size_t> (place)] = hostIndex;
    }
}

void ParameterValueIndex::resolve (juce::AudioProcessorValueTreeState& tree)
{
    const auto& all = tree.processor.getParameters();
    values.assign (static_cast<std::size_t> (all.size()), nullptr);
    defaults.assign (static_cast<std::size_t> (all.size()), 0.0f);

    // The position must stay equal to the host index given to record, so a parameter that is not
    // ranged keeps its null and 0 entries instead of closing the gap.
    for (int i = 0; i < all.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (all[i]))
        {
            values[static_cast<std::size_t> (i)] = tree.getRawParameterValue (ranged->paramID);
            // JUCE gives the default normalised to 0..1; readers need it in the parameter's own
            // units.
            defaults[static_cast<std::size_t> (i)] = ranged->convertFrom0to1 (ranged->getDefaultValue());
        }
}

std::atomic<float>* ParameterValueIndex::valueAt (int hostIndex) const noexcept
{
    return hostIndex >= 0 && hostIndex < static_cast<int> (values.size()) ? values[static_cast<std::size_t> (hostIndex)]
                                                                          : nullptr;
}

std::atomic<float>* ParameterValueIndex::cellValue (int cell) const noexcept
{
    if (cell < 0 || cell >= params::numCells)
        return nullptr;

    return valueAt (cellHostIndex[static_cast<std::size_t> (cell)]);
}

std::atomic<float>* ParameterValueIndex::extendedValue (int slot, int kind, int entry) const noexcept
{
    const auto place = extendedPlace (slot, kind, entry);
    return place < 0 ? nullptr : valueAt (extendedHostIndex[static_cast<std::size_t> (place)]);
}

float ParameterValueIndex::defaultAt (int hostIndex) const noexcept
{
    return hostIndex >= 0 && hostIndex < static_cast<int> (defaults.size()) ? defaults[static_cast<std::size_t> (hostIndex)]
                                                                            : 0.0f;
}

float ParameterValueIndex::cellDefault (int cell) const noexcept
{
    return cell < 0 || cell >= params::numCells ? 0.0f : defaultAt (cellHostIndex[static_cast<std::size_t> (cell)]);
}

float ParameterValueIndex::extendedDefault (int slot, int kind, int entry) const noexcept
{
    const auto place = extendedPlace (slot, kind, entry);
    return place < 0 ? 0.0f : defaultAt (extendedHostIndex[static_cast<std::size_t> (place)]);
}
} // namespace kvane
