// Pictures of the SYNTH page with each oscillator pair, the ROUTING page and
// the CHARACTER page in each of its views, in the gallery's three themes, and
// SYNTH at the outer scales, into build/tests/editor-gallery.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include "SynthPageFixture.h"

using kvane::test::galleryName;
using kvane::test::writeGalleryPicture;

// Drives one live editor through a sequence of themes, pages, oscillator pairs and views, writing
// a picture after each change. Theme, page, pair, view and scale all persist in that editor, so
// each picture depends on the calls before it. The theme pass runs at scale 1, then a second pass
// varies the scale under theme 0.
TEST (SoundPagesGallery, SynthPairsRoutingAndCharacterViewsInThreeThemes)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    editor->applyUiScale (1.0f);
    const auto choosePair = [&] (int pair) {
        // Combo box ids start at 1 because JUCE keeps 0 for no selection, so pair 1 is id 2. The
        // synchronous notification runs the change handlers before the picture is taken.
        kvane::test::findControl<juce::ComboBox> (editor->getContent(), "detail.synth.oscillatorPair")
            .setSelectedId (pair + 1, juce::sendNotificationSync);
    };

    for (const int theme : kvane::test::galleryThemes)
    {
        editor->applyTheme (theme);
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
        for (const auto& [pair, name] : { std::pair { 0, "synth-ab" }, { 1, "synth-cd" } })
        {
            choosePair (pair);
            writeGalleryPicture (*editor, galleryName (name, theme));
        }
        choosePair (0);
        editor->showPage (KorvaneAudioProcessorEditor::routingPageIndex);
        writeGalleryPicture (*editor, galleryName ("routing", theme));
        editor->showPage (KorvaneAudioProcessorEditor::characterPageIndex);
        for (const auto& [view, name] : { std::pair { 0, "character-filters" }, { 1, "character-engines" }, { 2, "character-fm" } })
        {
            editor->setCharacterView (view);
            writeGalleryPicture (*editor, galleryName (name, theme));
        }
        editor->setCharacterView (0);
    }

    // The loop above leaves its last theme applied and the CHARACTER page showing, so both are set
    // again here.
    editor->applyTheme (0);
    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    for (const float scale : { 0.75f, 1.5f })
    {
        editor->applyUiScale (scale);
        for (const auto& [pair, name] : { std::pair { 0, "synth-ab" }, { 1, "synth-cd" } })
        {
            choosePair (pair);
            writeGalleryPicture (*editor, galleryName (name, 0, scale));
        }
    }

    // The processor must drop its pointer to the active editor before the editor is destroyed;
    // JUCE's editor destructor asserts this.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
