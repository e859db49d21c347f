#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Texts the interface shows as they stand, in every language: what the
// musician typed or a file carries (macro, preset, author, bank, tag,
// wavetable, file and point names, descriptions), and texts translated once
// where they were composed. A component carries the mark; the look-and-feel,
// the tooltip window and the language pass of the component tree read it and
// ask the catalogue only about texts without one.
namespace kvane::ui
{
// The component's own text: a button's, a label's (and of the labels it
// holds), a combo box's, and every item of a menu shown from it
// ("kvaneLiteralText").
void showTextAsTyped (juce::Component& component, bool asTyped = true);
bool showsTextAsTyped (const juce::Component& component);

// Its tooltip ("kvaneLiteralTooltip").
void showTooltipAsTyped (juce::Component& component, bool asTyped = true);
bool showsTooltipAsTyped (const juce::Component& component);

// Some items of a combo box, or of a menu shown from the component, by item
// ID: a list of ours with the musician's names among them
// ("kvaneLiteralItems"). The other items stay translated.
void showItemsAsTyped (juce::Component& component, const juce::Array<int>& itemIds);
bool showsItemAsTyped (const juce::Component& component, int itemId);
bool hasItemsShownAsTyped (const juce::Component& component);

// What a label shows stands as it is: marked itself, inside a marked
// component (a combo box's or a slider's own label), or showing the selected
// item of a combo box whose item is marked.
bool labelShowsTextAsTyped (const juce::Label& label);

// The editor's tooltip window: a component's tooltip in the interface
// language, or as it stands when the component says so. The look-and-feel
// then draws the text it is given.
class KorvaneTooltipWindow : public juce::TooltipWindow
{
public:
    using juce::TooltipWindow::TooltipWindow;
    juce::String getTipFor (juce::Component& component) override;
};
} // namespace kvane::ui
