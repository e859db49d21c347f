// Paints the MODULATION page in each view into build/tests/editor-gallery:
// LFO, ENV, the matrix with DETAILS off and on and a full matrix of 64 routes
// with every verdict, in three themes, and the full matrix and LFO view at 75 %
// and 150 %; and the names of sources and targets in other scripts: the full
// matrix, the macros' assignments and the knobs armed for quick modulation.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/LocaleViews.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ModRouteCodes.h"

#include "TestHelpers.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

namespace
{
// Routes of every kind: global, poly, via, an FX target, a conflict, a double
// pitch bend, a bypassed one, a zero one and details set.
void fillMatrix (KorvaneAudioProcessor& processor)
{
    auto& tree = processor.getParameterTree();
    kvane::test::setPlainValue (tree, "lfo1Scope", 1);
    kvane::RouteParameterWriter writer (tree);
    for (int n = 1; n <= kvane::numModRoutes; ++n)
    {
        const int pattern = n % 9;
        const int source = pattern == 0 ? 22 : pattern == 1 ? 1 : (n % 30) + 2;
        writer.set (kvane::modRouteParameterId (n, "Source"), (float) source);
        writer.set (kvane::modRouteParameterId (n, "Destination"), pattern == 0 ? 31.0f : (float) (n % 44 + 1));
        writer.set (kvane::modRouteParameterId (n, "FxTarget"), pattern == 1 || pattern == 5 ? (float) (n * 7 % 496 + 1) : 0.0f);
        writer.set (kvane::modRouteParameterId (n, "Amount"), pattern == 7 ? 0.0f : (float) ((n * 37) % 200 - 100));
        writer.set (kvane::modRouteParameterId (n, "Enabled"), pattern == 3 ? 0.0f : 1.0f);
        writer.set (kvane::modRouteParameterId (n, "Via"), pattern == 4 ? 5.0f : 0.0f);
        writer.set (kvane::modRouteParameterId (n, "Polarity"), (float) (n % 4));
        writer.set (kvane::modRouteParameterId (n, "Curve"), pattern == 2 ? 40.0f : 0.0f);
        writer.set (kvane::modRouteParameterId (n, "SmoothingMs"), pattern == 6 ? 25.0f : 0.0f);
    }
}
} // namespace

TEST (ModulationGallery, EveryViewDetailsAndAFullMatrixInThreeThemesAndAtTheOuterScales)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->setVisible (true);
    editor->applyUiScale (1.0f);
    editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
    auto& matrix = *editor->getModulationControls().matrix;

    const auto setDetails = [&] (bool on) {
        matrix.getDetailsButton().setToggleState (on, juce::dontSendNotification);
        matrix.layout();
    };
    const auto paintMatrixViews = [&] (int theme, const char* prefix) {
        editor->setModulationView (2);
        for (const bool details : { false, true })
        {
            setDetails (details);
            writeGalleryPicture (*editor, galleryName (juce::String (prefix) + (details ? "-details" : ""), theme));
        }
        setDetails (false);
    };

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        editor->setModulationView (0);
        writeGalleryPicture (*editor, galleryName ("modulation-lfo", theme));
        editor->setModulationView (1);
        writeGalleryPicture (*editor, galleryName ("modulation-env", theme));
        paintMatrixViews (theme, "modulation-matrix");
    }

    fillMatrix (processor);
    matrix.refreshMatrixList();
    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        matrix.refreshRouteEditor();
        paintMatrixViews (theme, "modulation-matrix-full");
    }
    // A status message in the line, as after a route edit.
    editor->applyTheme (0);
    matrix.showRouteStatus ("DUPLICATE BLOCKED: ALL 64 ROUTES ARE OCCUPIED", 1);
    writeGalleryPicture (*editor, galleryName ("modulation-matrix-message", 0));

    for (const float scale : { 0.75f, 1.5f })
    {
        editor->applyUiScale (scale);
        editor->setModulationView (2);
        setDetails (true);
        writeGalleryPicture (*editor, galleryName ("modulation-matrix-full-details", 0, scale));
        setDetails (false);
        editor->setModulationView (0);
        writeGalleryPicture (*editor, galleryName ("modulation-lfo", 0, scale));
    }

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

namespace
{
class ModulationNamesGallery : public kvane::test::KeepsLanguageAndTextSize
{
};
} // namespace

// The longest names the lists compose (FX slot parameters, both filters'
// settings) in the scripts and word orders that stretch them most, for
// people to look at for clipped names: WHAT-LOCALE-spectral-100.png.
TEST_F (ModulationNamesGallery, TheMatrixTheMacrosAndArmedKnobsInFourScripts)
{
    ASSERT_TRUE (kvane::test::galleryFolder().createDirectory());
    for (const auto* locale : { "de", "ru", "ja", "ar" })
    {
        ASSERT_TRUE (kvane::ui::setInterfaceLanguage (locale, false));
        KorvaneAudioProcessor processor;
        fillMatrix (processor);
        std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        editor->setVisible (true);
        editor->applyUiScale (1.0f);
        editor->applyTheme (0);
        const auto name = [locale] (const char* what) { return galleryName (juce::String (what) + "-" + locale, 0); };

        editor->showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
        editor->setModulationView (2);
        auto& matrix = *editor->getModulationControls().matrix;
        matrix.refreshMatrixList();
        writeGalleryPicture (*editor, name ("modulation-matrix-full"));
        matrix.getDetailsButton().setToggleState (true, juce::dontSendNotification);
        matrix.layout();
        writeGalleryPicture (*editor, name ("modulation-matrix-full-details"));

        // Macro 1 (source 9) drives routes 8, 17, ...; the list names their targets.
        editor->showPage (KorvaneAudioProcessorEditor::performancePageIndex);
        editor->refreshPerformancePage();
        writeGalleryPicture (*editor, name ("performance-assignments"));

        // The quick-modulation source names itself, and each armed knob its target.
        editor->getQuickModulation().modulationSourceBox.setSelectedId (6 + 1, juce::dontSendNotification);
        for (const int page : { KorvaneAudioProcessorEditor::synthPageIndex, KorvaneAudioProcessorEditor::routingPageIndex })
        {
            editor->showPage (page);
            editor->discoverModulationTargets();
            editor->updateModulationArmButton (true);
            writeGalleryPicture (*editor, name (page == KorvaneAudioProcessorEditor::synthPageIndex ? "synth-armed" : "routing-armed"));
            editor->updateModulationArmButton (false);
        }

        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
}
