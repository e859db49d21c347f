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

ParameterChangeTracker::~ParameterChangeTracker()
{
    if (attachedTree != nullptr)
        forEachParameterId (*attachedTree, [this] (const juce::String& id) { attachedTree->removeParameterListener (id, this); });
}

void ParameterChangeTracker::attach (juce::AudioProcessorValueTreeState& tree)
{
    jassert (attachedTree == nullptr);
    attachedTree = &tree;
    forEachParameterId (tree, [this, &tree] (const juce::String& id) { tree.addParameterListener (id, this); });
    markAllChanged();
}
} // namespace kvane
