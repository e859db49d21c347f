// Every page, view, drawer and panel of the editor in the scripts that stress
// the text helpers most (Arabic right to left, Devanagari and Thai shaping,
// Japanese and Traditional Chinese glyphs, long Russian and German words),
// each at the largest text size the OPTIONS menu offers, into
// build/tests/editor-gallery as WHAT-LOCALE-THEME-SCALE.png, for people to
// look at for clipped, overlapping or unshaped text. The process-wide language
// and text size are put back afterwards, and the data root is a private one,
// so nothing reaches the real user folder.

#include "GallerySupport.h"
#include "LocaleViews.h"
#include "content/WavetableTestSupport.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"

namespace
{
class LocaleGallery : public kvane::test::KeepsLanguageAndTextSize
{
};

juce::String pictureName (const juce::String& what, const juce::String& locale)
{
    return kvane::test::galleryName (what + "-" + locale.toLowerCase(), 0);
}
} // namespace

TEST_F (LocaleGallery, EveryPageInSevenScriptsAtTheLargestTextSize)
{
    // The largest size the OPTIONS menu's text size items offer.
    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    ASSERT_EQ (kvane::ui::textSizePercentages[(size_t) largest], 130);
    for (const auto* locale : kvane::test::galleryLocales)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        kvane::ui::setTextSizeIndex (largest, false);
        ASSERT_EQ (kvane::ui::currentLanguageCode(), juce::String (locale));
        ASSERT_FLOAT_EQ (kvane::ui::textSizeScale(), 1.3f);

        // A fresh editor per locale: it builds its texts in that language.
        KorvaneAudioProcessor processor;
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->applyUiScale (1.0f);
        editor->applyTheme (0);

        for (const auto& view : kvane::test::localeViews())
        {
            view.show (*editor);
            kvane::test::writeGalleryPicture (*editor, pictureName (view.name, locale));
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}
