// Writing an FX slot's kind and resetting its settings. Both are building
// blocks of the rack's undoable edits; the callers open the transactions.

#include "processor/KorvaneAudioProcessor.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"

namespace
{
juce::String slotPrefix (int slot)
{
    return "fxSlot" + juce::String (juce::jlimit (0, 15, slot) + 1);
}

// The families of a slot's settings in the order a reset writes them. Within
// a family the parameters keep their layout order, except that the tempo
// settings of Delay and Reverb come after the family's other settings.
const juce::StringArray& resetFamilyOrder()
{
    static const juce::StringArray order { "Quality", "Reactor", "Ferrix", "Thermion", "Dist", "Chorus", "Phaser",
                                           "Dimension", "Flanger", "Eq", "Compressor", "Limiter", "Delay", "Reverb" };
    return order;
}

const juce::StringArray& trailingTempoSettings()
{
    static const juce::StringArray names { "DelayRouting", "DelayTempoSync", "DelaySyncLeftDivision",
                                           "DelaySyncRightDivision", "ReverbInputMode", "ReverbPreDelaySync",
                                           "ReverbPreDelayDivision" };
    return names;
}
} // namespace

void KorvaneAudioProcessor::setFxSlotKindParameters (int slot, int kind)
{
    const auto prefix = slotPrefix (slot);
    const int k = juce::jlimit (0, kvane::numFxKinds - 1, kind);
    setParameterValue (prefix + "Type", k < 6 ? (float) k : 0.0f);
    setParameterValue (prefix + "TypeV2", k < 8 ? (float) (k + 1) : 0.0f);
    setParameterValue (prefix + "TypeCode", (float) (k + 1));
}

void KorvaneAudioProcessor::applyFxSlotDefaults (int slot)
{
    const auto prefix = slotPrefix (slot);

    // The slot's settings in layout order, by family.
    std::vector<juce::StringArray> families ((size_t) resetFamilyOrder().size());
    juce::StringArray trailing;
    for (auto* p : juce::AudioProcessor::getParameters())
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p);
        if (withId == nullptr || ! withId->paramID.startsWith (prefix))
            continue;
        const auto rest = withId->paramID.substring (prefix.length());
        if (rest.isEmpty() || juce::CharacterFunctions::isDigit (rest[0]))
            continue; // "fxSlot1" must not claim "fxSlot12..."

        if (trailingTempoSettings().contains (rest))
        {
            trailing.add (rest);
            continue;
        }
        for (int f = 0; f < resetFamilyOrder().size(); ++f)
            if (rest.startsWith (resetFamilyOrder()[f]))
            {
                families[(size_t) f].add (rest);
                break;
            }
    }

    const auto writeDefault = [this, &prefix] (const juce::String& suffix) {
        if (auto* p = parameters.getParameter (prefix + suffix))
            setParameterValue (prefix + suffix, p->convertFrom0to1 (p->getDefaultValue()));
    };

    for (size_t f = 0; f < families.size(); ++f)
    {
        for (const auto& suffix : families[f])
            writeDefault (suffix);
        const auto& family = resetFamilyOrder()[(int) f];
        for (const auto& suffix : trailingTempoSettings())
            if (suffix.startsWith (family) && trailing.contains (suffix))
                writeDefault (suffix);
    }

    for (int kind = kvane::firstExtendedFxKind; kind <= kvane::lastExtendedFxKind; ++kind)
    {
        const auto& d = kvane::getExtendedFxDescriptor (kind);
        const juce::String stem (d.id);
        writeDefault (stem + "Mode");
        for (int k = 1; k <= d.parameterCount; ++k)
            writeDefault (stem + "P" + juce::String (k));
        writeDefault (stem + "Sync");
        writeDefault (stem + "Division");
    }
}
