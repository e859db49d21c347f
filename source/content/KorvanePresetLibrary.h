#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class KorvaneAudioProcessor;

// Catalogue, loading and saving of presets for one processor. Message thread.
class KorvanePresetLibrary
{
public:
    // seed, probability, random (true) or mutate (false) -> wavetables changed
    using WavetableRandomizer = std::function<int (unsigned int, float, bool)>;

    KorvanePresetLibrary (KorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& parameters,
                          juce::UndoManager& undoManager, std::function<void()> soundStateApplied);

    // True when a set lock flag protects the parameter from preset loads.
    bool isLockedParameter (const juce::String& parameterId) const;

    // Makes the project state (as restored by the host) the current preset.
    void restoreProjectIdentity();

    static juce::File getUserPresetsFolder();

    const juce::String& getCurrentPresetName() const noexcept { return currentName; }
    const juce::String& getCurrentCategory() const noexcept { return currentCategory; }
    const juce::String& getCurrentPresetId() const noexcept { return currentId; }
    int getCurrentPresetKind() const noexcept { return currentKind; }
    int getCurrentPresetSource() const noexcept { return currentSource; }
    const juce::String& getStatusText() const noexcept { return statusText; }

    WavetableRandomizer wavetableRandomizer;

private:
    KorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& parameters;
    juce::UndoManager& undoManager;
    std::function<void()> soundStateApplied;

    juce::String currentName { "Init" }, currentCategory { "Init" }, currentId { "factory:init" };
    int currentKind = 0;   // 0 built-in, 1 file, 2 project state
    int currentSource = 0; // 0 factory, 1 user, 2 project
    juce::String statusText { "Ready" };
};
