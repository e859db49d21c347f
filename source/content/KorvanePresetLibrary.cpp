#include "content/KorvanePresetLibrary.h"

#include "platform/AppDataPaths.h"

namespace
{
bool isMidiSetting (const juce::String& id)
{
    return id.startsWith ("midi") || id.startsWith ("mpe") || id == "pitchBendRange" || id == "modMidiCcNumber"
           || (id.startsWith ("fxSlot") && (id.endsWith ("HoldCc") || id.endsWith ("HoldLatch")));
}

bool isEffectParameter (const juce::String& id)
{
    return id.startsWith ("fx");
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
    const auto& root = parameters.state;
    const auto flag = [&root] (const char* name) { return static_cast<bool> (root.getProperty (name, false)); };

    if (id == "masterGain")
        return flag ("lockMaster");
    if (id == "qualityMode")
        return flag ("lockQuality");
    if (id == "voiceLimit")
        return flag ("lockPolyphony");
    if (isMidiSetting (id))
        return flag ("lockMidi");
    if (isEffectParameter (id))
        return flag ("lockFx");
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
