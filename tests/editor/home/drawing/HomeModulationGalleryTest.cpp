// Paints HOME's MODULATION card with an LFO (held random steps) and an MSEG
// (points, curves, steps and a loop band) selected, in three themes, into
// build/tests/editor-gallery for people to look at.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

TEST (HomeModulationGallery, LfoAndMsegShapes)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    editor->showPage (0);
    auto& home = *editor->getDashboard();
    auto& tree = processor.getParameterTree();

    kvane::test::setPlainValue (tree, "lfo1WaveExtension", 2.0f);
    kvane::test::setPlainValue (tree, "mseg1PointCount", 5.0f);
    const float points[] { 0.0f, 80.0f, -40.0f, 60.0f, 10.0f, -70.0f, 0.0f };
    for (int i = 0; i < 7; ++i)
        kvane::test::setPlainValue (tree, "mseg1Point" + juce::String (i + 1), points[i]);
    kvane::test::setPlainValue (tree, "mseg1Curve2", 70.0f);
    kvane::test::setPlainValue (tree, "mseg1SegmentType4", 2.0f);
    kvane::test::setPlainValue (tree, "mseg1Mode", 1.0f);
    kvane::test::setPlainValue (tree, "mseg1LoopStart", 2.0f);
    kvane::test::setPlainValue (tree, "mseg1LoopEnd", 4.0f);

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        home.selectModulationSource (3);
        writeGalleryPicture (*editor, galleryName ("home-lfo", theme));
        home.selectModulationSource (5);
        writeGalleryPicture (*editor, galleryName ("home-mseg", theme));
    }
    home.selectModulationSource (0);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
