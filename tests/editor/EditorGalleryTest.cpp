// Paints the editor with each page selected into build/tests/editor-gallery,
// named WHAT-THEME-SCALE.png, for people to look at: every page at 100 % in the
// default theme and two contrasting ones (a light and a dark one), and HOME
// and SYNTH at 75 % and 150 %.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

namespace
{
const char* const pageNames[] { "home", "wavetable", "synth", "modulation", "mseg", "routing",
                                "character", "fx", "performance", "arp-seq", "output" };
} // namespace

using kvane::test::galleryName;
using kvane::test::paintToImage;
using kvane::test::writeGalleryPicture;

TEST (EditorGallery, EveryPageInThreeThemesAndTwoPagesAtTheOuterScales)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    ASSERT_EQ (editor->getWidth(), 1600);

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        for (int page = 0; page < KorvaneAudioProcessorEditor::numPages; ++page)
        {
            editor->showPage (page);
            const auto image = paintToImage (*editor);
            // The window background covers every pixel; the page is drawn below the chrome.
            EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 255);
            EXPECT_EQ (image.getPixelAt (image.getWidth() - 2, image.getHeight() - 2).getAlpha(), 255);
            kvane::test::writeGalleryPng (image, galleryName (pageNames[page], theme));
        }
    }

    // The views of the CHARACTER and MODULATION pages.
    editor->applyTheme (0);
    editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
    for (const auto& [view, name] : { std::pair { 1, "character-engines" }, { 2, "character-fm" } })
    {
        editor->setCharacterView (view);
        writeGalleryPicture (*editor, galleryName (name, 0));
    }
    editor->setCharacterView (0);
    editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
    for (const auto& [view, name] : { std::pair { 1, "modulation-env" }, { 2, "modulation-matrix" } })
    {
        editor->setModulationView (view);
        writeGalleryPicture (*editor, galleryName (name, 0));
    }
    editor->setModulationView (0);

    for (const float scale : { 0.75f, 1.5f })
    {
        editor->applyUiScale (scale);
        for (const int page : { 0, 2 })
        {
            editor->showPage (page);
            writeGalleryPicture (*editor, galleryName (pageNames[page], 0, scale));
        }
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

TEST (EditorGallery, HomeOpensWithTheChromeBandAtEveryScaleInEveryTheme)
{
    for (int theme = 0; theme < kvane::ui::themeCount; ++theme)
    {
        KorvaneAudioProcessor processor;
        processor.setUiSkin (theme);
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (
            dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        const auto& palette = kvane::ui::themePalette (theme);
        for (const float scale : { 0.75f, 0.9f, 1.0f, 1.25f, 1.5f })
        {
            editor->applyUiScale (scale);
            EXPECT_EQ (editor->getCurrentPage(), 0);
            const auto image = paintToImage (*editor);
            ASSERT_EQ (image.getWidth(), juce::roundToInt (1600 * scale));
            // Inside the preset plate, below its texts: the plate's own colour.
            const auto plate = image.getPixelAt (juce::roundToInt (700 * scale), juce::roundToInt (51 * scale));
            EXPECT_LE (std::abs (plate.getPerceivedBrightness() - palette.inset.getPerceivedBrightness()), 0.02f)
                << "theme " << theme << " scale " << scale;
            // The page background starts under the band.
            EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 255);
        }
        processor.editorBeingDeleted (editor.get());
    }
}
