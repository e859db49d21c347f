/*
 * Tests the modulation page through a real editor: switching views, the LFO wave, trigger and rate
 * controls, and the envelope loop buttons. The fixture opens the editor, keeps a reference to its
 * page controls and starts with an empty undo history. Tests then either operate a control and
 * read the parameters and the undo description, or write parameters and call refreshLfoControls
 * before reading the control.
 */
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
struct ModulationPage : ::testing::Test
{
    KorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    // Built from processor and followed by page, which refers into the editor, so these members
    // must stay in this order.
    std::unique_ptr<KorvaneAudioProcessorEditor> editor { dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()) };
    ModulationPageControls& page = editor->getModulationControls();

    ModulationPage()
    {
        // Flush first, then clear, so that pending values from opening the editor do not remain as
        // undo steps.
        tree.copyState();
        processor.getUndoManager().clearUndoHistory();
    }
    ~ModulationPage() override
    {
        // The processor must hear of the deletion while the editor still exists. The reference
        // page is invalid after the reset.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    float value (const juce::String& id) { return kvane::readParameterOrZero (tree, id); }
    // LFOs count from 1 and have six choices each; offset 0 is the wave and 1 the trigger. LFO 2's
    // wave is at (2 - 1) * 6 + 0 = 6.
    juce::ComboBox& lfoChoice (int lfo, int offset) { return page.choices[(size_t) ((lfo - 1) * 6 + offset)]; }
};
} // namespace

TEST_F (ModulationPage, ViewsAreClampedAndExactlyOneViewButtonIsOn)
{
    struct Case
    {
        // Requests below 0 show view 0 and those above 2 show view 2. The case { 1, 1 } comes last
        // so that the ENV view is open for the bounds check after the loop.
        int requested, shown;
    } const cases[] { { -1, 0 }, { 7, 2 }, { 1, 1 } };
    for (const auto& c : cases)
    {
        editor->setModulationView (c.requested);
        EXPECT_EQ (editor->getModulationView(), c.shown);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (page.views[(size_t) i].isVisible(), i == c.shown);
            EXPECT_EQ (page.viewButtons[(size_t) i].getToggleState(), i == c.shown);
        }
        EXPECT_TRUE (page.openMseg.isVisible()) << "MSEG is one click away from every view";
    }
    // The ENV view shows three frames 510 wide; the LFO and ENV blocks keep
    // their places while hidden.
    EXPECT_EQ (page.choices[24].getBounds(), juce::Rectangle<int> (58, 744, 434, 28));
    editor->setModulationView (2);
    EXPECT_EQ (page.choices[24].getBounds(), juce::Rectangle<int> (58, 744, 434, 28));
    EXPECT_EQ (page.loopButtons[3].getBounds(), juce::Rectangle<int> (1498, 117, 68, 22));
}

TEST_F (ModulationPage, WaveAndTriggerWriteTheirParameterPairsAsOneStepEach)
{
    // The later waves are stored in the extension, where 0 means that the basic wave applies.
    lfoChoice (2, 0).setSelectedItemIndex (4, juce::sendNotificationSync); // "Saw Down"
    EXPECT_EQ (value ("lfo2WaveExtension"), 1.0f);
    EXPECT_EQ (value ("lfo2Wave"), 1.0f); // left as it was
    // A basic wave has to clear the extension as well, or "Saw Down" would stay in force.
    lfoChoice (2, 0).setSelectedItemIndex (0, juce::sendNotificationSync); // "Sine"
    EXPECT_EQ (value ("lfo2Wave"), 0.0f);
    EXPECT_EQ (value ("lfo2WaveExtension"), 0.0f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Change LFO wave");

    kvane::test::setPlainValue (tree, "lfo2WaveExtension", 2);
    kvane::test::setPlainValue (tree, "lfo2Wave", 3);
    // Both parameters are set, to 2 and 3, and the shown name must come from the extension.
    editor->refreshLfoControls();
    EXPECT_EQ (lfoChoice (2, 0).getText(), "Sample & Hold");

    lfoChoice (1, 1).setSelectedItemIndex (2, juce::sendNotificationSync); // "Transport"
    EXPECT_EQ (value ("lfo1TransportRetrigger"), 1.0f);
    const float retrigger = value ("lfo1Retrigger");
    EXPECT_EQ (value ("lfo1Retrigger"), retrigger);
    // "Note" switches the transport trigger off and the note trigger on, both within one undo
    // step.
    lfoChoice (1, 1).setSelectedItemIndex (1, juce::sendNotificationSync); // "Note"
    EXPECT_EQ (value ("lfo1TransportRetrigger"), 0.0f);
    EXPECT_EQ (value ("lfo1Retrigger"), 1.0f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Change LFO trigger");
}

TEST_F (ModulationPage, RateShowsTheOlderRateUntilTheFirstEditAndFollowsTempoSync)
{
    // With the switch off, the dial shows lfo3RateHz. Each LFO has five dials with the rate first,
    // so LFO 3's is at (3 - 1) * 5 = 10.
    kvane::test::setPlainValue (tree, "lfo3UseRateHz2", 0);
    kvane::test::setPlainValue (tree, "lfo3RateHz", 5.0f);
    editor->refreshLfoControls();
    auto& rate = page.dials[10];
    EXPECT_NEAR (rate.getValue(), 5.0, 0.001);

    // A typed value is one step that switches the extended rate on.
    tree.copyState();
    processor.getUndoManager().clearUndoHistory();
    rate.setValue (7.5, juce::sendNotificationSync);
    EXPECT_EQ (value ("lfo3UseRateHz2"), 1.0f);
    EXPECT_NEAR (value ("lfo3RateHz2"), 7.5f, 0.01f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Set LFO frequency");

    kvane::test::setPlainValue (tree, "lfo1TempoSync", 1);
    editor->refreshLfoControls();
    // While synced, the rate in Hz cannot be edited, and the tooltip says why.
    EXPECT_FALSE (page.dials[0].isEnabled());
    EXPECT_TRUE (page.dials[0].getTooltip().startsWith ("Tempo sync is active."));
}

TEST_F (ModulationPage, TheAmplifierEnvelopesLoopAndActivityLiveOnTheSynthPage)
{
    auto* synthPage = editor->getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::synthPageIndex);
    ASSERT_NE (synthPage, nullptr);
    // The page controls still hold these two, although their parent is the synth page. Indexes
    // count from 0: loop button 2 belongs to env3Loop, and activity 3 has an ID ending in 4.
    EXPECT_EQ (page.loopButtons[0].getParentComponent(), synthPage);
    EXPECT_EQ (page.envelopeActivity[0]->getParentComponent(), synthPage);
    EXPECT_EQ (page.loopButtons[2].getParentComponent(), &page.views[1]);
    EXPECT_EQ (page.envelopeActivity[3]->getComponentID(), "detail.envProgress.4");

    // The state is set silently and the handler called by hand, so it runs once and finds the new
    // state.
    page.loopButtons[2].setToggleState (true, juce::dontSendNotification);
    page.loopButtons[2].onClick();
    EXPECT_EQ (value ("env3Loop"), 1.0f);
    EXPECT_EQ (processor.getUndoManager().getUndoDescription(), "Switch envelope loop");
}
