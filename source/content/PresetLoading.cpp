// Loading a preset: one named undo transaction that resets the sound to the
// defaults and applies the preset on top, leaving alone whatever the state
// locks protect and the macro MIDI controller assignments.

#include "content/KorvanePresetLibrary.h"

#include "processor/KorvaneAudioProcessor.h"

#include "content/ContentIdentifiers.h"
#include "content/PresetFileRules.h"
#include "content/PresetParameterScan.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
struct LockRow
{
    const char* property;
    std::initializer_list<const char*> exactIds, prefixes, suffixes;
};

// What each lock protects from preset loads, tested in this order.
const LockRow lockRows[] = {
    { "lockMaster", { "masterGain" }, {}, {} },
    { "lockQuality", { "qualityMode" }, {}, {} },
    { "lockPolyphony", { "voiceLimit" }, {}, {} },
    { "lockMidi", { "pitchBendRange", "modMidiCcNumber" }, { "midi", "mpe" }, { "HoldCc", "HoldLatch" } },
    { "lockFx", {}, { "fx", "delay", "reverb", "chorus", "distortion", "phaser" }, {} },
};

bool rowMatches (const LockRow& row, const juce::String& id)
{
    for (auto* exact : row.exactIds)
        if (id == exact)
            return true;
    for (auto* prefix : row.prefixes)
        if (id.startsWith (prefix))
            return true;
    for (auto* suffix : row.suffixes)
        if (id.endsWith (suffix))
            return true;
    return false;
}

bool isDigitsOnly (const juce::String& text)
{
    return text.containsOnly ("0123456789");
}

} // namespace

//==============================================================================
KorvanePresetLibrary::LockFlags KorvanePresetLibrary::readLocks() const
{
    LockFlags locks;
    for (size_t i = 0; i < std::size (lockRows); ++i)
        locks.on[i] = static_cast<bool> (parameterTree.state.getProperty (lockRows[i].property, false));
    return locks;
}

bool KorvanePresetLibrary::isLocked (const LockFlags& locks, const juce::String& id)
{
    for (size_t i = 0; i < std::size (lockRows); ++i)
        if (locks.on[i] && rowMatches (lockRows[i], id))
            return true;
    return false;
}

bool KorvanePresetLibrary::isLockedParameter (const juce::String& id) const
{
    return isLocked (readLocks(), id);
}

size_t KorvanePresetLibrary::indexOf (const juce::String& id) const
{
    const auto found = catalogueIndexById.find (id);
    return found != catalogueIndexById.end() ? found->second : parameterCatalogue.size();
}

size_t KorvanePresetLibrary::indexOfInOrder (std::string_view id, size_t& cursor) const
{
    if (cursor < catalogueIdBytes.size() && catalogueIdBytes[cursor] == id)
        return cursor++;
    // A record the writer left out, another order, or an unknown id.
    const auto i = indexOf (juce::String::fromUTF8 (id.data(), static_cast<int> (id.size())));
    if (i < catalogueIdBytes.size())
        cursor = i + 1;
    return i;
}

bool KorvanePresetLibrary::isPresetParameter (const juce::String& id)
{
    return ! (id.startsWith ("macro") && id.endsWith ("CC"));
}

bool KorvanePresetLibrary::isFxLocked() const
{
    return static_cast<bool> (parameterTree.state.getProperty ("lockFx", false));
}

bool KorvanePresetLibrary::writeNormalised (size_t index, float value, const LockFlags& locks)
{
    auto* p = index < catalogueParameters.size() ? catalogueParameters[index] : nullptr;
    // A value that is not a number would pass the clamp unchanged.
    if (p == nullptr || ! std::isfinite (value) || isLocked (locks, parameterCatalogue[index].id))
        return false;

    value = juce::jlimit (0.0f, 1.0f, value);
    if (std::abs (p->getValue() - value) < 0.000001f)
        return false;

    p->beginChangeGesture();
    p->setValueNotifyingHost (value);
    p->endChangeGesture();
    return true;
}

void KorvanePresetLibrary::setParameterNormalised (const juce::String& id, float value)
{
    writeNormalised (indexOf (id), value, readLocks());
}

std::vector<float> KorvanePresetLibrary::defaultTargets() const
{
    // Not a number marks a parameter the library leaves alone.
    std::vector<float> targets (parameterCatalogue.size(), std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < parameterCatalogue.size(); ++i)
        if (const auto* p = catalogueParameters[i]; p != nullptr && isPresetParameter (parameterCatalogue[i].id))
            targets[i] = p->getDefaultValue();
    return targets;
}

void KorvanePresetLibrary::writeTargets (const std::vector<float>& targets)
{
    const auto locks = readLocks();
    for (size_t i = 0; i < targets.size(); ++i)
        writeNormalised (i, targets[i], locks);
}

void KorvanePresetLibrary::setParameterPlainValue (const juce::String& id, float plainValue)
{
    if (auto* p = parameterTree.getParameter (id))
        setParameterNormalised (id, p->convertTo0to1 (plainValue));
}

// An edge of a whole-sound change in its undo step: the opening edge holds
// the audio thread's record when the step is done again and lets it go (with
// the switch owed) when it is undone; the closing edge the other way round.
class KorvanePresetLibrary::SwitchEdge final : public juce::UndoableAction
{
public:
    SwitchEdge (KorvaneAudioProcessor& p, bool opening) : processor (p), opens (opening) {}

    bool perform() override
    {
        opens ? processor.beginPresetSwitch() : processor.endPresetSwitch();
        return true;
    }
    bool undo() override
    {
        opens ? processor.endPresetSwitch() : processor.beginPresetSwitch();
        return true;
    }
    int getSizeInUnits() override { return 1; }

private:
    KorvaneAudioProcessor& processor;
    const bool opens;
};

KorvanePresetLibrary::SoundSwitchScope::SoundSwitchScope (KorvanePresetLibrary& owner) : library (owner)
{
    ++library.switchScopes;
    library.processor.beginPresetSwitch();
}

// Whichever way the change leaves, the record is let go and the switch owed.
KorvanePresetLibrary::SoundSwitchScope::~SoundSwitchScope()
{
    if (--library.switchScopes == 0)
    {
        library.closeSwitchEdge();
        library.processor.endPresetSwitch();
    }
}

void KorvanePresetLibrary::closeSwitchEdge()
{
    if (! switchEdgeOpen)
        return;
    undoManager->perform (new SwitchEdge (processor, false));
    switchEdgeOpen = false;
}

void KorvanePresetLibrary::endTransaction()
{
    // The closing edge belongs to the step it closes, not to the next one.
    closeSwitchEdge();
    undoManager->beginNewTransaction();
}

void KorvanePresetLibrary::beginTransaction (const juce::String& name)
{
    // Every change of the whole sound begins here: the notes latched on the
    // old one end before its first parameter moves, or the audio thread
    // would play them in the new sound until the load is through.
    processor.endLatchedNotesForSoundChange();
    undoManager->beginNewTransaction (name);
    if (switchScopes > 0 && ! switchEdgeOpen)
    {
        undoManager->perform (new SwitchEdge (processor, true));
        switchEdgeOpen = true;
    }
}

void KorvanePresetLibrary::flushParameterValues()
{
    // Every changed parameter is written into the state tree now, which is
    // when the undo manager records it. The tree's own flush is what its
    // timer runs (and what copyState runs before copying the whole state,
    // a copy a load or a variation would throw away); it is reached through
    // the tree's timer base, which JUCE 7 keeps private, by a C-style cast
    // (which may name a private base class).
    //
    // Each value written comes back to the tree's own listener, which finds
    // the parameter again by its text id and sets the value it already has:
    // a search through every parameter for each change, most of a large
    // variation's cost. It stands aside for the flush alone (its base is
    // reached the same way), so undo and redo still reach the parameters.
    auto& flushTimer = (juce::Timer&) parameterTree;
    auto& echo = (juce::ValueTree::Listener&) parameterTree;
    parameterTree.state.removeListener (&echo);
    flushTimer.timerCallback();
    parameterTree.state.addListener (&echo);
}

void KorvanePresetLibrary::setWavetableIdsOnState (const std::array<juce::String, 4>& ids)
{
    for (size_t i = 0; i < 4; ++i)
        parameterTree.state.setProperty (kvane::presetfile::wavetableIdKeys[i], ids[i], undoManager);
}

void KorvanePresetLibrary::replaceStateChild (const juce::String& type, const juce::ValueTree& replacement)
{
    auto& state = parameterTree.state;
    if (const auto old = state.getChildWithName (type); old.isValid())
        state.removeChild (old, undoManager);
    if (replacement.isValid())
        state.appendChild (replacement, undoManager);
}

void KorvanePresetLibrary::removeSoundStateChildren()
{
    auto& state = parameterTree.state;
    const auto remove = [&] (const char* type) {
        if (const auto child = state.getChildWithName (type); child.isValid())
            state.removeChild (child, undoManager);
    };
    remove ("PatternBanks");
    remove ("Macro2State");
    if (! isFxLocked())
        remove ("FxRackState");
    remove ("SceneMetadata");
}

void KorvanePresetLibrary::resetSoundState()
{
    removeSoundStateChildren();
    writeTargets (defaultTargets());
}

//==============================================================================
bool KorvanePresetLibrary::loadFactoryPreset (int k)
{
    const bool applied = applyFactoryPreset (k);
    if (applied)
        endTransaction();
    return applied;
}

bool KorvanePresetLibrary::loadPresetFile (const juce::File& file)
{
    const bool applied = applyPresetFile (file);
    if (applied)
        endTransaction();
    return applied;
}

bool KorvanePresetLibrary::applyFactoryPreset (int k)
{
    if (k < 0 || k >= static_cast<int> (factoryPresets.size()))
    {
        statusText = "Invalid factory preset.";
        return false;
    }
    const auto& definition = factoryPresets[static_cast<size_t> (k)];
    const SoundSwitchScope switching (*this);

    // Earlier edits still pending in the parameters belong to their own step.
    flushParameterValues();
    beginTransaction ("Load factory preset " + juce::String (definition.name));
    // The reset and the overrides in one pass: each parameter is written
    // once, with its final value.
    removeSoundStateChildren();
    auto targets = defaultTargets();
    for (const auto& o : definition.overrides)
        if (const auto i = indexOf (o.id); i < targets.size() && ! std::isnan (targets[i]))
            targets[i] = juce::jlimit (0.0f, 1.0f, catalogueParameters[i]->convertTo0to1 (o.value));
    writeTargets (targets);

    if (definition.hasLayout)
    {
        juce::ValueTree macros ("Macro2State");
        macros.setProperty ("schemaVersion", 1, nullptr);
        for (int n = 1; n <= 8; ++n)
        {
            const auto* macroName = definition.macroNames[static_cast<size_t> (n - 1)];
            macros.setProperty ("name" + juce::String (n), macroName != nullptr ? juce::String (macroName) : juce::String(), nullptr);
            macros.setProperty ("colour" + juce::String (n), n - 1, nullptr);
        }
        juce::ValueTree rack ("FxRackState");
        rack.setProperty ("bankSchema", 1, nullptr);
        rack.setProperty ("topologySchema", 1, nullptr);
        rack.setProperty ("routingMode", 0, nullptr);
        for (int n = 1; n <= 8; ++n)
        {
            rack.setProperty ("position" + juce::String (n), definition.fxOrder[static_cast<size_t> (n - 1)], nullptr);
            rack.setProperty ("slot" + juce::String (n) + "Branch", 0, nullptr);
        }
        parameterTree.state.appendChild (macros, undoManager);
        if (! isFxLocked())
            parameterTree.state.appendChild (rack, undoManager);
    }

    setWavetableIdsOnState ({ kvane::factoryCoreWavetableId, kvane::factoryCoreWavetableId,
                              kvane::factoryCoreWavetableId, kvane::factoryCoreWavetableId });

    // The parameter writes join this load's undo step, not the next edit's.
    flushParameterValues();
    if (soundStateApplied)
        soundStateApplied();
    return true;
}

bool KorvanePresetLibrary::applyPresetFile (const juce::File& file)
{
    using kvane::presetfile::Acceptance;

    const auto document = kvane::presetfile::readPresetDocument (file);
    const auto* root = document.root.get();
    auto acceptance = kvane::presetfile::checkVersions (root);
    if (acceptance == Acceptance::accepted && ! document.hasParameters)
        acceptance = Acceptance::noParameters;

    // Every value is checked before anything changes, so a refused file
    // leaves the sound as it was.
    if (acceptance == Acceptance::accepted)
        for (const auto& pair : document.pairs)
            if (! std::isfinite (pair.value))
                acceptance = Acceptance::invalidValue;

    if (acceptance != Acceptance::accepted)
    {
        statusText = kvane::presetfile::refusalText (acceptance);
        return false;
    }

    const SoundSwitchScope switching (*this);
    flushParameterValues();
    beginTransaction ("Load user preset " + root->getStringAttribute ("name", file.getFileNameWithoutExtension()));
    removeSoundStateChildren();
    auto targets = defaultTargets();
    size_t cursor = 0;
    for (const auto& pair : document.pairs)
        if (const auto i = indexOfInOrder (pair.id, cursor); i < targets.size() && ! std::isnan (targets[i]))
            targets[i] = juce::jlimit (0.0f, 1.0f, static_cast<float> (pair.value));
    writeTargets (targets);

    setWavetableIdsOnState (kvane::presetfile::readWavetableIds (*root));

    for (auto* type : { "PatternBanks", "Macro2State", "FxRackState" })
    {
        if (juce::String (type) == "FxRackState" && isFxLocked())
            continue;
        if (const auto* child = root->getChildByName (type))
        {
            const auto tree = juce::ValueTree::fromXml (*child);
            replaceStateChild (type, tree);
        }
    }
    if (const auto* scenes = root->getChildByName ("SceneMetadata"))
        if (const auto tree = juce::ValueTree::fromXml (*scenes); tree.isValid())
            parameterTree.state.appendChild (tree, undoManager);

    flushParameterValues();
    if (soundStateApplied)
        soundStateApplied();
    return true;
}

//==============================================================================
bool KorvanePresetLibrary::loadPresetAt (size_t index)
{
    if (index >= entries.size())
    {
        statusText = "Preset index is out of range.";
        return false;
    }

    const auto entry = entries[index];
    bool loaded = false;
    if (entry.source == 0 && entry.builtInIndex >= 0)
        loaded = applyFactoryPreset (entry.builtInIndex);
    else if (entry.source == 0 || entry.source == 1)
        loaded = applyPresetFile (entry.file);
    if (! loaded)
        return false;

    compareA = {};
    compareB = {};
    prepareIdentityChild();
    currentName = entry.name;
    currentCategory = entry.category;
    currentId = entry.id;
    currentSource = entry.source;
    currentFile = entry.source == 1 ? entry.file : juce::File();
    // In the load's own undo step: undoing the load names the sound it brings back.
    storePresetIdentity (undoManager);
    endTransaction();

    statusText = sourceName (entry.source) + " / " + entry.category + " / " + entry.name;
    if (entry.legacy)
        statusText << "  [Legacy v1 - save to upgrade]";
    addRecent (entry.id);
    return true;
}

bool KorvanePresetLibrary::loadPresetById (const juce::String& id)
{
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& e = entries[i];
        if (e.id == id || (e.source == 1 && id == "user:" + e.file.getFullPathName()))
            return loadPresetAt (i);
    }

    if (id.startsWith ("factory:"))
    {
        const auto digits = id.fromFirstOccurrenceOf ("factory:", false, false);
        // Long digit runs would overflow; no built-in list is that long.
        if (isDigitsOnly (digits) && digits.length() <= 9)
        {
            const int n = digits.getIntValue();
            if (n >= 0 && n < static_cast<int> (factoryPresets.size()))
                return loadPresetAt (static_cast<size_t> (n));
        }
    }

    statusText = "Preset not found.";
    return false;
}

void KorvanePresetLibrary::loadInitPreset()
{
    compareA = {};
    compareB = {};

    const SoundSwitchScope switching (*this);
    flushParameterValues();
    beginTransaction ("Init preset");
    resetSoundState();

    prepareIdentityChild();
    currentName = "Init";
    currentCategory = "Init";
    currentId = kvane::makeFactoryPresetId ("Init");
    currentSource = 0;
    currentFile = juce::File();
    statusText = "Factory / Init / Init";
    storePresetIdentity (undoManager);

    setWavetableIdsOnState ({ kvane::factoryCoreWavetableId, kvane::factoryCoreWavetableId,
                              kvane::factoryCoreWavetableId, kvane::factoryCoreWavetableId });
    addRecent (currentId);

    flushParameterValues();
    if (soundStateApplied)
        soundStateApplied();
    endTransaction();
}
