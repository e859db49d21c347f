// Text-editor placeholders in scripts JUCE 7 cannot shape: kept from JUCE's own
// letter-by-letter drawing and drawn shaped by the look-and-feel, right-justified
// in the Arabic interface; Latin placeholders stay JUCE's.

#include "LanguageTestSupport.h"
#include "UiTestSupport.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

namespace
{
struct PlaceholderEditor
{
    PlaceholderEditor()
    {
        editor.setLookAndFeel (&laf);
        editor.setBounds (0, 0, 320, 28);
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
        editor.setJustification (juce::Justification::centredLeft);
        kvane::ui::applyPlaceholder (editor, "Search wavetables...", juce::Colours::white);
    }
    ~PlaceholderEditor() { editor.setLookAndFeel (nullptr); }

    // The columns (inside the outline) where bright placeholder pixels were painted.
    juce::Range<int> paintedColumns()
    {
        const auto image = kvane::test::paintToImage (editor);
        int first = -1, last = -1;
        for (int x = 4; x < image.getWidth() - 4; ++x)
            for (int y = 4; y < image.getHeight() - 4; ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return first < 0 ? juce::Range<int>() : juce::Range<int> (first, last + 1);
    }

    KorvaneLookAndFeel laf;
    juce::TextEditor editor;
};
} // namespace

TEST (ShapedPlaceholder, ArabicIsDrawnShapedAndRightJustifiedLatinStaysJuces)
{
    kvane::test::LanguageStateGuard guard;

    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("ar", false));
    {
        PlaceholderEditor arabic;
        ASSERT_NE (kvane::ui::translate ("Search wavetables..."), "Search wavetables...");
        // JUCE is given nothing to draw letter by letter...
        EXPECT_TRUE (arabic.editor.getTextToShowWhenEmpty().isEmpty());
        // ...and the look-and-feel draws it at the right, as Arabic reads.
        const auto columns = arabic.paintedColumns();
        ASSERT_FALSE (columns.isEmpty());
        EXPECT_GT (columns.getStart(), 320 / 3);
        EXPECT_GE (columns.getEnd(), 320 - 20);

        // Typed text replaces the placeholder.
        arabic.editor.setText ("x", false);
        EXPECT_LT (arabic.paintedColumns().getEnd(), 320 / 2);
    }

    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    {
        PlaceholderEditor german;
        EXPECT_EQ (german.editor.getTextToShowWhenEmpty(), kvane::ui::translate ("Search wavetables..."));
        const auto columns = german.paintedColumns();
        ASSERT_FALSE (columns.isEmpty());
        EXPECT_LT (columns.getStart(), 20);
    }

    // A language change afterwards hands a Latin placeholder back to JUCE.
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("ar", false));
    PlaceholderEditor switched;
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    kvane::ui::localiseComponentTree (switched.editor);
    EXPECT_EQ (switched.editor.getTextToShowWhenEmpty(), "Search wavetables...");
}
