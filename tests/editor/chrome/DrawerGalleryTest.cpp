// Paints the editor with the save, manage and creative drawers open into
// build/tests/editor-gallery (drawer-NAME-THEME-100.png), in the default theme
// and two contrasting ones, for people to look at.

#include "GallerySupport.h"
#include "content/PresetTestSupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;
using DrawerGallery = kvane::test::PresetLibraryFixture;

TEST_F (DrawerGallery, SaveManageAndCreativeDrawersInThreeThemes)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    ASSERT_TRUE (library().saveUserPresetAs ("Warm Pad", "Pad", "", ""));
    // Read right after the save, while the new preset is the current one; the manage drawer needs
    // the id of a user preset.
    const auto managedId = library().getCurrentPresetId();
    library().captureCompare (false, true);

    // The cast gives null when the editor is of another type, and the test stops there. The
    // unique_ptr owns the editor from here on.
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor->createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    // A fixed scale keeps the pictures the same size on any machine and matches the 100 in their
    // names.
    editor->applyUiScale (1.0f);

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);

        editor->setSaveDrawerVisible (true);
        EXPECT_TRUE (editor->getSaveDrawer().isVisible());
        writeGalleryPicture (*editor, galleryName ("drawer-save", theme));

        // Called with the save drawer still open, so this also covers the switch from saving to
        // managing within one drawer.
        editor->manageUserPreset (managedId);
        EXPECT_TRUE (editor->getSaveDrawer().isManaging());
        writeGalleryPicture (*editor, galleryName ("drawer-manage", theme));

        editor->setCreativeDrawerVisible (true);
        EXPECT_FALSE (editor->getSaveDrawer().isVisible()) << "one drawer at a time";
        EXPECT_FALSE (editor->getSaveDrawer().isManaging());
        EXPECT_TRUE (editor->getCreativeDrawer().isVisible());
        writeGalleryPicture (*editor, galleryName ("drawer-creative", theme));

        // A page switch closes the drawers.
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
        EXPECT_FALSE (editor->getCreativeDrawer().isVisible());
        // Back to the home page, so that the next theme's pictures have the same page behind the
        // drawers as the first.
        editor->showPage (KorvaneAudioProcessorEditor::homePage);
    }
    // The editor goes while the fixture's processor, which it refers to, still exists.
    editor.reset();
}
