/*
 * Sets up the pages' labelled dials and combo boxes and places them in their cells. Both setup
 * functions configure a control, add it to its parent and pass its label to one caption helper, so
 * captions of dials and choices come out alike. Both layout functions work from the cell rectangle
 * alone, taking the caption's height first and giving the control what is left. Sizes are held at
 * zero or above, so a cell that is too small shrinks its contents.
 */
#include "editor/PageBuilding.h"

#include "ui/LanguageTypography.h"
#include "ui/ParameterSlider.h"

#include <algorithm>

namespace kvane::ui
{
namespace
{
void setupCaption (juce::Component& parent, juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification); // catalogue: the caption, checked where the control is set up
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (fontForLanguage (11.0f, juce::Font::bold));
    // The colour the parent's look-and-feel gives labels now; a theme change
    // resets it to the look-and-feel's again.
    caption.setColour (juce::Label::textColourId, parent.findColour (juce::Label::textColourId));
    parent.addAndMakeVisible (caption);
}
} // namespace

void setupRotaryControl (juce::AudioProcessorValueTreeState* tree, juce::Component& parent, juce::Slider& dial,
                         juce::Label& caption, const juce::String& captionText, const juce::String& suffix)
{
    dial.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    dial.setMouseDragSensitivity (240);
    dial.setScrollWheelEnabled (false);
    dial.setWantsKeyboardFocus (true);
    if (auto* parameterSlider = dynamic_cast<ParameterSlider*> (&dial))
        parameterSlider->setParameterTree (tree);
    dial.setTitle (captionText);
    dial.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 82, 20);
    dial.setTextValueSuffix (suffix);
    parent.addAndMakeVisible (dial);
    setupCaption (parent, caption, captionText);
}

void setupChoiceControl (juce::Component& parent, juce::ComboBox& choice, juce::Label& caption,
                         const juce::String& captionText, const juce::StringArray& items)
{
    choice.setTitle (captionText);
    // Ids are index + 1 because a ComboBox uses 0 for no selection. Items are appended, so a
    // second call on a filled box would repeat the ids.
    for (int i = 0; i < items.size(); ++i)
        choice.addItem (items[i], i + 1); // catalogue: the caller's items, marked where they are defined
    parent.addAndMakeVisible (choice);
    setupCaption (parent, caption, captionText);
}

void layoutDialCell (juce::Component& dial, juce::Component& caption, juce::Rectangle<int> cell)
{
    // A cell of 100 x 90 is small: iw is 92, r is 86 and the caption takes 16. The dial gets 90 x
    // 70, one unit in from the caption's left edge, and ends 2 above the cell's bottom.
    const bool small = cell.getHeight() < 100;
    const int iw = std::max (cell.getWidth() - 8, 0);
    const int r = std::max (cell.getHeight() - (small ? 4 : 8), 0);
    const int captionHeight = std::min (r, small ? 16 : 18);
    const juce::Rectangle<int> captionBounds (cell.getX() + 4, cell.getY() + (small ? 2 : 4), iw, captionHeight);
    caption.setBounds (captionBounds);

    const int dh = std::min (r - captionHeight, 100);
    const int dw = std::min (iw, 90);
    dial.setBounds (cell.getX() + 4 + (iw - dw) / 2, captionBounds.getBottom(), dw, dh);
}

void layoutChoiceCell (juce::Component& choice, juce::Component& caption, juce::Rectangle<int> cell)
{
    const int iw = std::max (cell.getWidth() - 16, 0);
    const int r = std::max (cell.getHeight() - 8, 0);
    const int ch = std::min (r, 18);
    caption.setBounds (cell.getX() + 8, cell.getY() + 4, iw, ch);
    // The gap comes out of what the caption leaves: in a cell 28 high r is 20, the caption takes
    // 18, the gap 2 and the choice 0.
    const int gap = std::min (r - ch, 4);
    choice.setBounds (cell.getX() + 8, cell.getY() + 4 + ch + gap, iw, std::min (r - ch - gap, 28));
}
} // namespace kvane::ui
