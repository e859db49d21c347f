// Paints the VECTOR CORE card's views into build/tests/editor-gallery: the
// SURFACE mesh, Durov Uver, ORBIT with its motion path, WAVE and SHAPE, in
// three themes.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

TEST (VectorCoreGallery, EveryViewInThreeThemes)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    // The caller owns the editor JUCE hands out. Declared after the processor, it is destroyed
    // first, as JUCE requires.
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    editor->showPage (0);
    auto& home = *editor->getDashboard();
    // ORBIT gets a motion path to draw only with motion on and some depth; unequal depths make its
    // width and height differ.
    kvane::test::setPlainValue (processor.getParameterTree(), "vectorMotionEnabled", 1.0f);
    kvane::test::setPlainValue (processor.getParameterTree(), "vectorMotionDepthX", 60.0f);
    kvane::test::setPlainValue (processor.getParameterTree(), "vectorMotionDepthY", 40.0f);

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        home.switchDurovUver();
        writeGalleryPicture (*editor, galleryName ("home-durov-uver", theme));
        // The switch is a toggle, so this second call leaves Durov Uver before the four plain
        // views are painted.
        home.switchDurovUver();
        // The order must match the button numbers, since one index picks both the view and the
        // file name.
        static constexpr const char* views[] { "home-surface", "home-orbit", "home-wave", "home-shape" };
        for (int button = 0; button < 4; ++button)
        {
            home.selectView (button);
            writeGalleryPicture (*editor, galleryName (views[button], theme));
        }
        // Back to SURFACE, or the next theme's Durov Uver picture would start from SHAPE.
        home.selectView (0);
    }
}
