#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The two setups and two placement rules every page uses for its dials and
// choices, so all pages share one look: an 11-unit bold caption centred above,
// the value box below the dial, the same insets everywhere.
namespace kvane::ui
{
// A dial: rotary drag over 240 px, no wheel, focusable, value box below
// (82 x 20, editable, with the suffix); the caption above in the language font.
// A ParameterSlider also learns the tree, for its readout and gestures.
void setupRotaryControl (juce::AudioProcessorValueTreeState* tree, juce::Component& parent, juce::Slider& dial,
                         juce::Label& caption, const juce::String& captionText, const juce::String& suffix);

// A choice: items with ids 1, 2, 3 ... and the caption configured like a dial's.
void setupChoiceControl (juce::Component& parent, juce::ComboBox& choice, juce::Label& caption,
                         const juce::String& captionText, const juce::StringArray& items);

// Caption and dial inside one cell; cells under 100 high use the small insets.
void layoutDialCell (juce::Component& dial, juce::Component& caption, juce::Rectangle<int> cell);
// Caption, a gap of up to 4 and the choice (at most 28 high) inside one cell.
void layoutChoiceCell (juce::Component& choice, juce::Component& caption, juce::Rectangle<int> cell);
} // namespace kvane::ui
