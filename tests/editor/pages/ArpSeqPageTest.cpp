/*
 * Works the arpeggiator and sequencer controls of a whole editor and checks what comes of it:
 * parameter values, status texts, enablement and the names of the steps left in the history.
 * Callbacks are called directly and choices sent synchronously, so a result can be read on the
 * next line. Values per step lie in one flat array at lane * 32 + step, while ids and texts count
 * from 1. The layout and number helpers are tested without an editor, and two tests go on to the
 * performance page and its two-click clear.
 */
#include "PerformanceTestSupport.h"

#include "../EditorTestSupport.h"
#include "editor/pages/arpseq/SequencerLayout.h"
#include "ui/ComponentProperties.h"
#include "ui/InterfaceLanguage.h"

using kvane::test::PageEditor;
namespace seq = kvane::editor::arpseq;

namespace
{
// Steps count from 0 here and from 1 in the parameter ids: step 2 gives an id starting with
// "seq3". The ending comes from the lane table, so the tests follow that table.
juce::String laneId (int step, int lane)
{
    return "seq" + juce::String (step + 1) + seq::lane (lane).parameterSuffix;
}
} // namespace

TEST (ArpSeqLayout, StepsShareTheirPlaceAcrossPagesAndGroupsOfFourAreSpaced)
{
    // Columns are 88 apart with 10 more after each fourth, hence 98 from step 3 to step 4. Step 31
    // is column 15 of its page, with three such gaps before it: 124 + 88 * 15 + 30. Lanes are 55
    // apart, so lane 5 lies 275 below lane 0.
    EXPECT_EQ (seq::stepValueBounds (0, 0), juce::Rectangle<int> (124, 447, 84, 28));
    EXPECT_EQ (seq::stepValueBounds (16, 0), seq::stepValueBounds (0, 0));
    EXPECT_EQ (seq::stepButtonBounds (4).getX() - seq::stepButtonBounds (3).getX(), 98);
    EXPECT_EQ (seq::stepButtonBounds (3).getX() - seq::stepButtonBounds (2).getX(), 88);
    EXPECT_EQ (seq::stepValueBounds (31, 5), juce::Rectangle<int> (124 + 88 * 15 + 30, 447 + 275, 84, 28));
    EXPECT_EQ (seq::stepGroupBounds (3), juce::Rectangle<int> (1208, 417, 352, 360));
    EXPECT_EQ (seq::sections()[3].title, "32-STEP SEQUENCER");

    // Ids start at 1 and banks at 0. An id of 0 or less gives the first bank, and one past the end
    // the last, so 12 gives 7 and the result can index eight banks.
    for (const auto& [id, bank] : { std::pair { 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 8, 7 }, { 12, 7 }, { -4, 0 } })
        EXPECT_EQ (seq::bankFromSelectedId (id), bank) << id;
    // A step keeps its column when the page changes: 4 on page 1 becomes 20, and 31 on page 0
    // becomes 15. A step already on the page stays as it is.
    for (const auto& [step, page, moved] : { std::tuple { 4, 1, 20 }, { 20, 0, 4 }, { 20, 1, 20 }, { 0, 1, 16 }, { 31, 0, 15 } })
        EXPECT_EQ (seq::stepOnPage (step, page), moved) << step;
    // The count is cut down, not rounded (16.7 gives 16), and held to 0..32. NaN has to give 0,
    // since turning it into an int is undefined in C++.
    for (const auto& [length, count] : { std::pair { 0.0f, 0 }, { 0.5f, 0 }, { 1.0f, 1 }, { 2.0f, 2 }, { 16.7f, 16 }, { 40.0f, 32 },
                                         { std::numeric_limits<float>::quiet_NaN(), 0 } })
        EXPECT_EQ (seq::rotationStepCount (length), count) << length;
    // Unlike the rotation count, a length is at least 1, and an infinite value falls back to 16.
    EXPECT_EQ (seq::patternLength (std::numeric_limits<float>::infinity()), 16);
    EXPECT_EQ (seq::patternLength (12.4f), 12);
    EXPECT_EQ (seq::patternLength (0.0f), 1);
}

TEST (ArpSeqPage, LengthDimsTheStepsBeyondItAndThePageChoiceShowsSixteen)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    // Length 12 covers indices 0 to 11, so index 12, shown as step 13, is the first one outside.
    // It can still be selected and edited.
    page.setPlain ("seqLength", 12.0f);
    a.stepButtons[12].onClick();
    EXPECT_EQ (a.selectedSequencerStep, 12);
    EXPECT_TRUE (a.selection.getText().startsWith ("EDITING STEP 13  /  Outside LENGTH - saved for later"));
    // 11 and 12 stand on either side of the border. 31 is on the page not shown, so the dimming
    // must reach hidden steps too.
    for (const int s : { 0, 11, 12, 31 })
    {
        // JUCE keeps a component's alpha in eight bits, so 0.55 comes back slightly off; the
        // tolerance allows for that.
        EXPECT_NEAR (a.stepButtons[(size_t) s].getAlpha(), s < 12 ? 1.0f : 0.55f, 0.005f) << s;
        EXPECT_EQ ((bool) a.stepButtons[(size_t) s].getProperties()[kvane::ui::props::outsideLength], s >= 12) << s;
        EXPECT_NEAR (a.stepValues[(size_t) (3 * 32 + s)].getAlpha(), s < 12 ? 1.0f : 0.55f, 0.005f) << s;
    }
    EXPECT_TRUE ((bool) a.stepButtons[12].getProperties()[kvane::ui::props::selected]);

    a.stepButtons[4].onClick();
    // Id 2 is page index 1. The selection moves with the page, from step 4 to step 20, so the step
    // being edited stays in view.
    a.stepPage.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (a.selectedSequencerStep, 20);
    // All 32 steps have their own components; a page change only shows one half and hides the
    // other. Lane 5 stands for the value rows.
    for (int s = 0; s < 32; ++s)
    {
        EXPECT_EQ (a.stepButtons[(size_t) s].isVisible(), s >= 16) << s;
        EXPECT_EQ (a.stepValues[(size_t) (5 * 32 + s)].isVisible(), s >= 16) << s;
    }
    EXPECT_EQ (a.stepButtons[16].getBounds(), seq::stepButtonBounds (0));
    a.stepPage.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (a.selectedSequencerStep, 4);

    // Touching a step's value selects the step first.
    a.stepValues[(size_t) (1 * 32 + 6)].onDragStart();
    EXPECT_EQ (a.selectedSequencerStep, 6);
    EXPECT_TRUE (a.selection.getText().startsWith ("EDITING STEP 7  /  Within pattern length"));
}

TEST (ArpSeqPage, ControlsWriteTheirParametersAndShowTheDecimalsTheyNeed)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    struct ChoiceCase
    {
        int control, id;
        const char* parameter;
        float value;
    };
    // Each id is one above the value written, since a combo box keeps id 0 for no selection: id 4
    // writes arpMode 3.
    for (const auto& c : { ChoiceCase { 0, 2, "arpEnabled", 1 }, { 1, 4, "arpMode", 3 }, { 2, 6, "arpRate", 5 }, { 3, 2, "chordEnabled", 1 },
                           { 4, 2, "seqEnabled", 1 }, { 5, 3, "seqRate", 2 } })
    {
        a.choices[(size_t) c.control].setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (page.plain (c.parameter), c.value) << c.parameter;
    }
    struct DialCase
    {
        int control;
        const char* parameter;
        double value;
    };
    // The index is the dial's place in the array, so a reordered array would write to the wrong
    // parameter. The negative values show that transpose and interval reach below zero.
    for (const auto& c : { DialCase { 0, "performanceTempoBpm", 97.5 }, { 1, "arpOctaves", 3 }, { 2, "arpGate", 40 }, { 3, "arpSwing", 20 },
                           { 4, "chordTranspose", -5 }, { 5, "chordInterval1", 3 }, { 8, "chordInterval4", -12 }, { 9, "seqLength", 7 } })
    {
        a.dials[(size_t) c.control].setValue (c.value, juce::sendNotificationSync);
        EXPECT_NEAR (page.plain (c.parameter), c.value, 0.001) << c.parameter;
    }
    EXPECT_EQ (a.dials[9].getComponentID(), "seq.length");

    // Lane 4 and lane 1 of step index 2, which ids and parameters call step 3.
    auto& ratchet = a.stepValues[(size_t) (4 * 32 + 2)];
    auto& velocity = a.stepValues[(size_t) (1 * 32 + 2)];
    EXPECT_EQ (ratchet.getComponentID(), "seq.step.3.ratchet");
    ratchet.setValue (3.0, juce::sendNotificationSync);
    velocity.setValue (62.5, juce::sendNotificationSync);
    EXPECT_EQ (page.plain ("seq3Ratchet"), 3.0f);
    // Ratchets read as whole numbers. A velocity shows its decimal only when it has one: 62.5, but
    // 100 and not 100.0.
    EXPECT_EQ (ratchet.getTextFromValue (3.0), "3");
    EXPECT_EQ (velocity.getTextFromValue (62.5), "62.5");
    EXPECT_EQ (velocity.getTextFromValue (100.0), "100");
}

TEST (ArpSeqPage, PatternActionsReportAndAreTheProcessorsNamedSteps)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    // Nothing has been stored in a new processor, so there is nothing to load.
    EXPECT_EQ (a.patternStatus.getText(), "Bank empty");
    EXPECT_FALSE (a.load.isEnabled());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String status;
        juce::StringArray steps;
    };
    // The order matters: paste fails only before the copy, the later paste needs that copy, and
    // loading bank 3 needs the store before it. Calling onClick directly reaches the handler even
    // if the button is disabled, so loading empty bank 5 tests the handler's own answer. The last
    // row clears the pattern first and then forgets that step, leaving just the load in the
    // history.
    const Case cases[] = {
        { "paste before copy", [&] { a.paste.onClick(); }, "Clipboard empty", {} },
        { "random", [&] { a.random.onClick(); }, "Randomized", { "Randomize sequencer pattern" } },
        { "copy", [&] { a.copy.onClick(); }, "Copied", {} },
        { "clear", [&] { a.clear.onClick(); }, "Cleared", { "Clear sequencer pattern" } },
        { "paste", [&] { a.paste.onClick(); }, "Pasted", { "Paste sequencer pattern" } },
        { "rotate left", [&] { a.rotateLeft.onClick(); }, "Rotated left", { "Rotate sequencer left" } },
        { "rotate right", [&] { a.rotateRight.onClick(); }, "Rotated right", { "Rotate sequencer right" } },
        { "store 3", [&] { a.bank.setSelectedId (3, juce::sendNotificationSync); a.store.onClick(); }, "Stored bank 3", { "Store sequencer bank 3" } },
        { "load 5 empty", [&] { a.bank.setSelectedId (5, juce::sendNotificationSync); a.load.onClick(); }, "Bank is empty", {} },
        { "load 3", [&] { a.bank.setSelectedId (3, juce::sendNotificationSync); a.clear.onClick(); page.forgetHistory(); a.load.onClick(); },
          "Loaded bank 3", { "Load sequencer bank 3" } },
    };
    for (const auto& c : cases)
    {
        // Without this a row would also see the steps of the rows before it.
        page.forgetHistory();
        c.act();
        EXPECT_EQ (a.patternStatus.getText(), c.status) << c.what;
        // A copy, or an action that finds nothing to do, must leave no step behind; a change to
        // the pattern leaves exactly one.
        EXPECT_EQ (page.stepNames(), c.steps) << c.what;
    }

    // Rotation moves the steps inside LENGTH; the stored bank keeps its pattern.
    page.setPlain ("seqLength", 4.0f);
    // Each step holds its own index, so the values tell where a step went. Rotating left within
    // length 4 turns 0 1 2 3 into 1 2 3 0, and the fifth step keeps its 4.
    for (int s = 0; s < 5; ++s)
        page.setPlain (laneId (s, 0), (float) s);
    a.rotateLeft.onClick();
    EXPECT_EQ (page.plain (laneId (0, 0)), 1.0f);
    EXPECT_EQ (page.plain (laneId (3, 0)), 0.0f);
    EXPECT_EQ (page.plain (laneId (4, 0)), 4.0f);
    // Load follows the chosen bank: 3 was stored above, 6 never was. The status still tells of the
    // rotation, as choosing a bank does not replace an action's message.
    a.bank.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (a.load.isEnabled());
    a.bank.setSelectedId (6, juce::sendNotificationSync);
    EXPECT_FALSE (a.load.isEnabled());
    EXPECT_EQ (a.patternStatus.getText(), "Rotated left");
}

TEST (ArpSeqPage, TheBankStateFollowsTheChosenBankUntilAnActionSpeaks)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    // The processor counts banks from 0, so this fills the one with id 2. The page still shows the
    // first bank and goes on saying it is empty.
    page.processor.storeSequencerBank (1);
    EXPECT_EQ (a.patternStatus.getText(), "Bank empty");
    a.bank.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (a.patternStatus.getText(), "Bank stored");
    // From here an action's result holds the status, so going back to the empty first bank leaves
    // "Copied" standing.
    a.copy.onClick();
    a.bank.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (a.patternStatus.getText(), "Copied");
}

TEST (ArpSeqPage, RotatingFewerThanTwoStepsSaysNothingWasRotated)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    // With one step in the pattern a rotation has nowhere to move it. Both directions must say so,
    // keep the value and leave no step in the history.
    page.setPlain ("seqLength", 1.0f);
    page.setPlain (laneId (0, 0), 5.0f);
    page.forgetHistory();
    for (auto* button : { &a.rotateLeft, &a.rotateRight })
    {
        button->onClick();
        EXPECT_EQ (a.patternStatus.getText(), "Nothing to rotate");
        EXPECT_EQ (page.plain (laneId (0, 0)), 5.0f);
        EXPECT_TRUE (page.stepNames().isEmpty());
    }
}

TEST (ArpSeqPage, ModTargetsOpensMacroEightForEditingAndDisarmsClearAssignments)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    auto& p = page.editor->getPerformanceControls();
    // A macro's source value is its index plus 8: 10 for Macro 3, 15 for Macro 8. Each has one
    // route, in slots 3 and 7.
    page.setPlain ("mod3Source", 2.0f + 8.0f);   // Macro 3
    page.setPlain ("mod3Destination", 3.0f);
    page.setPlain ("mod7Source", 15.0f);         // Macro 8
    page.setPlain ("mod7Destination", 33.0f);
    // Arms the clear for Macro 3; the jump below must not carry that over to Macro 8.
    p.selector.setSelectedId (3, juce::sendNotificationSync);
    p.clearAssignments.onClick();
    ASSERT_EQ (p.clearAssignments.getButtonText(), "CONFIRM CLEAR");

    a.modTargets.onClick();
    EXPECT_EQ (page.editor->getCurrentPage(), KorvaneAudioProcessorEditor::performancePageIndex);
    EXPECT_TRUE (p.configure.getToggleState());
    EXPECT_TRUE (p.routes.isVisible());
    EXPECT_EQ (p.selectedMacroIndex, 7);
    EXPECT_EQ (p.selector.getSelectedId(), 8);
    // Only Macro 8's route is listed, and its item id is the slot number 7, not its place in the
    // list.
    ASSERT_EQ (p.routes.getNumItems(), 1);
    EXPECT_EQ (p.routes.getItemId (0), 7);
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CLEAR ASSIGNMENTS");
    // The next click asks again instead of clearing Macro 8's routes.
    p.clearAssignments.onClick();
    EXPECT_EQ (page.plain ("mod7Source"), 15.0f);
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CONFIRM CLEAR");
}

TEST (ArpSeqPage, TheCountdownEndsTheArmedClearNotOnlyItsText)
{
    PageEditor page;
    // The countdown runs in the editor's refresh, which is tested here on a shown editor; without
    // a display the test is skipped.
    if (! kvane::test::showOnTestDisplay (*page.editor))
        GTEST_SKIP() << "no display";
    auto& p = page.editor->getPerformanceControls();
    page.setPlain ("mod2Source", 8.0f);
    page.setPlain ("mod2Destination", 3.0f);
    page.editor->showPage (KorvaneAudioProcessorEditor::performancePageIndex);
    p.clearAssignments.onClick();
    ASSERT_EQ (p.clearAssignments.getButtonText(), "CONFIRM CLEAR");
    // Thirty slow passes of the refresh, 125 ms apart.
    for (int i = 0; i < 400 && p.macroClearArmed > 0; ++i)
    {
        // Real time has to pass for the slow passes to come due. 400 rounds of 15 ms make at least
        // 6 s, enough for 30 passes at 125 ms (3.75 s), and the bound ends the loop if the
        // countdown never does.
        juce::Thread::sleep (15);
        page.editor->runRefreshTick();
    }
    EXPECT_EQ (p.clearAssignments.getButtonText(), "CLEAR ASSIGNMENTS");
    // If only the text had gone back, this click would count as the confirmation and clear the
    // route. It has to arm again and leave the source at 8.
    p.clearAssignments.onClick();
    EXPECT_EQ (page.plain ("mod2Source"), 8.0f);
    page.editor->removeFromDesktop();
}

TEST (ArpSeqPage, TextsWithNumbersFollowALanguageChange)
{
    PageEditor page;
    auto& a = page.editor->getArpSeqControls();
    // The language belongs to the whole program and not to this editor, so the earlier choice is
    // kept and put back at the end; otherwise later tests would read French texts.
    const auto before = kvane::ui::languagePreference();
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("fr", false));
    // Texts with a number in them are put together by the page refreshes, so both pages are
    // refreshed before they are read.
    page.editor->refreshArpSeqPage();
    page.editor->refreshPerformancePage();
    EXPECT_EQ (a.bank.getItemText (2), juce::String::fromUTF8 ("Motif 3"));
    EXPECT_TRUE (a.stepButtons[6].getTooltip().startsWith (juce::String::fromUTF8 ("Sélectionne le pas 7")));
    EXPECT_EQ (page.editor->getPerformanceControls().ccReadouts[0].getText(), "Aucun MIDI CC");
    kvane::ui::setInterfaceLanguage (before, false);
    page.editor->refreshArpSeqPage();
    EXPECT_EQ (a.bank.getItemText (2), "Pattern 3");
}
