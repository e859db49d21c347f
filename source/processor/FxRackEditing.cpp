// The rack edits of the FX pages: kinds, order, branches and routing. Each is
// one named undo step holding the slot parameters and the "FxRackState"
// properties it wrote; the plain topology copy is kept in step as it goes.

#include "processor/KorvaneAudioProcessor.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "services/diagnostics/DiagnosticService.h"

using kvane::services::diagnostics::DiagnosticEventType;

namespace
{
juce::String slotParameter (int slot, const char* suffix)
{
    return "fxSlot" + juce::String (juce::jlimit (0, 15, slot) + 1) + suffix;
}

// The rack order split into its active and empty slots, each in rack order.
struct SplitOrder
{
    std::vector<int> active, empty;
};

template <typename IsActive>
SplitOrder splitByActivity (const std::array<int, 16>& order, IsActive isActive)
{
    SplitOrder split;
    for (const int slot : order)
        (isActive (slot) ? split.active : split.empty).push_back (slot);
    return split;
}

std::array<int, 16> joined (const std::vector<int>& first, const std::vector<int>& second)
{
    std::array<int, 16> order {};
    size_t k = 0;
    for (const auto* part : { &first, &second })
        for (const int slot : *part)
            if (k < order.size())
                order[k++] = slot;
    return order;
}
} // namespace

int KorvaneAudioProcessor::getActiveFxSlotCount() const noexcept
{
    int count = 0;
    for (int p = 0; p < 16; ++p)
        if (getFxSlotKind (getFxSlotAtPosition (p)) > 0)
            ++count;
    return count;
}

int KorvaneAudioProcessor::getActiveFxSlot (int n) const noexcept
{
    int remaining = juce::jlimit (0, 15, n);
    for (int p = 0; p < 16; ++p)
    {
        const int slot = getFxSlotAtPosition (p);
        if (getFxSlotKind (slot) > 0 && remaining-- == 0)
            return slot;
    }
    return -1;
}

void KorvaneAudioProcessor::writeFxSlotNeutralLevels (int slot)
{
    setParameterValue (slotParameter (slot, "Enabled"), 1.0f);
    setParameterValue (slotParameter (slot, "InputDb"), 0.0f);
    setParameterValue (slotParameter (slot, "OutputDb"), 0.0f);
    setParameterValue (slotParameter (slot, "Mix"), 100.0f);
}

//==============================================================================
void KorvaneAudioProcessor::writeFxSlotMode (int slot, int kind, int mode)
{
    if (kvane::isExtendedFxKind (kind) && mode >= 0 && mode < kvane::getExtendedFxDescriptor (kind).modeCount)
        setParameterValue (slotParameter (slot, kvane::getExtendedFxDescriptor (kind).id) + "Mode", (float) mode);
}

void KorvaneAudioProcessor::changeFxSlotKind (int slot, int kind, int mode)
{
    // The step is opened even when the kind stays (it then records nothing),
    // so a caller always gets the step it named. The mode chosen with the
    // kind (the REPLACE menu's one choice) belongs to the same step.
    beginNamedUndoStep ("Change FX type");
    setFxSlotKindParameters (slot, kind);
    writeFxSlotMode (slot, kind, mode);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::setFxRoutingTopology (int topology)
{
    const int t = juce::jlimit (0, 2, topology);
    if (t == getFxRoutingTopology())
        return;

    beginNamedUndoStep ("Change FX routing topology");
    fxRackTopology.routingTopology.store (t, std::memory_order_relaxed);
    getFxRackState().setProperty ("routingMode", t, &undoManager);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::setFxSlotBranch (int slot, int branch)
{
    const int s = juce::jlimit (0, 15, slot);
    const int b = juce::jlimit (0, 2, branch);
    if (b == getFxSlotBranch (s))
        return;

    beginNamedUndoStep ("Change FX branch");
    writeFxSlotBranch (s, b);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::moveFxSlot (int slot, int offset)
{
    const int from = getFxSlotPosition (slot);
    const int to = (int) juce::jlimit<juce::int64> (0, 15, (juce::int64) from + offset);
    if (to == from)
        return;

    auto order = getFxRackOrder();
    std::swap (order[(size_t) from], order[(size_t) to]);
    beginNamedUndoStep ("Move FX slot");
    writeFxRackOrder (order);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::reorderFxChain (int slot, int index)
{
    const int s = juce::jlimit (0, 15, slot);
    if (getFxSlotKind (s) <= 0)
        return;

    auto split = splitByActivity (getFxRackOrder(), [this] (int k) { return getFxSlotKind (k) > 0; });
    const auto found = std::find (split.active.begin(), split.active.end(), s);
    if (found == split.active.end())
        return;
    split.active.erase (found);
    const int at = juce::jlimit (0, (int) split.active.size(), index);
    split.active.insert (split.active.begin() + at, s);

    // Empty slots gather behind the active ones.
    beginNamedUndoStep ("Reorder FX chain");
    writeFxRackOrder (joined (split.active, split.empty));
    endNamedUndoStep();
}

int KorvaneAudioProcessor::addFxEffect (int kind) { return addFxEffect (kind, false); }

int KorvaneAudioProcessor::addFxEffect (int kind, bool switchRackOn, int mode)
{
    const int k = juce::jlimit (1, kvane::lastExtendedFxKind, kind);
    auto split = splitByActivity (getFxRackOrder(), [this] (int s) { return getFxSlotKind (s) > 0; });
    if (split.empty.empty())
        return -1;

    const int target = split.empty.front();
    beginNamedUndoStep ("Add FX effect");
    if (switchRackOn)
        setParameterValue ("fxRackMode", 1.0f);
    setFxSlotKindParameters (target, k);
    // The mode chosen with the kind belongs to the same step: one Undo takes
    // the whole choice back.
    writeFxSlotMode (target, k, mode);
    setParameterValue (slotParameter (target, "Enabled"), 1.0f);

    // The new effect runs right after the last active one, on branch A.
    split.active.push_back (target);
    split.empty.erase (split.empty.begin());
    writeFxSlotBranch (target, 0);
    writeFxRackOrder (joined (split.active, split.empty));
    endNamedUndoStep();

    logDiagnosticsEvent (DiagnosticEventType::effectAdded, target, k);
    return target;
}

void KorvaneAudioProcessor::resetFxSlotParameters (int slot)
{
    beginNamedUndoStep ("Reset FX slot parameters");
    writeFxSlotNeutralLevels (slot);
    applyFxSlotDefaults (slot);
    endNamedUndoStep();
}

void KorvaneAudioProcessor::removeFxSlot (int slot)
{
    // The slot keeps its place in the order; the next add or reorder closes
    // the gap.
    const int s = juce::jlimit (0, 15, slot);
    beginNamedUndoStep ("Remove FX slot");
    setFxSlotKindParameters (s, 0);
    writeFxSlotNeutralLevels (s);
    applyFxSlotDefaults (s);
    writeFxSlotBranch (s, 0);
    endNamedUndoStep();

    logDiagnosticsEvent (DiagnosticEventType::effectRemoved, s, 0);
}

void KorvaneAudioProcessor::clearFxRack()
{
    // Routing topology, rack levels and hold pedals belong to the performance
    // set-up, not to the effects: they stay.
    beginNamedUndoStep ("Clear FX rack");
    clearFxRackContents();
    endNamedUndoStep();
}

void KorvaneAudioProcessor::clearFxRackContents()
{
    for (int s = 0; s < 16; ++s)
    {
        setFxSlotKindParameters (s, 0);
        writeFxSlotNeutralLevels (s);
        applyFxSlotDefaults (s);
    }
    auto rack = getFxRackState();
    for (int j = 0; j < 16; ++j)
    {
        fxRackTopology.slotAtPosition[(size_t) j].store (j, std::memory_order_relaxed);
        rack.setProperty ("position" + juce::String (j + 1), j, &undoManager);
        writeFxSlotBranch (j, 0);
    }
}
