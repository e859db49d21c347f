// Writes the settings file the stand-alone starts from, for a measured run of
// the real program: the sound of one built-in preset (by name) with a chosen
// visual feedback level, and the audio device (JACK at 48 kHz, 256 samples).
// JUCE's stand-alone restores both from "filterState" and "audioSetup" at
// start. Run it with HOME pointed at the run's own folder: the processor's
// own files land under it too.
//   korvane_standalone_settings <settings file> <preset name> <visual quality 0-4> [UI scale]
// Without a UI scale the program makes its first-open choice (the largest
// scale whose window fits the screen).
// Exit status 2 when the preset is not a built-in one (the names are listed).

#include "content/KorvanePresetLibrary.h"
#include "processor/KorvaneAudioProcessor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdio>
#include <cstdlib>

int main (int argc, char** argv)
{
    if (argc != 4 && argc != 5)
    {
        std::fprintf (stderr, "usage: %s <settings file> <preset name> <visual quality 0-4> [UI scale]\n", argv[0]);
        return 1;
    }
    const juce::File settingsFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::String presetName = juce::CharPointer_UTF8 (argv[2]);
    const int quality = std::atoi (argv[3]);

    juce::ScopedJuceInitialiser_GUI gui;
    int status = 0;
    {
        KorvaneAudioProcessor processor;
        auto& library = processor.getPresetLibrary();
        if (presetName == "Init")
            library.loadInitPreset();
        else
        {
            const auto& presets = library.getFactoryPresets();
            int found = -1;
            for (size_t k = 0; k < presets.size(); ++k)
                if (presetName == juce::CharPointer_UTF8 (presets[k].name))
                    found = (int) k;
            if (found < 0 || ! library.loadFactoryPreset (found))
            {
                std::fprintf (stderr, "no built-in preset named \"%s\"; the built-in presets:\nInit\n", argv[2]);
                for (const auto& p : presets)
                    std::fprintf (stderr, "%s\n", p.name);
                return 2;
            }
        }
        processor.setUiVisualQuality (quality);
        if (argc == 5)
            processor.getParameterTree().state.setProperty ("uiScale", std::atof (argv[4]), nullptr);

        juce::MemoryBlock state;
        processor.getStateInformation (state);

        juce::PropertiesFile::Options options;
        options.applicationName = "Korvane";
        options.filenameSuffix = ".settings";
        settingsFile.getParentDirectory().createDirectory();
        juce::PropertiesFile settings (settingsFile, options);
        settings.setValue ("filterState", state.toBase64Encoding());
        juce::XmlElement audio ("DEVICESETUP");
        audio.setAttribute ("deviceType", "JACK");
        audio.setAttribute ("audioOutputDeviceName", "system");
        audio.setAttribute ("audioInputDeviceName", "system");
        audio.setAttribute ("audioDeviceRate", 48000.0);
        audio.setAttribute ("audioDeviceBufferSize", 256);
        settings.setValue ("audioSetup", &audio);
        settings.setValue ("shouldMuteInput", true);
        if (! settings.save())
        {
            std::fprintf (stderr, "could not write %s\n", settingsFile.getFullPathName().toRawUTF8());
            status = 1;
        }
    }
    return status;
}
