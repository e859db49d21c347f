// Opens and closes the editor many times in one process, built with the
// address and undefined-behaviour sanitizers (and JUCE's leak detector):
// every cycle switches pages, scale and theme, runs refresh passes and
// latches a note, so teardown meets an editor that has done its work.
//
//   korvane_asan_editor [cycles]   (default 50)

#include "editor/EffectiveValues.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <memory>

int main (int argc, char** argv)
{
    const long cycles = argc > 1 ? std::atol (argv[1]) : 50;

    const auto home = juce::File::createTempFile ("korvane-editor-home");
    home.createDirectory();
    kvane::platform::setUserApplicationDataRootOverride (home);

    int failures = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        KorvaneAudioProcessor processor;
        for (long cycle = 0; cycle < cycles; ++cycle)
        {
            std::unique_ptr<KorvaneAudioProcessorEditor> editor (
                dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
            processor.getKeyboardLatch().setLatchMode (true);
            processor.getKeyboardLatch().handleLatchingClick (1, 60, 0.8f);
            editor->showPage ((int) (cycle % KorvaneAudioProcessorEditor::numPages));
            // Half the cycles close with the preset browser and its list open.
            if (cycle % 2 == 0)
                editor->setPresetBrowserVisible (true);
            editor->applyUiScale (cycle % 2 == 0 ? 1.5f : 0.75f);
            editor->applyTheme ((int) (cycle % 13));
            editor->getEffectiveValues().refreshSceneEffectiveValues (*editor, {}, false);
            juce::Image image (juce::Image::ARGB, 400, 250, true);
            {
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (0.25f));
                editor->paintEntireComponent (g, true);
            }
            processor.editorBeingDeleted (editor.get());
            editor.reset();
            if (processor.getKeyboardState().isNoteOn (1, 60) || processor.getEngine().isUiSnapshotEnabled())
                ++failures;
        }
        std::printf ("%ld editor open/close cycles, %d with something left switched on\n", cycles, failures);
    }

    home.deleteRecursively();
    return failures == 0 ? 0 : 1;
}
