// Text boxes in the scripts that stress the text helpers most, at the largest
// text size, written to "ui-gallery" next to the test binary
// (build/tests/ui-gallery/text-boxes-LOCALE.png) for a person to check: a
// one-line field, an editable multi-line box (a preset's description) and a
// read-only box that scrolls (release notes), holding the catalogue's own
// sentences.

#include "GallerySupport.h"
#include "LanguageTestSupport.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Holds the three boxes. Their text and font are fixed in the constructor, so the language and
// text size must be set before a panel is made.
struct TextBoxPanel : public kvane::test::GalleryBoard
{
    TextBoxPanel()
    {
        const float scale = kvane::ui::textSizeScale();
        const auto sentence = [] (const char* english) { return kvane::ui::translate (english); };
        const auto editor = [this, scale] (juce::Rectangle<int> bounds, bool multiLine, bool readOnly,
                                           const juce::String& text) -> juce::TextEditor& {
            auto& box = add<juce::TextEditor> (bounds);
            box.setMultiLine (multiLine, true);
            box.setReadOnly (readOnly);
            box.setCaretVisible (! readOnly);
            box.setScrollbarsShown (true);
            // The font grows with the text size while the bounds stay fixed, so large text shows
            // up as crowding: at 130 % the height is 13 × 1.3 = 16.9 in a 30-pixel field.
            box.setFont (kvane::ui::fontForLanguage (13.0f * scale, juce::Font::plain));
            box.setText (text, false);
            return box;
        };

        editor ({ 12, 12, 460, 30 }, false, false, sentence ("Your presets and wavetables stay where they are."));
        editor ({ 12, 52, 460, 90 }, true, false,
                sentence ("Save your project and close all DAWs / Korvane before running the installer.") + "\n"
                    + sentence ("Installation starts only when you run the downloaded file."));
        juce::String notes;
        // Three rounds number the notes 2.4.0 to 2.4.2, to give the scrolling box several
        // paragraphs. trimEnd() below drops the blank line the last round leaves.
        for (int i = 0; i < 3; ++i)
            notes << sentence ("Release notes will appear here when a newer verified release is available.") << " 2.4."
                  << i << "\n" << sentence ("Your presets and wavetables stay where they are.") << "\n\n";
        editor ({ 12, 152, 460, 120 }, true, true, notes.trimEnd());
    }

    void paint (juce::Graphics& g) override { g.fillAll (findColour (juce::ResizableWindow::backgroundColourId)); }
};
} // namespace

TEST (TextBoxGallery, OnePicturePerLocaleAtTheLargestTextSize)
{
    kvane::test::LanguageStateGuard guard;
    // The size is shared by the whole process, so the index found here is put back after the last
    // picture.
    const int textSize = kvane::ui::textSizeIndex();
    KorvaneLookAndFeel laf;
    for (const auto* code : { "ar", "hi", "th", "ja", "zh-Hant", "ru", "de" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (code, false));
        kvane::ui::setTextSizeIndex ((int) kvane::ui::textSizePercentages.size() - 1, false);

        // Made anew for each locale, after the language and size are set, because the constructor
        // reads both.
        TextBoxPanel panel;
        // The boxes plus a 12-pixel margin: 12 + 460 + 12 wide, 152 + 120 + 12 high. At scale 2
        // the picture is 968 x 568.
        panel.setSize (484, 284);
        panel.setLookAndFeel (&laf);
        const auto image = kvane::test::paintToImage (panel, 2.0f);
        // The look and feel serves every pass and outlives each panel; clearing it here leaves no
        // component pointing at it when it is destroyed.
        panel.setLookAndFeel (nullptr);
        kvane::test::writeGalleryPng (image, "text-boxes-" + juce::String (code).toLowerCase(), "ui-gallery");
    }
    kvane::ui::setTextSizeIndex (textSize, false);
}
