// Every page of the editor in the scripts that stress the text helpers most
// (Arabic right to left, Devanagari and Thai shaping, Japanese and
// Traditional Chinese glyphs, long Russian and German words), each at the
// largest text size, into build/tests/editor-gallery as
// WHAT-LOCALE-THEME-SCALE.png, for people to look at for clipped, overlapping
// or unshaped text. The process-wide language and text size are put back
// afterwards, and the data root is a private one, so nothing reaches the real
// user folder.

#include "GallerySupport.h"
#include "content/WavetableTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"
#include "ui/TextSizePreference.h"

namespace
{
const char* const pageNames[] { "home", "wavetable", "synth", "modulation", "mseg", "routing",
                                "character", "fx", "performance", "arp-seq", "output" };

const char* const galleryLocales[] { "ar", "hi", "th", "ja", "zh-Hant", "ru", "de" };

// Keeps the process-wide text size and language as they were.
class LocaleGallery : public kvane::test::PrivateDataRoot
{
protected:
    void SetUp() override
    {
        PrivateDataRoot::SetUp();
        textSize = kvane::ui::textSizeIndex();
        language = kvane::ui::languagePreference();
    }

    void TearDown() override
    {
        kvane::ui::setTextSizeIndex (textSize, false);
        kvane::ui::setInterfaceLanguage (language, false);
        PrivateDataRoot::TearDown();
    }

    int textSize = 0;
    juce::String language;
};

juce::String pictureName (const juce::String& what, const juce::String& locale)
{
    return kvane::test::galleryName (what + "-" + locale.toLowerCase(), 0);
}
} // namespace

TEST_F (LocaleGallery, EveryPageInSevenScriptsAtTheLargestTextSize)
{
    const int largest = (int) kvane::ui::textSizePercentages.size() - 1;
    for (const auto* locale : galleryLocales)
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false)) << locale;
        kvane::ui::setTextSizeIndex (largest, false);
        ASSERT_EQ (kvane::ui::currentLanguageCode(), juce::String (locale));

        // A fresh editor per locale: it builds its texts in that language.
        KorvaneAudioProcessor processor;
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->applyUiScale (1.0f);
        editor->applyTheme (0);

        for (int page = 0; page < KorvaneAudioProcessorEditor::numPages; ++page)
        {
            editor->showPage (page);
            editor->runRefreshTick();
            kvane::test::writeGalleryPicture (*editor, pictureName (pageNames[page], locale));
        }

        editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
        for (const auto& [view, name] : { std::pair { 1, "character-engines" }, { 2, "character-fm" } })
        {
            editor->setCharacterView (view);
            kvane::test::writeGalleryPicture (*editor, pictureName (name, locale));
        }
        editor->setCharacterView (0);
        editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
        for (const auto& [view, name] : { std::pair { 1, "modulation-env" }, { 2, "modulation-matrix" } })
        {
            editor->setModulationView (view);
            kvane::test::writeGalleryPicture (*editor, pictureName (name, locale));
        }
        editor->setModulationView (0);

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}
