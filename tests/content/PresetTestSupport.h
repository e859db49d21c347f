#pragma once

#include "content/KorvanePresetLibrary.h"
#include "processor/KorvaneAudioProcessor.h"
#include "WavetableTestSupport.h"

#include <memory>

namespace kvane::test
{
// A user preset whose every field differs from the factory ones, MPE on.
inline KorvanePresetLibrary::PresetEntry glassPadEntry()
{
    KorvanePresetLibrary::PresetEntry own;
    own.name = "Glass Pad";
    own.category = "Pad";
    own.author = "Ines";
    own.bank = "Winter";
    own.character = "Glassy";
    own.genre = "Ambient";
    own.tags = "glass slow";
    own.description = "A slow glass pad.";
    own.brightness = 91;
    own.motion = 7;
    own.cpu = 64;
    own.mpe = true;
    return own;
}

// A processor made inside a private data root, so its preset folders,
// browser state and starter install start empty.
class PresetLibraryFixture : public PrivateDataRoot
{
protected:
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        processor = std::make_unique<KorvaneAudioProcessor>();
    }

    void TearDown() override
    {
        processor.reset();
        PrivateDataRoot::TearDown();
    }

    KorvanePresetLibrary& library() { return processor->getPresetLibrary(); }
    juce::AudioProcessorValueTreeState& tree() { return processor->getParameterTree(); }
    float value (const juce::String& id) { return tree().getParameter (id)->getValue(); }
    void setValue (const juce::String& id, float normalised) { tree().getParameter (id)->setValueNotifyingHost (normalised); }

    // Appends built-ins until the list holds count (names "Built In N").
    void addBuiltIns (int count)
    {
        static juce::StringArray names;
        while ((int) library().getFactoryPresets().size() < count)
        {
            names.add ("Built In " + juce::String ((int) library().getFactoryPresets().size()));
            library().addFactoryPreset (names[names.size() - 1].toRawUTF8(), "Lead", "", { { "masterGain", -6.0f } });
        }
        library().rescan();
    }

    static juce::File userFolder() { return KorvanePresetLibrary::getUserPresetsFolder(); }

    // A preset document: root attributes, then the body.
    static juce::File writePreset (const juce::File& file, const juce::String& rootAttributes, const juce::String& body)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KorvanePreset " + rootAttributes + ">" + body
                              + "</KorvanePreset>\n");
        return file;
    }

    std::unique_ptr<KorvaneAudioProcessor> processor;
};
} // namespace kvane::test
