// A boxed dial writes its caption in a row above the knob, where the plain
// style leaves room for whatever sits over the dial. Nothing else may write
// into that row: no label, button, box or other dial, and none of the texts
// the pages and panels paint themselves. Checked on every view that shows
// boxed dials, in a Latin language, a long Latin one and two tall scripts.

#include "LocaleViews.h"
#include "editor/panels/KorvaneOscillatorLabPanel.h"
#include "editor/panels/KorvaneOutputFinishPanel.h"
#include "editor/panels/OscillatorLabLayout.h"
#include "editor/panels/OutputMonitorModel.h"
#include "ui/KorvaneDial.h"

#include <gtest/gtest.h>

namespace
{
using Editor = KorvaneAudioProcessorEditor;

struct TextArea
{
    juce::String what;
    juce::Rectangle<int> area; // in the editor's coordinates
    const juce::Component* owner = nullptr;
};

juce::String describe (const juce::Component& c)
{
    juce::String name = c.getComponentID().isNotEmpty() ? c.getComponentID() : c.getName();
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        name << " \"" << label->getText() << "\"";
    else if (auto* button = dynamic_cast<const juce::Button*> (&c))
        name << " \"" << button->getButtonText() << "\"";
    return name;
}

// What a child component writes, and where: a label's or button's text, a
// box's choice, a field, a dial's read-out (its value editor's place) and a
// boxed dial's caption row.
void collectTexts (Editor& editor, juce::Component& c, std::vector<TextArea>& texts, std::vector<TextArea>& captionRows)
{
    if (! c.isVisible() && &c != &editor) // the host shows the window itself
        return;
    const auto onEditor = [&] (juce::Rectangle<int> r) { return editor.getLocalArea (&c, r); };
    bool writes = false;
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        writes = label->getText().isNotEmpty() || dynamic_cast<KorvaneDial::ValueEditor*> (label) != nullptr;
    else if (auto* button = dynamic_cast<juce::Button*> (&c))
        writes = button->getButtonText().isNotEmpty();
    else if (dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr)
        writes = true;
    if (writes && ! c.getLocalBounds().isEmpty())
        texts.push_back ({ describe (c), onEditor (c.getLocalBounds()), &c });

    if (auto* dial = dynamic_cast<KorvaneDial*> (&c); dial != nullptr && dial->largeReadout)
        captionRows.push_back ({ dial->getName() + " \"" + dial->getCaption() + "\"", onEditor (dial->getCaptionArea()), dial });

    // A combo box's or a field's own children draw its one text.
    if (dynamic_cast<juce::ComboBox*> (&c) != nullptr || dynamic_cast<juce::TextEditor*> (&c) != nullptr)
        return;
    for (auto* child : c.getChildren())
        collectTexts (editor, *child, texts, captionRows);
}

// The panel of that type the editor shows, if it shows one.
template <typename Panel>
Panel* shownPanel (juce::Component& c)
{
    if (! c.isVisible() && c.getParentComponent() != nullptr)
        return nullptr;
    if (auto* panel = dynamic_cast<Panel*> (&c))
        return panel;
    for (auto* child : c.getChildren())
        if (auto* panel = shownPanel<Panel> (*child))
            return panel;
    return nullptr;
}

// The texts the oscillator lab and the OUTPUT page paint themselves, from the
// layout they paint with.
void collectPaintedTexts (Editor& editor, std::vector<TextArea>& texts)
{
    if (auto* lab = shownPanel<KorvaneOscillatorLabPanel> (editor))
        for (const auto& r : kvane::editor::oscillatorlab::paintedTextAreas (lab->isFmMode(), lab->getWidth(), lab->getHeight()))
            texts.push_back ({ "lab painting " + r.toString(), editor.getLocalArea (lab, r), lab });

    if (auto* output = shownPanel<KorvaneOutputFinishPanel> (editor))
        for (const auto& r : kvane::editor::output::finishTextAreas())
            texts.push_back ({ "OUTPUT painting " + r.toString(), editor.getLocalArea (output, r), output });
}

struct ShownTexts
{
    std::vector<TextArea> texts, captionRows; // the caption rows are texts too
};

ShownTexts shownTexts (Editor& editor)
{
    ShownTexts shown;
    collectTexts (editor, editor, shown.texts, shown.captionRows);
    collectPaintedTexts (editor, shown.texts);
    shown.texts.insert (shown.texts.end(), shown.captionRows.begin(), shown.captionRows.end());
    return shown;
}

// Every text that runs into a boxed dial's caption row, one line each.
juce::StringArray textsInCaptionRows (const ShownTexts& shown)
{
    juce::StringArray clashes;
    for (const auto& row : shown.captionRows)
        for (const auto& text : shown.texts)
        {
            if (text.owner == row.owner || row.owner->isParentOf (text.owner) || ! row.area.intersects (text.area))
                continue;
            clashes.add (row.what + " " + row.area.toString() + " / " + text.what + " " + text.area.toString());
        }
    return clashes;
}

class DialCaptionRows : public kvane::test::KeepsLanguageAndTextSize
{
};
} // namespace

TEST_F (DialCaptionRows, NoTextRunsIntoACaptionAboveAKnob)
{
    const struct
    {
        const char* name;
        int page, characterView;
        int boxedDialsAtLeast;
    } views[] {
        { "character-fm", Editor::characterPageIndex, 2, 27 },
        { "character-engines", Editor::characterPageIndex, 1, 8 },
        { "character-filters", Editor::characterPageIndex, 0, 0 },
        { "output", Editor::outputPageIndex, 0, 8 },
        { "home", Editor::homePage, 0, 4 },
    };

    for (const auto* language : { "en", "de", "hi", "th" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (language, false)) << language;
        kvane::test::OpenedEditor opened; // builds its texts in this language
        opened.open();
        ASSERT_NE (opened.editor, nullptr);
        auto& editor = *opened.editor;

        for (const auto& view : views)
        {
            kvane::test::closeDrawersAndPanels (editor);
            editor.showPage (view.page);
            editor.setCharacterView (view.characterView);
            editor.runRefreshTick();

            const auto shown = shownTexts (editor);
            EXPECT_GE ((int) shown.captionRows.size(), view.boxedDialsAtLeast) << view.name << " in " << language;
            const auto clashes = textsInCaptionRows (shown);
            EXPECT_TRUE (clashes.isEmpty()) << view.name << " in " << language << ":\n" << clashes.joinIntoString ("\n");
        }
    }
}
