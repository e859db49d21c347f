#include "content/KorvanePresetLibrary.h"

#include "platform/AppDataPaths.h"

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
} // namespace

KorvanePresetLibrary::KorvanePresetLibrary (KorvaneAudioProcessor& processorToUse,
                                            juce::AudioProcessorValueTreeState& parametersToUse,
                                            juce::UndoManager& undoManagerToUse,
                                            std::function<void()> soundStateAppliedToUse)
    : processor (processorToUse),
      parameters (parametersToUse),
      undoManager (undoManagerToUse),
      soundStateApplied (std::move (soundStateAppliedToUse))
{
    juce::ignoreUnused (processor, undoManager);
}

bool KorvanePresetLibrary::isLockedParameter (const juce::String& id) const
{
    for (const auto& row : lockRows)
        if (static_cast<bool> (parameters.state.getProperty (row.property, false)) && rowMatches (row, id))
            return true;
    return false;
}

void KorvanePresetLibrary::restoreProjectIdentity()
{
    currentKind = 2;
    currentName = "Project State";
    currentCategory = "Project";
    currentId = {};
    currentSource = 2;
    statusText = "Project state loaded.";

    const auto identity = parameters.state.getChildWithName ("PresetIdentity");
    const auto name = identity.getProperty ("name").toString();
    if (identity.isValid() && static_cast<int> (identity.getProperty ("schema", 0)) == 1 && name.isNotEmpty())
    {
        currentName = name.substring (0, 128);
        currentCategory = identity.getProperty ("category", "Project").toString().substring (0, 128);
        currentId = identity.getProperty ("id").toString().substring (0, 256);
        const int source = static_cast<int> (identity.getProperty ("source", 2));
        currentSource = (source >= 0 && source <= 2) ? source : 2;
        statusText = "Project state loaded: " + currentName;
    }

    if (soundStateApplied)
        soundStateApplied();
}

juce::File KorvanePresetLibrary::getUserPresetsFolder()
{
    return kvane::platform::getKorvaneDataFolder().getChildFile ("Presets").getChildFile ("User");
}
