// Paints the editor with the save, manage and creative drawers open into
// build/tests/editor-gallery (drawer-NAME-THEME-100.png), in the default theme
// and two contrasting ones, for people to look at.

#include "content/PresetTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "ui/ThemePalette.h"

#include <gtest/gtest.h>

namespace
{
juce::File galleryFolder()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getChildFile ("editor-gallery");
}

void writePicture (juce::Component& c, const juce::String& name)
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

using DrawerGallery = kvane::test::PresetLibraryFixture;

TEST_F (DrawerGallery, SaveManageAndCreativeDrawersInThreeThemes)
{
    ASSERT_TRUE (galleryFolder().createDirectory());
    ASSERT_TRUE (library().saveUserPresetAs ("Warm Pad", "Pad", "", ""));
    const auto managedId = library().getCurrentPresetId();
    library().captureCompare (false, true);

    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);

    for (const int theme : { 0, 3, 2 })
    {
        editor->applyTheme (theme);
        const juce::String themeId = kvane::ui::themePalette (theme).id;

        editor->setSaveDrawerVisible (true);
        EXPECT_TRUE (editor->getSaveDrawer().isVisible());
        writePicture (*editor, "drawer-save-" + themeId + "-100");

        editor->manageUserPreset (managedId);
        EXPECT_TRUE (editor->getSaveDrawer().isManaging());
        writePicture (*editor, "drawer-manage-" + themeId + "-100");

        editor->setCreativeDrawerVisible (true);
        EXPECT_FALSE (editor->getSaveDrawer().isVisible()) << "one drawer at a time";
        EXPECT_FALSE (editor->getSaveDrawer().isManaging());
        EXPECT_TRUE (editor->getCreativeDrawer().isVisible());
        writePicture (*editor, "drawer-creative-" + themeId + "-100");

        // A page switch closes the drawers.
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
        EXPECT_FALSE (editor->getCreativeDrawer().isVisible());
        editor->showPage (KorvaneAudioProcessorEditor::homePage);
    }
    editor.reset();
}
