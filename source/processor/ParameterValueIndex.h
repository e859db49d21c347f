#pragma once

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxRackSettings.h"
#include "params/RowCells.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

namespace kvane
{
/** What the layout builder knows about the parameter it makes next: the family-table
    cell it comes from (row ordinal, member, inner value), or the slot, extended kind
    and entry of an extended effect setting. A parameter made without a key is not
    indexed. */
struct ParameterKey
{
    int ordinal = -1; // row ordinal in params::allFamilies, or -1
    int member = 0;   // member of the family's loop; the slot of an extended setting
    int inner = 0;
    int extendedKind = -1; // 0-15 for kinds 14-29, or -1
    int entry = 0;

    static constexpr ParameterKey row (int ordinal, int member, int inner) noexcept { return { ordinal, member, inner, -1, 0 }; }
    static constexpr ParameterKey extended (int slot, int kind, int entry) noexcept { return { -1, slot, 0, kind, entry }; }

    /** The same parameter of another FX slot (the member of a slot family). */
    constexpr ParameterKey forSlot (int slot) const noexcept
    {
        auto k = *this;
        k.member = slot;
        return k;
    }
};

/** Where the layout put each parameter, recorded while the layout is built, and,
    once a parameter tree owns the layout, each parameter's plain value by that
    place. The pointer tables take their pointers from here by cell, never by ID.

    JUCE's tree hands out a parameter's plain value only through the parameter's
    ID; resolve asks it once per parameter, in host order, with that parameter's
    own ID. Message thread; the tables are sized once, when the index is made. */
class ParameterValueIndex
{
public:
    // The entries of one extended kind of one slot: Mode, P1-P16, Sync, Division.
    static constexpr int modeEntry = 0;
    static constexpr int syncEntry = ExtendedFxDescriptor::maxParameters + 1;
    static constexpr int divisionEntry = ExtendedFxDescriptor::maxParameters + 2;
    static constexpr int numExtendedEntries = ExtendedFxDescriptor::maxParameters + 3;
    static constexpr int parameterEntry (int p) noexcept { return 1 + p; } // P1 is p = 0

    ParameterValueIndex();

    /** Notes that the parameter made with this key sits at hostIndex. */
    void record (const ParameterKey& key, int hostIndex) noexcept;

    /** Takes every parameter's plain value, in host order, from the tree that owns
        the layout this index was recorded from. */
    void resolve (juce::AudioProcessorValueTreeState& tree);

    /** The plain value of a cell's parameter, or null when the layout has none. */
    std::atomic<float>* cellValue (int cell) const noexcept;

    /** The plain value of an extended kind's entry in slot 1-16, or null. */
    std::atomic<float>* extendedValue (int slot, int kind, int entry) const noexcept;

    /** The default plain value of a cell's or an extended entry's parameter; 0
        when the layout has none. */
    float cellDefault (int cell) const noexcept;
    float extendedDefault (int slot, int kind, int entry) const noexcept;

private:
    static int extendedPlace (int slot, int kind, int entry) noexcept;
    std::atomic<float>* valueAt (int hostIndex) const noexcept;
    float defaultAt (int hostIndex) const noexcept;

    std::vector<int> cellHostIndex;
    std::vector<int> extendedHostIndex;
    std::vector<std::atomic<float>*> values; // by host index
    std::vector<float> defaults;             // by host index, plain

    JUCE_DECLARE_NON_COPYABLE (ParameterValueIndex)
};
} // namespace kvane
