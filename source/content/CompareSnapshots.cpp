// Compare A/B: two in-memory snapshots of the whole sound (parameters in
// catalogue order, wavetable ids and the sound's state children). They are
// never written to a file or saved with the project.

#include "content/KorvanePresetLibrary.h"

#include "content/ContentIdentifiers.h"
#include "content/PresetFileRules.h"

namespace
{
// Capture and restore both walk this list, so a child type added here is covered by both. Each
// name is the child's type in the live state as well as in the snapshot.
const char* const snapshotChildren[] = { "PatternBanks", "Macro2State", "FxRackState", "SceneMetadata" };
}

juce::ValueTree KorvanePresetLibrary::createCompareSnapshot() const
{
    juce::ValueTree snapshot ("KorvaneCompareSnapshot");
    juce::ValueTree values ("Parameters");
    // Values are stored normalised, as getValue gives them, which is the form restoring passes to
    // writeNormalised. An entry that catalogueParameter finds no parameter for is left out.
    for (size_t i = 0; i < parameterCatalogue.size(); ++i)
        if (const auto* p = catalogueParameter (i); p != nullptr && isPresetParameter (parameterCatalogue[i].id))
            values.setProperty (parameterCatalogue[i].id, p->getValue(), nullptr);
    snapshot.appendChild (values, nullptr);

    for (size_t i = 0; i < 4; ++i)
    {
        const auto* key = kvane::presetfile::wavetableIdKeys[i];
        snapshot.setProperty (key, parameterTree.state.getProperty (key, kvane::factoryCoreWavetableId), nullptr);
    }

    // ValueTree handles share their data, so without createCopy later edits to the live state
    // would also change the snapshot.
    for (auto* type : snapshotChildren)
        if (const auto child = parameterTree.state.getChildWithName (type); child.isValid())
            snapshot.appendChild (child.createCopy(), nullptr);
    return snapshot;
}

bool KorvanePresetLibrary::restoreCompareSnapshot (const juce::ValueTree& snapshot, const juce::String& undoName)
{
    // Both checks come before the transaction begins, so a refused snapshot changes only the
    // status text and leaves the sound as it was.
    if (! snapshot.isValid() || ! snapshot.hasType ("KorvaneCompareSnapshot"))
    {
        statusText = "Compare snapshot is empty.";
        return false;
    }
    const auto values = snapshot.getChildWithName ("Parameters");
    if (! values.isValid())
    {
        statusText = "Compare snapshot contains no parameter data.";
        return false;
    }

    const SoundSwitchScope switching (*this);
    flushParameterValues();
    beginTransaction (undoName);

    // No reset: a parameter the snapshot lacks keeps its value.
    const auto locks = readLocks();
    // The loop runs over the catalogue, not over the stored values, so a stored id the catalogue
    // does not know is ignored.
    for (size_t i = 0; i < parameterCatalogue.size(); ++i)
    {
        const auto& id = parameterCatalogue[i].id;
        if (! isPresetParameter (id))
            continue;
        if (const auto* stored = values.getPropertyPointer (id))
            writeNormalised (i, static_cast<float> (*stored), locks);
    }

    // Unlike a missing parameter, a missing wavetable id does not keep the current one: it falls
    // back to the factory core table.
    std::array<juce::String, 4> ids;
    for (size_t i = 0; i < 4; ++i)
        ids[i] = snapshot.getProperty (kvane::presetfile::wavetableIdKeys[i], kvane::factoryCoreWavetableId).toString();
    setWavetableIdsOnState (ids);

    for (auto* type : snapshotChildren)
    {
        if (juce::String (type) == "FxRackState" && isFxLocked())
            continue;
        // A copy is handed over because the snapshot must stay intact for the next restore of the
        // same slot. A child that was absent at capture is passed on as an invalid tree rather
        // than skipped.
        const auto stored = snapshot.getChildWithName (type);
        replaceStateChild (type, stored.isValid() ? stored.createCopy() : juce::ValueTree());
    }

    flushParameterValues();
    // The callback is optional. It runs once parameters, wavetable ids and children have all been
    // written, and before the transaction ends.
    if (soundStateApplied)
        soundStateApplied();
    endTransaction();
    return true;
}

bool KorvanePresetLibrary::captureCompare (bool slotB, bool announce)
{
    (slotB ? compareB : compareA) = createCompareSnapshot();
    if (announce)
        statusText = slotB ? "Captured Compare B." : "Captured Compare A.";
    return true;
}

bool KorvanePresetLibrary::restoreCompare (bool slotB)
{
    // On failure the more exact message set by restoreCompareSnapshot stays in place, for example
    // for a slot that was never captured.
    if (! restoreCompareSnapshot (slotB ? compareB : compareA, slotB ? "Restore Compare B" : "Restore Compare A"))
        return false;
    statusText = slotB ? "Restored Compare B." : "Restored Compare A.";
    return true;
}

bool KorvanePresetLibrary::swapCompare()
{
    if (! compareA.isValid() && ! compareB.isValid())
    {
        statusText = "Compare A and B are both empty.";
        return false;
    }
    // One empty slot is allowed: the filled snapshot moves across and its old slot becomes empty.
    // The sound being played is not touched.
    std::swap (compareA, compareB);
    statusText = "Swapped Compare A / B snapshots.";
    return true;
}

bool KorvanePresetLibrary::hasCompareSnapshot (bool slotB) const
{
    return (slotB ? compareB : compareA).isValid();
}
