// Which preset the project's sound came from: mirrored into the state's
// "PresetIdentity" child so it travels in the host's state chunk.

#include "content/KorvanePresetLibrary.h"

#include "processor/KorvaneAudioProcessor.h"

// Listens to the identity child: an undo or redo that changes it brings the
// library's identity along.
class KorvanePresetLibrary::IdentityWatch : private juce::ValueTree::Listener
{
public:
    // JUCE ties a listener to the ValueTree object it was added to, not to the shared data, so the
    // watch must keep its own child for as long as it listens.
    IdentityWatch (KorvanePresetLibrary& l, juce::ValueTree c) : library (l), child (std::move (c)) { child.addListener (this); }
    ~IdentityWatch() override { child.removeListener (this); }
    const juce::ValueTree& watched() const noexcept { return child; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
    {
        // Only undo and redo are followed. Properties of nested trees are filtered out by the
        // first test, and the library's own writes by writingIdentity. One undo step may change
        // several properties and so call followIdentityChild several times; the last call sees
        // them all.
        if (tree == child && ! library.writingIdentity && library.undoManager != nullptr
            && library.undoManager->isPerformingUndoRedo())
            library.followIdentityChild();
    }

    KorvanePresetLibrary& library;
    juce::ValueTree child;
};

void KorvanePresetLibrary::IdentityWatchDeleter::operator() (IdentityWatch* watch) const { delete watch; }

void KorvanePresetLibrary::watchIdentityChild (const juce::ValueTree& child)
{
    // Comparing ValueTrees asks whether they share the same data, not whether their contents are
    // equal. A replaced child therefore gets a new watch, and an invalid one ends the watching.
    if (identityWatch == nullptr || identityWatch->watched() != child)
        identityWatch.reset (child.isValid() ? new IdentityWatch (*this, child) : nullptr);
}

void KorvanePresetLibrary::prepareIdentityChild()
{
    if (! parameterTree.state.getChildWithName ("PresetIdentity").isValid())
    {
        storePresetIdentity();
        return;
    }
    watchIdentityChild (parameterTree.state.getChildWithName ("PresetIdentity"));
}

void KorvanePresetLibrary::storePresetIdentity (juce::UndoManager* history)
{
    // Stays true until the function returns, so the property changes below do not come back
    // through IdentityWatch.
    const juce::ScopedValueSetter<bool> writing (writingIdentity, true);
    // The child is created without undo history, so undoing a preset change restores its old
    // properties and does not remove the child itself.
    auto identity = parameterTree.state.getOrCreateChildWithName ("PresetIdentity", nullptr);
    watchIdentityChild (identity);
    identity.setProperty ("schema", 1, history);
    identity.setProperty ("name", currentName.substring (0, 128), history);
    identity.setProperty ("category", currentCategory.substring (0, 128), history);
    identity.setProperty ("id", currentId.substring (0, 256), history);
    identity.setProperty ("source", currentSource, history);

    // Tells the host that state other than parameters has changed.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

juce::String KorvanePresetLibrary::presetStatusLine() const
{
    auto line = sourceName (currentSource) + " / " + currentCategory + " / " + currentName;
    // The source is compared as well as the id, so an entry from another source does not lend its
    // legacy mark to the current preset.
    if (const auto* entry = findPreset (currentId); entry != nullptr && entry->source == currentSource && entry->legacy)
        line << "  [Legacy v1 - save to upgrade]";
    return line;
}

void KorvanePresetLibrary::historyStepped()
{
    statusText = presetStatusLine();
}

void KorvanePresetLibrary::followIdentityChild()
{
    const auto identity = readIdentity (parameterTree.state.getChildWithName ("PresetIdentity"));
    if (! identity.valid)
        return;
    currentName = identity.name;
    currentCategory = identity.category;
    currentId = identity.id;
    currentSource = identity.source;
    // Cleared first, so a preset that is no longer in the library does not keep the file of the
    // one before.
    currentFile = juce::File();
    // A user preset renamed since the load is named as its file is now.
    if (const auto* entry = findPreset (currentId); entry != nullptr && entry->source == currentSource)
    {
        currentName = entry->name;
        currentCategory = entry->category;
        if (currentSource == 1)
            currentFile = entry->file;
    }
    statusText = presetStatusLine();
}

// Returns an identity with valid set to false when the child is missing, its schema is not 1 or
// its name is blank after trimming. The length limits are those storePresetIdentity applies when
// writing.
KorvanePresetLibrary::RestoredIdentity KorvanePresetLibrary::readIdentity (const juce::ValueTree& child)
{
    RestoredIdentity restored;
    const auto name = child.getProperty ("name").toString().trim().substring (0, 128);
    if (child.isValid() && static_cast<int> (child.getProperty ("schema", 0)) == 1 && name.isNotEmpty())
    {
        restored.valid = true;
        restored.name = name;
        restored.category = child.getProperty ("category", "Project").toString().substring (0, 128);
        restored.id = child.getProperty ("id").toString().substring (0, 256);
        const int source = static_cast<int> (child.getProperty ("source", 2));
        // An unknown source falls back to 2, the value also used for plain project state: a stored
        // 7 becomes 2.
        restored.source = source >= 0 && source <= 2 ? source : 2;
    }
    return restored;
}

void KorvanePresetLibrary::restoreProjectIdentity()
{
    // Read here, on the restoring thread, from the state it just restored.
    const auto restored = readIdentity (parameterTree.state.getChildWithName ("PresetIdentity"));

    // The identity strings are read by the editor and the follow-ups rescan
    // folders and write state: all of it belongs on the message thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        applyRestoredIdentity (restored);
        return;
    }

    // The library may be destroyed before the message runs. The weak pointer notices that without
    // prolonging the token's life, and restored is copied into the call, so nothing refers to this
    // thread's stack.
    std::weak_ptr<bool> alive = aliveToken;
    juce::MessageManager::callAsync ([this, alive, restored] {
        if (alive.lock() != nullptr)
            applyRestoredIdentity (restored);
    });
}

void KorvanePresetLibrary::applyRestoredIdentity (const RestoredIdentity& identity)
{
    // The restored state holds a child of its own (or none): later undo
    // steps write that one.
    watchIdentityChild (parameterTree.state.getChildWithName ("PresetIdentity"));
    // The compare slots belong to the sound before the restore, so they are emptied.
    compareA = {};
    compareB = {};
    // The general project values are set first and stand when the state holds no valid identity.
    currentName = "Project State";
    currentCategory = "Project";
    currentId = {};
    currentSource = 2;
    currentFile = juce::File();
    statusText = "Project state loaded.";

    if (identity.valid)
    {
        currentName = identity.name;
        currentCategory = identity.category;
        currentId = identity.id;
        currentSource = identity.source;
        // The name stays as the project stored it, even if the preset has since been renamed; only
        // the file comes from the library entry.
        if (const auto* entry = findPreset (currentId); entry != nullptr && currentSource == 1 && entry->source == 1)
            currentFile = entry->file;
        statusText = "Project state loaded: " + currentName;
    }

    // Called last, so the receiver finds the identity, file and status text already up to date.
    if (soundStateApplied)
        soundStateApplied();
}
