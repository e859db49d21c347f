#include "editor/ControlEnablement.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/InterfaceLanguage.h"

#include "EditorTestSupport.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

TEST (ControlEnablement, EnabledWhenEveryRuleAllowsAndNoSceneHolds)
{
    struct Step
    {
        const char* what;
        int rule; // -1 untouched, 0 disallow, 1 allow
        int lock; // -1 untouched, 0 off, 1 on
        bool enabled;
    };
    const Step steps[] = {
        { "a rule disables", 0, -1, false },
        { "a lock starts", -1, 1, false },
        { "the lock ends, the rule still disables", -1, 0, false },
        { "the rule lifts", 1, -1, true },
        { "a lock alone disables", -1, 1, false },
        { "a rule lifting during the lock changes nothing", 1, -1, false },
        { "the lock ends", -1, 0, true },
    };
    ControlEnablement owner;
    juce::Slider dial;
    juce::Label caption;
    owner.addCaption (dial, caption);
    for (const auto& s : steps)
    {
        if (s.rule >= 0)
            owner.setRule (dial, "engine", s.rule == 1);
        if (s.lock >= 0)
            owner.setSceneLocked (dial, s.lock == 1);
        EXPECT_EQ (dial.isEnabled(), s.enabled) << s.what;
        EXPECT_EQ (caption.isEnabled(), s.enabled) << s.what;
    }

    owner.setRule (dial, "split", false);
    owner.setRule (dial, "engine", true);
    EXPECT_FALSE (dial.isEnabled()) << "every rule must allow";
}

TEST (ControlEnablement, ALockedPositionDialNeverFlickersOverRefreshTicks)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    processor.setUiVisualQuality (0);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    auto& dial = editor->getSynthDial (0); // the left "WT POS"
    auto& caption = editor->getSynthCaption (0);
    ASSERT_TRUE (dial.isShowing());

    // TONE at full depth holds every oscillator position; the engine rule allows it.
    for (const auto& [id, value] : { std::pair { "homeSceneBank", 1.0f }, { "vectorAmount", 100.0f }, { "osc1Engine", 0.0f } })
        kvane::test::setPlainValue (tree, id, value);
    int changes = 0;
    bool last = dial.isEnabled();
    for (int tick = 0; tick < 20; ++tick)
    {
        editor->runRefreshTick();
        changes += dial.isEnabled() != last ? 1 : 0;
        last = dial.isEnabled();
        if (tick == 10)
            juce::Thread::sleep (130); // let one more slow pass with the rules run
    }
    EXPECT_FALSE (dial.isEnabled());
    EXPECT_LE (changes, 1) << "locked once, then steady";
    EXPECT_FALSE (caption.isEnabled());

    // The lock ends while the engine rule disables: still disabled.
    kvane::test::setPlainValue (tree, "osc1Engine", 1.0f);
    kvane::test::setPlainValue (tree, "vectorAmount", 0.0f);
    juce::Thread::sleep (130);
    editor->runRefreshTick();
    EXPECT_FALSE (dial.isEnabled());

    kvane::test::setPlainValue (tree, "osc1Engine", 0.0f);
    juce::Thread::sleep (130);
    editor->runRefreshTick();
    EXPECT_TRUE (dial.isEnabled());
    EXPECT_TRUE (caption.isEnabled());

    // The fixed-velocity rule on the VELOCITY dial.
    kvane::test::setPlainValue (tree, "fixedVelocityEnabled", 1.0f);
    juce::Thread::sleep (130);
    editor->runRefreshTick();
    EXPECT_FALSE (editor->getSynthDial (27).isEnabled());

    editor->removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
}

TEST (EditorRefresh, LanguageAndThemeChangedOutsideReachTheOpenEditor)
{
    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
    EXPECT_EQ (editor->getPageButton (1).getTooltip(), juce::String ("Open SYNTH editor"));

    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    juce::Thread::sleep (130);
    editor->runRefreshTick();
    EXPECT_EQ (editor->getPageButton (1).getTooltip(), juce::String (juce::CharPointer_UTF8 ("Editor SYNTH \xc3\xb6""ffnen")));
    kvane::ui::setInterfaceLanguage ("en", false);

    // A theme stored from outside the editor (a restored project) arrives at
    // the next slow pass.
    processor.setUiSkin (5);
    juce::Thread::sleep (130);
    editor->runRefreshTick();
    EXPECT_EQ (editor->getThemeIndex(), 5);

    editor->removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
}

TEST (ControlEnablement, ASwitchGreysOutWhatItRulesAtOnce)
{
    // Each switch a rule reads, set once on the message thread (a click, an
    // undo, a preset) and once from another thread (host automation on the
    // audio thread). Clicked, the rule follows with the messages the click
    // posts, before any refresh tick; automated, with the next tick, not a
    // slow pass 125 ms later.
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    if (! kvane::test::showOnTestDisplay (*editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    editor->runRefreshTick(); // the slow pass has run once: the next is 125 ms away

    auto& performance = editor->getPerformanceControls();
    struct Case
    {
        const char* id;
        float ruling, plain;
        juce::Component& control;
    };
    const Case cases[] = {
        { "fixedVelocityEnabled", 1.0f, 0.0f, editor->getSynthDial (27) }, // VELOCITY
        { "osc1Engine", 1.0f, 0.0f, editor->getSynthDial (0) },            // the left WT POS
        { "midiInputMode", 2.0f, 0.0f, performance.midiDials[0] },         // MPE: no bend range of its own
        { "midiInputMode", 0.0f, 1.0f, performance.midiChoices[1] },       // Omni: no channel
    };
    const auto drain = [] { kvane::test::dispatchPendingMessages(); };
    for (const auto& c : cases)
    {
        kvane::test::setPlainValue (tree, c.id, c.plain);
        drain();
        ASSERT_TRUE (c.control.isEnabled()) << c.id;

        kvane::test::setPlainValue (tree, c.id, c.ruling);
        drain();
        EXPECT_FALSE (c.control.isEnabled()) << c.id << " clicked";

        kvane::test::setPlainValue (tree, c.id, c.plain);
        drain();
        EXPECT_TRUE (c.control.isEnabled()) << c.id << " clicked back";

        std::thread host ([&] { kvane::test::setPlainValue (tree, c.id, c.ruling); });
        host.join();
        editor->runRefreshTick();
        EXPECT_FALSE (c.control.isEnabled()) << c.id << " automated";
        kvane::test::setPlainValue (tree, c.id, c.plain);
        drain();
    }

    editor->removeFromDesktop();
    processor.editorBeingDeleted (editor.get());
}
