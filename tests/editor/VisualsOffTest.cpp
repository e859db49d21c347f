// "Off - static interface" (visual quality 0) stops every animation: with a
// moving sound playing, the open editor asks for no repaint on any page, its
// timers running as in the program (the real message loop, real time).

#include "EditorTestSupport.h"
#include "RepaintSpy.h"
#include "content/KorvanePresetLibrary.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
#include <functional>

namespace
{
// The components under each area asked for, to tell who animates.
juce::String describe (juce::Component& editor, const kvane::test::RepaintRecorder& recorder)
{
    juce::String text = recorder.all ? "the whole window; " : "";
    for (const auto& area : recorder.areas)
    {
        auto* c = editor.getComponentAt (area.getCentre());
        text << area.toString() << " (" << (c != nullptr ? c->getComponentID() + " " + c->getName() : juce::String ("-")) << "); ";
    }
    return text;
}
} // namespace

TEST (VisualsOff, TheEditorPaintsNothingWhileAMovingSoundPlays)
{
    KorvaneAudioProcessor processor;
    auto& library = processor.getPresetLibrary();
    const auto& presets = library.getFactoryPresets();
    for (size_t k = 0; k < presets.size(); ++k)
        if (std::strcmp (presets[k].name, "Cathedral Glass") == 0) // its modulation never rests
            library.loadFactoryPreset ((int) k);
    processor.setUiVisualQuality (0);
    processor.prepareToPlay (48000.0, 256);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    // The display's one pointer is shared with the tests running beside this
    // one, which move it: a control it comes to rest on would repaint for the
    // hover, which is no animation. The window takes no pointer at all.
    editor->setInterceptsMouseClicks (false, false);
    // The tests beside this one open windows and menus on the same display,
    // which take the keyboard focus and give it back: a focused control draws
    // its focus, which is no animation either. No control takes the focus.
    const std::function<void (juce::Component&)> refuseFocus = [&] (juce::Component& c) {
        c.setWantsKeyboardFocus (false);
        for (auto* child : c.getChildren())
            refuseFocus (*child);
    };
    auto& recorder = kvane::test::recordRepaints (*editor);

    juce::AudioBuffer<float> block (2, 256);
    juce::MidiBuffer midi;
    for (const int note : { 48, 55, 60, 64 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.9f), 0);
    // The sound plays and the timers run as in the program, for a while.
    const auto run = [&] (double seconds) { kvane::test::playInRealTime (processor, block, midi, seconds); };

    for (int page = 0; page < KorvaneAudioProcessorEditor::numPages; ++page)
    {
        editor->showPage (page);
        refuseFocus (*editor); // pages build some controls when first shown
        juce::Component::unfocusAllComponents();
        // The page comes into view and settles: what it builds in the
        // background (previews, pictures) lands once, which on a slow,
        // instrumented run can take a few seconds. An animation never
        // settles, so it still shows in the second below.
        run (0.6);
        for (const double settleEnd = juce::Time::getMillisecondCounterHiRes() + 10000.0;
             juce::Time::getMillisecondCounterHiRes() < settleEnd;)
        {
            recorder.clear();
            run (0.3);
            if (! recorder.all && recorder.areas.isEmpty())
                break;
        }
        recorder.clear();
        run (1.0); // eight ticks of the editor's timer at visual quality 0
        EXPECT_TRUE (! recorder.all && recorder.areas.isEmpty()) << "page " << page << ": " << describe (*editor, recorder);
    }
    editor->setCachedComponentImage (nullptr);
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
