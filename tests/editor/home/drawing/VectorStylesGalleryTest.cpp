// Paints HOME with the VECTOR CORE card in each of its views and surface
// styles into build/tests/editor-gallery as
// home-vector-VIEW-STYLE-THEME-SCALE.png: the wavetable mesh and the Durov
// Uver terrain with every atmosphere (MIST, HALOS and a PLASMA trail from a
// moved position), the same without atmospheres, and the views that have no
// surface, in three themes.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

namespace
{
using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

struct Style
{
    const char* name;
    bool durov;
    int atmosphere;
};

TEST (VectorStylesGallery, EveryViewAndStyleInThreeThemes)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    editor->setVisible (true); // the page's refresh runs only while shown
    editor->showPage (0);
    auto& home = *editor->getDashboard();
    auto& tree = processor.getParameterTree();
    kvane::test::setPlainValue (tree, "vectorMotionEnabled", 1.0f);
    kvane::test::setPlainValue (tree, "vectorMotionDepthX", 60.0f);
    kvane::test::setPlainValue (tree, "vectorMotionDepthY", 40.0f);
    kvane::test::setPlainValue (tree, "wavetablePosition", 35.0f);
    kvane::test::setPlainValue (tree, "osc3WavetablePosition", 70.0f);

    static constexpr Style styles[] { { "mesh", false, 7 }, { "durov", true, 7 }, { "mesh-clear", false, 0 }, { "durov-clear", true, 0 } };
    struct View
    {
        const char* name;
        int button;
        bool surface;
    };
    static constexpr View views[] { { "surface", 0, true }, { "orbit", 1, true },  { "wave", 2, false },
                                    { "shape", 3, false },  { "scope", 4, false }, { "vizer", 5, false } };
    double clock = 1000.0;
    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        for (const auto& style : styles)
            for (const auto& view : views)
            {
                if (! view.surface && juce::StringRef (style.name) != juce::StringRef ("mesh"))
                    continue; // the other views have no surface style
                processor.setUiVectorAtmosphere (style.atmosphere);
                processor.setUiVectorSurfaceStyle (style.durov ? 1 : 0);
                home.selectView (view.button);
                // Moving the base between two ticks leaves a PLASMA trail behind it.
                kvane::test::setPlainValue (tree, "vectorX", 62.0f);
                home.refreshTick (clock);
                kvane::test::setPlainValue (tree, "vectorX", 40.0f);
                home.refreshTick (clock += 40.0);
                if (style.atmosphere != 0 && view.surface)
                    EXPECT_GT (home.getRefreshState().plasma, 0.5f) << "the moved base leaves a trail";
                clock += 1000.0;
                writeGalleryPicture (*editor, galleryName (juce::String ("home-vector-") + view.name + "-" + style.name, theme));
            }
    }
    processor.setUiVectorSurfaceStyle (0);
    home.selectView (0);
}
} // namespace
