// The "FxRackState" child of the state tree: the rack's order and routing,
// saved with the host state and presets and undone with the parameters, and
// its plain copy for the audio thread. Trees arrive from old states, presets
// and files, so every read repairs what it finds.

#include "processor/KorvaneAudioProcessor.h"

namespace
{
const juce::Identifier rackType ("FxRackState");
const juce::Identifier bankSchemaId ("bankSchema");
const juce::Identifier topologySchemaId ("topologySchema");
const juce::Identifier routingModeId ("routingMode");

juce::Identifier positionId (int position)
{
    return "position" + juce::String (position + 1);
}

juce::Identifier branchId (int slot)
{
    return "slot" + juce::String (slot + 1) + "Branch";
}

int readInt (const juce::ValueTree& rack, const juce::Identifier& name, int fallback)
{
    return static_cast<int> (rack.getProperty (name, fallback));
}

std::array<int, 16> readRepairedOrder (const juce::ValueTree& rack)
{
    std::array<int, 16> requested {};
    for (int i = 0; i < 16; ++i)
        requested[(size_t) i] = readInt (rack, positionId (i), i);
    return kvane::repairFxSlotOrder (requested);
}
} // namespace

juce::ValueTree KorvaneAudioProcessor::getFxRackState()
{
    auto rack = parameters.state.getChildWithName (rackType);
    if (rack.isValid())
        return rack;

    // Created outside the undo history: a missing tree is not an edit.
    rack = juce::ValueTree (rackType);
    for (int i = 0; i < 16; ++i)
        rack.setProperty (positionId (i), i, nullptr);
    rack.setProperty (bankSchemaId, 1, nullptr);
    rack.setProperty (topologySchemaId, 1, nullptr);
    rack.setProperty (routingModeId, 0, nullptr);
    for (int s = 0; s < 16; ++s)
        rack.setProperty (branchId (s), 0, nullptr);
    parameters.state.appendChild (rack, nullptr);
    return rack;
}

void KorvaneAudioProcessor::syncFxRackStateFromTree()
{
    // Every repair is written back without undo, so that tree and copy agree.
    auto rack = getFxRackState();

    const auto order = readRepairedOrder (rack);
    for (int i = 0; i < 16; ++i)
    {
        fxRackTopology.slotAtPosition[(size_t) i].store (order[(size_t) i], std::memory_order_relaxed);
        rack.setProperty (positionId (i), order[(size_t) i], nullptr);
    }

    // Trees from before routing existed carry no valid routing.
    if (readInt (rack, topologySchemaId, 0) <= 0)
    {
        rack.setProperty (routingModeId, 0, nullptr);
        for (int s = 0; s < 16; ++s)
            rack.setProperty (branchId (s), 0, nullptr);
        rack.setProperty (topologySchemaId, 1, nullptr);
    }

    const int routing = juce::jlimit (0, 2, readInt (rack, routingModeId, 0));
    fxRackTopology.routingTopology.store (routing, std::memory_order_relaxed);
    rack.setProperty (routingModeId, routing, nullptr);

    for (int s = 0; s < 16; ++s)
    {
        const int branch = juce::jlimit (0, 2, readInt (rack, branchId (s), 0));
        fxRackTopology.slotBranch[(size_t) s].store (branch, std::memory_order_relaxed);
        rack.setProperty (branchId (s), branch, nullptr);
    }

    // A tree without "bankSchema" comes from a sound whose settings still sit
    // in the global effect parameters: they move into the slots once.
    if (readInt (rack, bankSchemaId, 0) <= 0)
        runDueLegacyFxMigration (rack);
}

void KorvaneAudioProcessor::loadFxRackLayout (const juce::ValueTree& rack)
{
    const auto order = readRepairedOrder (rack);
    for (int i = 0; i < 16; ++i)
        fxRackTopology.slotAtPosition[(size_t) i].store (order[(size_t) i], std::memory_order_relaxed);

    const bool hasTopology = readInt (rack, topologySchemaId, 0) > 0;
    fxRackTopology.routingTopology.store (hasTopology ? juce::jlimit (0, 2, readInt (rack, routingModeId, 0)) : 0,
                                          std::memory_order_relaxed);
    for (int s = 0; s < 16; ++s)
        fxRackTopology.slotBranch[(size_t) s].store (hasTopology ? juce::jlimit (0, 2, readInt (rack, branchId (s), 0)) : 0,
                                                     std::memory_order_relaxed);
}

//==============================================================================
std::array<int, 16> KorvaneAudioProcessor::getFxRackOrder() const noexcept
{
    std::array<int, 16> order {};
    for (int i = 0; i < 16; ++i)
        order[(size_t) i] = getFxSlotAtPosition (i);
    return order;
}

void KorvaneAudioProcessor::writeFxRackOrder (const std::array<int, 16>& order)
{
    auto rack = getFxRackState();
    for (int k = 0; k < 16; ++k)
    {
        fxRackTopology.slotAtPosition[(size_t) k].store (order[(size_t) k], std::memory_order_relaxed);
        rack.setProperty (positionId (k), order[(size_t) k], &undoManager);
    }
}

void KorvaneAudioProcessor::writeFxSlotBranch (int slot, int branch)
{
    const int s = juce::jlimit (0, 15, slot);
    const int b = juce::jlimit (0, 2, branch);
    fxRackTopology.slotBranch[(size_t) s].store (b, std::memory_order_relaxed);
    getFxRackState().setProperty (branchId (s), b, &undoManager);
}

int KorvaneAudioProcessor::getFxSlotAtPosition (int position) const noexcept
{
    const auto p = (size_t) juce::jlimit (0, 15, position);
    return juce::jlimit (0, 15, (int) fxRackTopology.slotAtPosition[p].load (std::memory_order_relaxed));
}

int KorvaneAudioProcessor::getFxSlotPosition (int slot) const noexcept
{
    const int s = juce::jlimit (0, 15, slot);
    for (int p = 0; p < 16; ++p)
        if (getFxSlotAtPosition (p) == s)
            return p;
    return s;
}

int KorvaneAudioProcessor::getFxRoutingTopology() const noexcept
{
    return juce::jlimit (0, 2, (int) fxRackTopology.routingTopology.load (std::memory_order_relaxed));
}

int KorvaneAudioProcessor::getFxSlotBranch (int slot) const noexcept
{
    const auto s = (size_t) juce::jlimit (0, 15, slot);
    return juce::jlimit (0, 2, (int) fxRackTopology.slotBranch[s].load (std::memory_order_relaxed));
}
