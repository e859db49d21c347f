// The WAVETABLE page shows what the library answers in the interface
// language: refusals, load and preview errors translated, composed results
// with the file's own name put into the translated sentence. The library's
// results themselves stay English.

#include "ui/InterfaceLanguage.h"
#include "ui/LanguageCatalogue.h"

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/ToolsMenu.h"
#include "editor/pages/WavetableBrowserTestSupport.h"
#include "ui/LanguageTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct WavetableMessagesInGerman : kvane::test::WavetableBrowserView
{
    void SetUp() override
    {
        WavetableBrowserView::SetUp();
        language = std::make_unique<kvane::test::LanguageStateGuard>();
        kvane::test::installShippedCatalogue();
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
        openBrowser();
    }

    // The browser closes in German; the language goes back after it.
    void TearDown() override
    {
        closeBrowser();
        language.reset();
        WavetableBrowserView::TearDown();
    }

    std::unique_ptr<kvane::test::LanguageStateGuard> language;
};
} // namespace

TEST_F (WavetableMessagesInGerman, RefusedImportsSayWhyInTheInterfaceLanguage)
{
    const auto notes = scratch ("Notes.txt");
    const auto bogus = scratch ("Bogus.wav");
    ASSERT_TRUE (notes.replaceWithText ("notes"));
    ASSERT_TRUE (bogus.replaceWithText ("this is no RIFF file"));
    const struct
    {
        juce::File file;
        const char* english;
        const char* shown;
    } cases[] {
        { scratch ("Missing.wav"), "File does not exist.", "Die Datei existiert nicht." },
        { notes, "Choose a WAV file to import a wavetable or create a source region.",
          "Wähle eine WAV-Datei, um eine Wavetable zu importieren oder einen Quellbereich zu erstellen." },
        { bogus, "WAV decoder could not open the file.", "Der WAV-Decoder konnte die Datei nicht öffnen." },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (processor->getWavetableLibrary().importWav (c.file).message, c.english) << "the library speaks English";
        browser->handleImportChoice (c.file);
        EXPECT_EQ (browser->getStatusText(), juce::String::fromUTF8 (c.shown));
    }
}

TEST_F (WavetableMessagesInGerman, ImportAndRegionResultsKeepTheNameAsItIs)
{
    // A "%2" in the name is the name's own, not a place for the frame count.
    const auto take = scratch ("Take %2.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (take, 16 * 2048));
    browser->handleImportChoice (take);
    EXPECT_TRUE (browser->getStatusText().startsWith ("Take %2 importiert - 16 Frames x 2048 Samples (")) << browser->getStatusText();

    selectId ("user:Take %2.wav");
    browser->getRegionStartSlider().setValue (25.0, juce::sendNotificationSync);
    browser->getRegionEndSlider().setValue (50.0, juce::sendNotificationSync);
    browser->createRegionFromSelection();
    EXPECT_EQ (browser->getStatusText(),
               juce::String::fromUTF8 ("Take %2 - Region 25.00-50.00 erstellt (4 Frames). Wähle IN OSC LADEN, um diesen Bereich zu verwenden."));
}

// One frame is one "Frame", from the import and from a region of one frame;
// more frames keep the plural.
TEST_F (WavetableMessagesInGerman, OneFrameReadsInTheSingular)
{
    const struct
    {
        const char* name;
        int samples;
        const char* shown;
    } cases[] { { "One.wav", 2048, "One importiert - 1 Frame x 2048 Samples (" },
                { "Many.wav", 16 * 2048, "Many importiert - 16 Frames x 2048 Samples (" } };
    for (const auto& c : cases)
    {
        const auto file = scratch (c.name);
        ASSERT_TRUE (kvane::test::writeSineWav (file, c.samples));
        browser->handleImportChoice (file);
        EXPECT_TRUE (browser->getStatusText().startsWith (juce::String::fromUTF8 (c.shown))) << browser->getStatusText();
    }

    // A region of the sixteen-frame take a sixteenth long holds one frame.
    const auto take = scratch ("Take.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (take, 16 * 2048));
    browser->handleImportChoice (take);
    selectId ("user:Take.wav");
    browser->getRegionStartSlider().setValue (0.0, juce::sendNotificationSync);
    browser->getRegionEndSlider().setValue (6.25, juce::sendNotificationSync);
    browser->createRegionFromSelection();
    EXPECT_TRUE (browser->getStatusText().contains ("(1 Frame).")) << browser->getStatusText();
}

TEST_F (WavetableMessagesInGerman, PreviewAndLoadErrorsAreTranslated)
{
    // A WAV in the user folder that is none: its preview and its load fail.
    userFolder().createDirectory();
    ASSERT_TRUE (userFolder().getChildFile ("Broken.wav").replaceWithText ("no RIFF here"));
    browser->rescanLibrary();
    const auto shown = juce::String::fromUTF8 ("Der WAV-Decoder konnte die Datei nicht öffnen.");
    selectId ("user:Broken.wav");
    EXPECT_EQ (browser->getStatusText(), shown) << "the preview";
    browser->handleImportChoice (scratch ("Missing.wav")); // another message in between
    browser->loadSelectedWavetable();
    EXPECT_EQ (browser->getStatusText(), shown) << "the load";
    EXPECT_NE (processor->getOscillatorWavetableId (0), "user:Broken.wav");
}

// The page's last message is composed again when the language changes in the
// OPTIONS menu, not left in the language it was made in until the next one.
TEST_F (WavetableMessagesInGerman, TheLastMessageFollowsALanguageChange)
{
    closeBrowser();
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    processor = std::make_unique<KorvaneAudioProcessor>();
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto* page = editor->getWavetableBrowser();
    ASSERT_NE (page, nullptr);
    const auto take = scratch ("Take.wav");
    ASSERT_TRUE (kvane::test::writeSineWav (take, 16 * 2048));
    page->handleImportChoice (take);
    ASSERT_TRUE (page->getStatusText().startsWith ("Imported Take - 16 frames")) << page->getStatusText();

    const auto& locales = kvane::ui::languageCatalogue().locales;
    int german = -1;
    for (size_t n = 0; n < locales.size(); ++n)
        if (locales[n].code == "de")
            german = (int) n;
    editor->handleToolsMenuResult (kvane::editor::toolsMenuIds::languageFirst + german);
    EXPECT_TRUE (page->getStatusText().startsWith ("Take importiert - 16 Frames x 2048 Samples (")) << page->getStatusText();
    processor->editorBeingDeleted (editor.get());
}
