/*
 * Sorts parameter IDs into family bits and registers, for each ranged parameter, the listener that
 * raises its family's bit. The destructor walks the same parameters and derives the same listener
 * from each ID, so the attached tree must still be alive then.
 */
#include "processor/ParameterChangeTracker.h"

namespace kvane
{
namespace
{
template <typename Fn>
void forEachParameterId (juce::AudioProcessorValueTreeState& tree, Fn&& fn)
{
    for (auto* parameter : tree.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            fn (ranged->paramID);
}
} // namespace

std::uint32_t ParameterChangeTracker::familyOf (const juce::String& parameterId) noexcept
{
    if (! parameterId.startsWith ("fx"))
    {
        // Only the start of the ID counts: "env2..." is modulation, while "ampEnv..." falls
        // through to the sound family.
        for (const auto* prefix : { "lfo", "mseg", "env", "mod" })
            if (parameterId.startsWith (prefix))
                return modulationFamily;
        return soundFamily;
    }
    // "fxSlot<N><Name>", N 1-16: the number ends where the name begins.
    const juce::String prefix ("fxSlot");
    if (! parameterId.startsWith (prefix))
        return effectsFamily;
    const auto rest = parameterId.substring (prefix.length());
    const auto digits = rest.initialSectionContainingOnly ("0123456789");
    const int number = digits.getIntValue();
    // "fxSlot10Mix" yields 10 and so slotFamily (9); "fxSlot17Mix", "fxSlot012Mix" and a bare
    // "fxSlot3" go to the general effects family.
    if (digits.isEmpty() || digits.length() > 2 || rest.length() == digits.length() || number < 1 || number > numSlots)
        return effectsFamily;
    return slotFamily (number - 1);
}

ParameterChangeTracker::~ParameterChangeTracker()
{
    if (attachedTree != nullptr)
        forEachParameterId (*attachedTree,
                            [this] (const juce::String& id) { attachedTree->removeParameterListener (id, &listenerFor (id)); });
}

void ParameterChangeTracker::attach (juce::AudioProcessorValueTreeState& tree)
{
    jassert (attachedTree == nullptr);
    attachedTree = &tree;
    forEachParameterId (tree, [this, &tree] (const juce::String& id) { tree.addParameterListener (id, &listenerFor (id)); });
    markAllChanged();
}
} // namespace kvane
