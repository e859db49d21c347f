// Factory effects and racks of the FX performance panel's PRESETS menu. They
// are made of the rack's own edits, so each leaves the usual named steps.

#include "processor/KorvaneAudioProcessor.h"

#include "content/factory/FactoryFxRacks.h"
#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"

#include <functional>

namespace
{
juce::String slotPrefix (int slot)
{
    return "fxSlot" + juce::String (juce::jlimit (0, 15, slot) + 1);
}
} // namespace

void KorvaneAudioProcessor::writeFactoryFxEffect (int slot, int kind, int mode)
{
    const auto& d = kvane::getExtendedFxDescriptor (kind);
    const auto prefix = slotPrefix (slot);
    const auto stem = prefix + d.id;

    setFxSlotKindParameters (slot, kind);
    setParameterValue (prefix + "Enabled", 1.0f);
    setParameterValue (prefix + "Quality", 0.0f);
    setParameterValue (prefix + "InputDb", 0.0f);
    setParameterValue (prefix + "OutputDb", 0.0f);
    setParameterValue (prefix + "Mix", 100.0f);
    setParameterValue (stem + "Mode", (float) juce::jlimit (0, juce::jmax (0, d.modeCount - 1), mode));
    for (int k = 0; k < d.parameterCount; ++k)
        setParameterValue (stem + "P" + juce::String (k + 1), d.parameters[(size_t) k].defaultValue);
    setParameterValue (stem + "Sync", 0.0f);
    setParameterValue (stem + "Division", 6.0f);
}

void KorvaneAudioProcessor::loadFactoryFxEffect (int slot, int kind, int mode)
{
    if (! kvane::isExtendedFxKind (kind))
        return;

    // The menu names the effect, but the kind change leads the step, as for
    // any other change of kind: the step reads "Change FX type". The slot's
    // branch, position and other kinds' settings stay.
    beginNamedUndoStep ("Change FX type");
    writeFactoryFxEffect (juce::jlimit (0, 15, slot), kind, mode);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::loadFactoryFxRack (int index)
{
    using Levels = kvane::FactoryFxRackLevels;
    const auto& rack = kvane::getFactoryFxRack (index);

    beginNamedUndoStep ("Clear FX rack");
    clearFxRackContents();
    setParameterValue ("fxRackMode", Levels::rackMode);
    setParameterValue ("fxRackParallelMix", Levels::parallelMix);
    setParameterValue ("fxSendDb", Levels::sendDb);
    setParameterValue ("fxReturnDb", Levels::returnDb);
    setParameterValue ("fxDryDb", Levels::dryDb);
    endNamedUndoStep();

    // The steps after the clear, as the single edits would make them: one
    // per effect, one per branch that is not A (the clear put every slot on
    // A) and one for the topology when it changes.
    struct Step
    {
        const char* name;
        std::function<void()> writes;
    };
    std::vector<Step> steps;
    for (int s = 0; s < rack.slotCount; ++s)
    {
        const auto slot = rack.slots[(size_t) s];
        steps.push_back ({ "Change FX type", [this, s, slot] { writeFactoryFxEffect (s, slot.kind, slot.mode); } });
    }
    for (int s = 0; s < rack.slotCount; ++s)
        if (const int branch = rack.slots[(size_t) s].branch; branch != getFxSlotBranch (s))
            steps.push_back ({ "Change FX branch", [this, s, branch] { writeFxSlotBranch (s, branch); } });
    if (const int topology = rack.topology; topology != getFxRoutingTopology())
        steps.push_back ({ "Change FX routing topology", [this, topology] {
                              fxRackTopology.routingTopology.store (topology, std::memory_order_relaxed);
                              getFxRackState().setProperty ("routingMode", topology, &undoManager);
                          } });

    for (size_t i = 0; i < steps.size(); ++i)
    {
        beginNamedUndoStep (steps[i].name);
        steps[i].writes();
        // The quality switch joins whichever step comes last.
        if (i + 1 == steps.size() && rack.firstSlotHighQuality)
            setParameterValue ("fxSlot1Quality", 1.0f);
        endNamedUndoStep();
    }
}
