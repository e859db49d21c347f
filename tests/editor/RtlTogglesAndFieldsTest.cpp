// Check boxes and one-line fields of the editor at the largest text size, in
// English and Arabic: a check box's words sit right beside its tick box, on
// the side they read from, however wide the button is.

#include "GallerySupport.h"
#include "LocaleViews.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/Translate.h"

namespace
{
class RtlTogglesAndFields : public kvane::test::KeepsLanguageAndTextSize
{
protected:
    void SetUp() override
    {
        KeepsLanguageAndTextSize::SetUp();
        kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);
    }

    void openEditor()
    {
        opened.open();
        ASSERT_NE (editor, nullptr);
    }

    void closeEditor() { opened.close(); }

    void TearDown() override
    {
        closeEditor();
        KeepsLanguageAndTextSize::TearDown();
    }

    kvane::test::OpenedEditor opened;
    std::unique_ptr<KorvaneAudioProcessorEditor>& editor = opened.editor;
};

// Where a check box drew its tick box and its words. Only the box's fill
// answers the mouse hovering over it, so the pixels a hovered and a plain
// painting differ in are the box; the words are whatever else was inked. A
// disabled box does not light up, so the toggle is measured enabled (its
// layout is the same).
struct ToggleInk
{
    juce::Rectangle<int> box;
    juce::Range<int> words; // columns
};

ToggleInk inkOf (juce::ToggleButton& toggle)
{
    const auto paint = [&toggle] (bool hovered) {
        juce::Image image (juce::Image::ARGB, toggle.getWidth(), toggle.getHeight(), true);
        juce::Graphics g (image);
        toggle.getLookAndFeel().drawToggleButton (g, toggle, hovered, false);
        return image;
    };
    const bool wasEnabled = toggle.isEnabled();
    toggle.setEnabled (true);
    const auto plain = paint (false), hovered = paint (true);
    toggle.setEnabled (wasEnabled);

    ToggleInk ink;
    for (int y = 0; y < plain.getHeight(); ++y)
        for (int x = 0; x < plain.getWidth(); ++x)
            if (plain.getPixelAt (x, y) != hovered.getPixelAt (x, y))
                ink.box = ink.box.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.box.getUnion ({ x, y, 1, 1 });

    const auto boxAndBorder = ink.box.expanded (2);
    int first = -1, last = -1;
    for (int x = 0; x < plain.getWidth(); ++x)
        for (int y = 0; y < plain.getHeight(); ++y)
            if (! boxAndBorder.contains (x, y) && plain.getPixelAt (x, y).getAlpha() > 96)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
    if (first >= 0)
        ink.words = { first, last + 1 };
    return ink;
}

void collectToggles (juce::Component& c, juce::Array<juce::ToggleButton*>& out)
{
    if (! c.isVisible())
        return;
    if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c))
        out.add (toggle);
    for (auto* child : c.getChildren())
        collectToggles (*child, out);
}
} // namespace

TEST_F (RtlTogglesAndFields, EveryCheckBoxKeepsItsWordsBesideItsBoxOnTheSideTheyReadFrom)
{
    for (const auto* language : { "en", "ar" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (language, false));
        openEditor();
        int measured = 0, fromRight = 0;
        bool sawUpdatesToggle = false;
        for (const auto& view : kvane::test::localeViews())
        {
            view.show (*editor);
            juce::Array<juce::ToggleButton*> toggles;
            for (auto* child : editor->getChildren())
                collectToggles (*child, toggles);
            for (auto* toggle : toggles)
            {
                // A box without words has nothing to sit beside.
                if (toggle->getButtonText().isEmpty() || toggle->getWidth() < 40)
                    continue;
                const auto shown = kvane::ui::translate (toggle->getButtonText()); // catalogue: the button's own text
                const bool readsFromRight = kvane::ui::justificationForText (shown, juce::Justification::centredLeft)
                                                .testFlags (juce::Justification::right);
                const auto ink = inkOf (*toggle);
                const auto where = juce::String (language) + " " + view.name + " \"" + toggle->getButtonText() + "\" "
                                   + toggle->getBounds().toString();
                ASSERT_FALSE (ink.box.isEmpty()) << where;
                ASSERT_FALSE (ink.words.isEmpty()) << where;

                // The box stands at the end the words start from...
                if (readsFromRight)
                    EXPECT_GE (ink.box.getRight(), toggle->getWidth() - 24) << where;
                else
                    EXPECT_LE (ink.box.getX(), 24) << where;
                // ...and the words follow it after a small gap, never across the button.
                const int gap = readsFromRight ? ink.box.getX() - ink.words.getEnd() : ink.words.getStart() - ink.box.getRight();
                EXPECT_GE (gap, 0) << where;
                EXPECT_LE (gap, 12) << where;

                ++measured;
                fromRight += readsFromRight ? 1 : 0;
                sawUpdatesToggle = sawUpdatesToggle || toggle->getButtonText().startsWith ("Automatically check for updates");
            }
        }
        EXPECT_TRUE (sawUpdatesToggle) << language;
        EXPECT_GT (measured, 0) << language;
        // Arabic words read from the right; English ones never do.
        if (juce::String (language) == "ar")
            EXPECT_GT (fromRight, 0);
        else
            EXPECT_EQ (fromRight, 0);
    }
}

namespace
{
// The visible one-line fields that show a placeholder.
void collectPlaceholderFields (juce::Component& c, juce::Array<juce::TextEditor*>& out)
{
    if (! c.isVisible())
        return;
    if (auto* field = dynamic_cast<juce::TextEditor*> (&c))
    {
        if (! field->isMultiLine() && field->getProperties().contains (kvane::ui::props::kvanePlaceholder))
            out.add (field);
        return;
    }
    for (auto* child : c.getChildren())
        collectPlaceholderFields (*child, out);
}

// The rows a one-line field inked inside its outline: its text or its placeholder.
juce::Range<int> inkRows (juce::TextEditor& field)
{
    juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight(), true);
    {
        juce::Graphics g (image);
        field.paintEntireComponent (g, true);
    }
    const auto background = field.findColour (juce::TextEditor::backgroundColourId);
    int first = -1, last = -1;
    for (int y = 3; y < image.getHeight() - 3; ++y)
        for (int x = 3; x < image.getWidth() - 3; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getBrightness() - background.getBrightness()) > 0.15f)
            {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
}
} // namespace

// A one-line field shows its placeholder, and what is typed into it, in
// Arabic and in Latin letters, across the middle of its box: never stuck to its
// top edge with the lower half empty.
TEST_F (RtlTogglesAndFields, OneLineFieldsCentreTheirPlaceholderAndTypedTextVertically)
{
    for (const auto* language : { "de", "ar" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (language, false));
        openEditor();
        juce::StringArray measured;
        for (const auto& view : kvane::test::localeViews())
        {
            view.show (*editor);
            juce::Array<juce::TextEditor*> fields;
            for (auto* child : editor->getChildren()) // the editor itself is on no screen
                collectPlaceholderFields (*child, fields);
            for (auto* field : fields)
            {
                const auto where = juce::String (language) + " " + view.name + " " + field->getComponentID() + " "
                                   + field->getBounds().toString();
                const struct
                {
                    const char* what;
                    juce::String typed;
                } contents[] { { "placeholder", {} },
                               { "Arabic", juce::String (juce::CharPointer_UTF8 ("\xd9\x85\xd9\x88\xd8\xac\xd8\xa9")) },
                               { "Latin", "Saw" } };
                for (const auto& c : contents)
                {
                    field->setText (c.typed, false);
                    const auto rows = inkRows (*field);
                    ASSERT_FALSE (rows.isEmpty()) << where << " " << c.what;
                    const float middle = 0.5f * (float) (rows.getStart() + rows.getEnd());
                    // In the middle third of the box: a tall script's line
                    // box may lift Latin letters a little, never to the edge.
                    EXPECT_NEAR (middle, 0.5f * (float) field->getHeight(), (float) field->getHeight() / 6.0f)
                        << where << " " << c.what << " inks rows " << rows.getStart() << "-" << rows.getEnd();
                }
                field->setText ({}, false);
                measured.addIfNotAlreadyThere (field->getComponentID());
            }
        }
        // The wavetable search is the tallest of them, where it shows most.
        EXPECT_TRUE (measured.contains ("wavetable.search")) << language << " " << measured.joinIntoString (", ");
        EXPECT_TRUE (measured.contains ("preset.search")) << language << " " << measured.joinIntoString (", ");
    }
}
