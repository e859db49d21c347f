// Paints the header band (with the navigation bar under it) and the status
// band into build/tests/editor-gallery, in the default theme and two
// contrasting ones, for people to look at, and the header while "<" and ">"
// step through a search.

#include "ChromeTestSupport.h"
#include "GallerySupport.h"
#include "editor/chrome/PresetBrowserDrawer.h"

TEST (EditorGallery, TheHeaderAndTheStatusBandInThreeThemes)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    editor->applyUiScale (1.0f);
    editor->setStatusClock ([] { return 1000.0; });

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        // One theme shows a failure message, one a success message, one the preset line.
        if (theme == 3)
            editor->showTransientStatus ("Could not save the preference.", true);
        else if (theme == 2)
            editor->showTransientStatus ("Language changed", false);
        else
            editor->updateStatusLine (false);

        juce::Image image (juce::Image::ARGB, 1600, 1000, true);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        kvane::test::writeGalleryPng (image.getClippedImage ({ 0, 0, 1600, 100 }), kvane::test::galleryName ("panel-header", theme));
        kvane::test::writeGalleryPng (image.getClippedImage ({ 0, 960, 1600, 40 }),
                                      kvane::test::galleryName ("panel-statusband", theme));
    }
}

// The header while "<" and ">" step through a search of the browser's.
TEST (EditorGallery, TheHeaderWhileItsStepsFollowASearch)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    editor->applyUiScale (1.0f);
    auto& browser = *editor->getPresetBrowserDrawer();
    browser.searchField.setText ("pluck", false);
    browser.refreshPresetBrowser (false);
    ASSERT_TRUE (editor->getPresetStepScope().isNotEmpty());

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        juce::Image image (juce::Image::ARGB, 1600, 1000, true);
        {
            juce::Graphics g (image);
            editor->paintEntireComponent (g, true);
        }
        kvane::test::writeGalleryPng (image.getClippedImage ({ 0, 0, 1600, 100 }),
                                      kvane::test::galleryName ("panel-header-filtered", theme));
    }
}
