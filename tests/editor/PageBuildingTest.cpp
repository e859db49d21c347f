/*
 * Checks the shared helpers that build an editor page's controls. The first test feeds cells to
 * the two layout functions and compares the resulting bounds with tables of exact rectangles, so a
 * changed inset or cap shows up here. The second runs the setup functions on fresh controls and
 * reads their configuration back.
 */
#include "editor/PageBuilding.h"
#include "ui/ParameterSlider.h"

#include <gtest/gtest.h>

TEST (PageBuilding, DialAndChoiceCellsTable)
{
    using R = juce::Rectangle<int>;
    struct DialCase
    {
        R cell, caption, dial;
    };
    // Under 100 high, the vertical inset drops from 4 to 2 and the caption from 18 to 16. The dial
    // is centred across the cell and capped at 90 by 100: for the first cell, x = 294 + (161 - 90)
    // / 2 = 329.
    const DialCase dials[] = {
        { { 294, 113, 161, 88 }, { 298, 115, 153, 16 }, { 329, 131, 90, 68 } },     // small cell
        { { 1066, 356, 100, 150 }, { 1070, 360, 92, 18 }, { 1071, 378, 90, 100 } }, // normal cell
        { { 0, 0, 100, 100 }, { 4, 4, 92, 18 }, { 5, 22, 90, 74 } },                // exactly 100: normal insets
        { { 0, 0, 100, 99 }, { 4, 2, 92, 16 }, { 5, 18, 90, 79 } },                 // 99: small insets
        { { 0, 0, 100, 200 }, { 4, 4, 92, 18 }, { 5, 22, 90, 100 } },               // not centred vertically
        { { 10, 10, 6, 120 }, { 14, 14, 0, 18 }, { 14, 32, 0, 94 } },               // narrower than 8
    };
    for (const auto& c : dials)
    {
        juce::Component dial, caption;
        kvane::ui::layoutDialCell (dial, caption, c.cell);
        EXPECT_EQ (caption.getBounds(), c.caption) << c.cell.toString();
        EXPECT_EQ (dial.getBounds(), c.dial) << c.cell.toString();
    }

    struct ChoiceCase
    {
        R cell, caption, choice;
    };
    // The choice sits 4 below the caption, at most 28 high. In the 10 by 10 cell the insets leave
    // 2 rows, which the caption takes, so the choice is empty at y 6.
    const ChoiceCase choices[] = {
        { { 34, 120, 160, 92 }, { 42, 124, 144, 18 }, { 42, 146, 144, 28 } },
        { { 0, 0, 100, 40 }, { 8, 4, 84, 18 }, { 8, 26, 84, 10 } },
        { { 0, 0, 10, 10 }, { 8, 4, 0, 2 }, { 8, 6, 0, 0 } },
    };
    for (const auto& c : choices)
    {
        juce::Component choice, caption;
        kvane::ui::layoutChoiceCell (choice, caption, c.cell);
        EXPECT_EQ (caption.getBounds(), c.caption) << c.cell.toString();
        EXPECT_EQ (choice.getBounds(), c.choice) << c.cell.toString();
    }
}

TEST (PageBuilding, SetupsGiveEveryDialAndChoiceTheSameConfiguration)
{
    juce::Component page;
    // Must precede the setup call, which gives the caption this colour.
    page.setColour (juce::Label::textColourId, juce::Colours::orange);
    kvane::ui::ParameterSlider dial;
    juce::Label caption;
    kvane::ui::setupRotaryControl (nullptr, page, dial, caption, "CUTOFF", " Hz");
    EXPECT_EQ (dial.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_FALSE (dial.isScrollWheelEnabled());
    EXPECT_EQ (dial.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (dial.getTextBoxWidth(), 82);
    EXPECT_EQ (dial.getTextValueSuffix(), juce::String (" Hz"));
    EXPECT_EQ (dial.getTitle(), juce::String ("CUTOFF"));
    EXPECT_TRUE (dial.isVisible() && dial.getParentComponent() == &page);
    EXPECT_EQ (caption.getText(), juce::String ("CUTOFF"));
    EXPECT_EQ (caption.getFont().getHeight(), 11.0f);
    EXPECT_TRUE (caption.getFont().isBold());
    // findColour does not ask the parent by default, so the colour must be on the caption itself.
    EXPECT_EQ (caption.findColour (juce::Label::textColourId), juce::Colours::orange);

    juce::ComboBox choice;
    juce::Label choiceCaption;
    kvane::ui::setupChoiceControl (page, choice, choiceCaption, "MODE", { "Poly", "Mono", "Legato" });
    EXPECT_EQ (choice.getNumItems(), 3);
    // Index 2 has id 3: ids start at 1 because a ComboBox reserves 0 for no selection.
    EXPECT_EQ (choice.getItemId (2), 3);
    EXPECT_EQ (choice.getTitle(), juce::String ("MODE"));
    EXPECT_EQ (choiceCaption.getParentComponent(), &page);
}
