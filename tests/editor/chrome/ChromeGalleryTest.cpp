// Paints the header band (with the navigation bar under it) and the status
// band into build/tests/editor-gallery, in the default theme and two
// contrasting ones, for people to look at.

#include "ChromeTestSupport.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
juce::File galleryFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("editor-gallery");
}

void write (const juce::Image& image, const juce::String& name)
{
    const auto file = galleryFolder().getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk()) << file.getFullPathName();
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}
} // namespace

TEST (EditorGallery, TheHeaderAndTheStatusBandInThreeThemes)
{
    ASSERT_TRUE (galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    kvane::test::ChromeEditor editor (processor);
    editor->applyUiScale (1.0f);
    editor->setStatusClock ([] { return 1000.0; });

    for (const int theme : { 0, 3, 2 })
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
        const juce::String themeId = kvane::ui::themePalette (theme).id;
        write (image.getClippedImage ({ 0, 0, 1600, 100 }), "panel-header-" + themeId + "-100");
        write (image.getClippedImage ({ 0, 960, 1600, 40 }), "panel-statusband-" + themeId + "-100");
    }
}
