#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The name of the undo step a control's edit makes, in the words the user
// reads on the screen: the section the control sits in as the pages name it
// ("OSC B", "FILTER 2", "FX Slot 1" by the rack's row number) and the
// control's own caption ("LEVEL"), not the host parameter's name ("OSC2
// Level"). Every page, HOME and the handlers that write one parameter take
// their step names from here; the history keeps them in English and the
// OPTIONS menu and the UNDO tooltip show them in the interface language
// (UndoStepNames.h).
namespace kvane::editor
{
// The section a parameter's control is shown under, in the case of its
// caption (capitals: "OSC B", "FILTER 1") or of a name ("Filter 1"); empty
// for a control that names itself ("Fix Level", "MASTER").
juce::String shownSectionOf (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, bool capitals);

// The step's name: the section, then the caption (a caption that already
// names its section stands alone). A control without a caption is named
// after its parameter, with the section as the pages show it.
juce::String controlStepName (const juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                              const juce::String& caption);
} // namespace kvane::editor
