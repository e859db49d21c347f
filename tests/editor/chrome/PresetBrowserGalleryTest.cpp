// The preset browser drawer open over the editor, with results and with none,
// in the default theme, a light and a dark one, into
// build/tests/editor-gallery/drawer-browser[-empty]-THEME-100.png.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
juce::File galleryFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("editor-gallery");
}

void paintInto (juce::Component& c, const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    {
        juce::Graphics g (image);
        c.paintEntireComponent (g, true);
    }
    const auto file = galleryFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace

TEST (EditorGallery, PresetBrowserDrawerWithResultsAndWithNone)
{
    ASSERT_TRUE (galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    // Two favourites, so the filled star shows.
    auto& library = processor.getPresetLibrary();
    library.rescan();
    ASSERT_GT (library.getEntries().size(), 4u);
    library.setFavorite (library.getEntries()[2].id, true);
    library.setFavorite (library.getEntries()[4].id, true);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    auto* drawer = editor->getPresetBrowserDrawer();
    ASSERT_NE (drawer, nullptr);
    EXPECT_FALSE (drawer->isVisible());
    EXPECT_EQ (drawer->getComponentID(), "preset.browser");

    for (const int theme : { 0, 3, 2 })
    {
        editor->applyTheme (theme);
        const juce::String themeId = kvane::ui::themePalette (theme).id;

        drawer->searchField.setText ({}, false);
        editor->setPresetBrowserVisible (true);
        ASSERT_TRUE (drawer->isVisible());
        ASSERT_GT (drawer->getResultCount(), 0);
        paintInto (*editor, "drawer-browser-" + themeId + "-100");

        drawer->searchField.setText ("no preset has this name", false);
        drawer->refresh (false);
        ASSERT_EQ (drawer->getResultCount(), 0);
        paintInto (*editor, "drawer-browser-empty-" + themeId + "-100");

        editor->setPresetBrowserVisible (false);
        EXPECT_FALSE (drawer->isVisible());
    }
    // The process's data folder is shared by later tests.
    library.setFavorite (library.getEntries()[2].id, false);
    library.setFavorite (library.getEntries()[4].id, false);
    library.flushBrowserState();
}

// The editor's pass over labels still at JUCE's 15 px default must leave a
// deliberate bold 15 (the drawer's title and preset name) alone.
TEST (PresetBrowserDrawerInEditor, BoldTitlesKeepTheirSizeThroughTheDefaultTypePass)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    auto* drawer = editor->getPresetBrowserDrawer();
    ASSERT_NE (drawer, nullptr);
    for (auto* label : { &drawer->title, &drawer->nameLabel })
    {
        EXPECT_TRUE (label->getFont().isBold());
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), 15.0f);
    }
}
