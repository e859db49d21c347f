// Paints HOME in its states into build/tests/editor-gallery, for people to look
// at: three themes at 100 %, the default theme at 75 % and 150 %, the scene
// editor open (a TONE scene and a CUSTOM scene with its lanes), the Sub / Noise
// and Nebula panels open and the FX tab.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

TEST (HomeGallery, HomeInItsStatesThemesAndScales)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    editor->showPage (0);
    auto& home = *editor->getDashboard();

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        writeGalleryPicture (*editor, galleryName ("home-start", theme));

        home.setScenesOpen (true);
        kvane::test::setPlainValue (processor.getParameterTree(), "homeSceneBank", 1.0f);
        home.refreshSceneControls();
        writeGalleryPicture (*editor, galleryName ("home-scenes", theme));

        home.getModel().applySceneStartingPoint (0);
        writeGalleryPicture (*editor, galleryName ("home-custom-lanes", theme));
        processor.getUndoManager().undo();
        home.setScenesOpen (false);
        home.refreshSceneControls();

        home.showSubNoisePanel (true);
        writeGalleryPicture (*editor, galleryName ("home-subnoise", theme));
        home.showNebulaPanel (true);
        home.setFxTabShown (true);
        writeGalleryPicture (*editor, galleryName ("home-nebula-fx", theme));
        home.showNebulaPanel (false);
        home.setFxTabShown (false);
    }

    editor->applyTheme (0);
    for (const float scale : { 0.75f, 1.5f })
    {
        editor->applyUiScale (scale);
        writeGalleryPicture (*editor, galleryName ("home-start", 0, scale));
        home.setScenesOpen (true);
        home.getModel().applySceneStartingPoint (5);
        writeGalleryPicture (*editor, galleryName ("home-custom-lanes", 0, scale));
        processor.getUndoManager().undo();
        home.setScenesOpen (false);
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
