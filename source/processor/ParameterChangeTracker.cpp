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
    return parameterId.startsWith ("fx") ? effectsFamily : soundFamily;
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
