/*
 * Registers the mode, numbered values, clock and division of each extended effect kind for a range
 * of slots. The descriptor table drives everything, so a kind's parameters change with its row
 * there. Registration order is slot, then kind, then Mode, P1 onwards, Sync and Division.
 */
#include "processor/parameters/EffectParameters.h"

#include "effects/ExtendedFxDescriptors.h"
#include "processor/ParameterLayout.h"

#include <array>

namespace kvane::params
{
void addExtendedKindParameters (ParameterLayoutBuilder& builder, int firstSlot, int lastSlot)
{
    const auto& divisions = builder.getSharedList (SharedList::DelayDivisions);

    const juce::StringArray clockChoices { "Free", "Host Sync" };

    // Built once, since the mode names depend on the kind and not on the slot.
    std::array<juce::StringArray, numExtendedFxKinds> modeLists;
    for (std::size_t i = 0; i < modeLists.size(); ++i)
        for (int m = 0; m < extendedFxDescriptors[i].modeCount; ++m)
            modeLists[i].add (extendedFxDescriptors[i].modeNames[static_cast<std::size_t> (m)]);

    for (int slot = firstSlot; slot <= lastSlot; ++slot)
    {
        const auto slotId = "fxSlot" + juce::String (slot);
        const auto slotName = "FX Slot " + juce::String (slot) + " ";

        for (std::size_t kindIndex = 0; kindIndex < extendedFxDescriptors.size(); ++kindIndex)
        {
            const auto& kind = extendedFxDescriptors[kindIndex];
            // Slot 1 with the kind id "Space" gives "fxSlot1SpaceMode". The state chunk code
            // builds the same ids to fill in missing parameters, so both must change together.
            const auto id = slotId + kind.id;
            const auto name = slotName + kind.title + " ";

            const auto kindNumber = static_cast<int> (kindIndex);
            // The key takes the kind's position in the table, counted from 0, not its effect kind
            // number.
            const auto key = [slot, kindNumber] (int entry) { return ParameterKey::extended (slot, kindNumber, entry); };

            builder.addChoiceParameter (id + "Mode", name + "Mode", modeLists[kindIndex], 0,
                                        key (ParameterValueIndex::modeEntry));

            for (int k = 0; k < kind.parameterCount; ++k)
            {
                const auto& row = kind.parameters[static_cast<std::size_t> (k)];
                // Ids count from 1 but entries from 0: k = 0 is registered as "P1" with
                // parameterEntry (0).
                builder.addFloatParameter (id + "P" + juce::String (k + 1), name + row.label,
                                           { row.minimum, row.maximum, row.step }, row.defaultValue,
                                           key (ParameterValueIndex::parameterEntry (k)));
            }

            // Every kind gets its clock settings, whether or not it follows the tempo.
            builder.addChoiceParameter (id + "Sync", name + "Clock", clockChoices, 0, key (ParameterValueIndex::syncEntry));
            builder.addChoiceParameter (id + "Division", name + "Division", divisions, effects::extendedDivisionDefault,
                                        key (ParameterValueIndex::divisionEntry));
        }
    }
}
} // namespace kvane::params
