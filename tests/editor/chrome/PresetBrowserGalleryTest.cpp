// The preset browser drawer open over the editor, with results (also with the
// second filter row shown) and with none, in the default theme, a light and a
// dark one, into build/tests/editor-gallery/drawer-browser[-more-filters|-empty]-THEME-100.png.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "processor/KorvaneAudioProcessor.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

TEST (EditorGallery, PresetBrowserDrawerWithResultsAndWithNone)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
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

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);

        drawer->searchField.setText ({}, false);
        editor->setPresetBrowserVisible (true);
        ASSERT_TRUE (drawer->isVisible());
        ASSERT_GT (drawer->getResultCount(), 0);
        writeGalleryPicture (*editor, galleryName ("drawer-browser", theme));

        // The second filter row shown, one of its filters set.
        drawer->moreFiltersButton.setToggleState (true, juce::dontSendNotification);
        drawer->moreFiltersButton.onClick();
        drawer->filters[KorvanePresetBrowserDrawer::cpuFilter].setSelectedId (2, juce::sendNotificationSync);
        writeGalleryPicture (*editor, galleryName ("drawer-browser-more-filters", theme));
        drawer->filters[KorvanePresetBrowserDrawer::cpuFilter].setSelectedId (1, juce::sendNotificationSync);
        drawer->moreFiltersButton.setToggleState (false, juce::dontSendNotification);
        drawer->moreFiltersButton.onClick();

        drawer->searchField.setText ("no preset has this name", false);
        drawer->refreshPresetBrowser (false);
        ASSERT_EQ (drawer->getResultCount(), 0);
        writeGalleryPicture (*editor, galleryName ("drawer-browser-empty", theme));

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
