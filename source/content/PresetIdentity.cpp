// Which preset the project's sound came from: mirrored into the state's
// "PresetIdentity" child so it travels in the host's state chunk.

#include "content/KorvanePresetLibrary.h"

#include "processor/KorvaneAudioProcessor.h"

void KorvanePresetLibrary::storePresetIdentity()
{
    auto identity = parameterTree.state.getOrCreateChildWithName ("PresetIdentity", nullptr);
    identity.setProperty ("schema", 1, nullptr);
    identity.setProperty ("name", currentName.substring (0, 128), nullptr);
    identity.setProperty ("category", currentCategory.substring (0, 128), nullptr);
    identity.setProperty ("id", currentId.substring (0, 256), nullptr);
    identity.setProperty ("source", currentSource, nullptr);

    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withNonParameterStateChanged (true));
}

void KorvanePresetLibrary::restoreProjectIdentity()
{
    // Read here, on the restoring thread, from the state it just restored.
    RestoredIdentity restored;
    const auto child = parameterTree.state.getChildWithName ("PresetIdentity");
    const auto name = child.getProperty ("name").toString().trim().substring (0, 128);
    if (child.isValid() && static_cast<int> (child.getProperty ("schema", 0)) == 1 && name.isNotEmpty())
    {
        restored.valid = true;
        restored.name = name;
        restored.category = child.getProperty ("category", "Project").toString().substring (0, 128);
        restored.id = child.getProperty ("id").toString().substring (0, 256);
        const int source = static_cast<int> (child.getProperty ("source", 2));
        restored.source = source >= 0 && source <= 2 ? source : 2;
    }

    // The identity strings are read by the editor and the follow-ups rescan
    // folders and write state: all of it belongs on the message thread.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
    {
        applyRestoredIdentity (restored);
        return;
    }

    std::weak_ptr<bool> alive = aliveToken;
    juce::MessageManager::callAsync ([this, alive, restored] {
        if (alive.lock() != nullptr)
            applyRestoredIdentity (restored);
    });
}

void KorvanePresetLibrary::applyRestoredIdentity (const RestoredIdentity& identity)
{
    compareA = {};
    compareB = {};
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
        if (const auto* entry = findPreset (currentId); entry != nullptr && currentSource == 1 && entry->source == 1)
            currentFile = entry->file;
        statusText = "Project state loaded: " + currentName;
    }

    if (soundStateApplied)
        soundStateApplied();
}
