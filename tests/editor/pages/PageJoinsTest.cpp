// Where the PERFORMANCE, MODULATION, FX RACK and ARP / SEQ pages meet: macro
// names offered as modulation sources, ASSIGN TARGET and SHOW SELECTED IN
// MATRIX, one route removal, the FX slot editor's dials as quick-modulation
// targets and the slow refresh that keeps them current.

#include "PerformanceTestSupport.h"

#include "../EditorTestSupport.h"
#include "editor/EditorVisibility.h"
#include "editor/pages/performance/MacroAssignments.h"
#include "processor/ModRouteCodes.h"
#include "ui/ComponentProperties.h"

using kvane::test::PageEditor;
namespace perf = kvane::editor::performance;
namespace props = kvane::ui::props;

namespace
{
// Writes route n, counted 1-64 as in the parameter ids, while the macro counts from 0. The matrix
// and the macro list count routes from 0 as well, so a route written here as 4 is looked up there
// as 3.
void routeMacro (PageEditor& page, int n, int macro, int destination)
{
    const auto stem = "mod" + juce::String (n);
    page.setPlain (stem + "Source", (float) perf::macroSourceNumber (macro));
    page.setPlain (stem + "Destination", (float) destination);
    page.setPlain (stem + "Amount", 50.0f);
    page.setPlain (stem + "Enabled", 1.0f);
}

void selectMacro (PageEditor& page, int macro)
{
    // Item ids start at 1 because a combo box keeps id 0 for "nothing selected". Choosing the id
    // already shown sends no notification, so the forced refresh is what makes the page read
    // routes written since the last selection.
    page.editor->getPerformanceControls().selector.setSelectedId (macro + 1, juce::sendNotificationSync);
    page.editor->refreshMacroAssignments (true);
}

// The matrix row that shows route 0-63 in the current bank, -1 when none.
int rowShowing (ModMatrixList& matrix, int route)
{
    // A bank has eight rows, so route 19 is found only while bank 2 is shown, in row 3 (2 * 8 +
    // 3).
    for (int r = 0; r < 8; ++r)
        if (matrix.getVisibleMatrixRoute (r) == route)
            return r;
    return -1;
}

// Looks the text up by item id, which stays tied to one source wherever the item stands in the
// list. An id that is not in the list gives an empty text, so the comparison fails instead of
// reading a neighbour.
juce::String itemText (const juce::ComboBox& box, int id) { return box.getItemText (box.indexOfItemId (id)); }
} // namespace

// Ids in the source lists are the source number plus one. Macro index 2 has source number 10 and
// so id 11, and index 1 has id 10.
TEST (PageJoins, MacroNamesReachTheQuickModulationAndMatrixSourcesAndFollowRenamesAndUndo)
{
    PageEditor page;
    auto& source = page.editor->getQuickModulation().modulationSourceBox;
    auto& matrix = *page.editor->getModulationControls().matrix;
    routeMacro (page, 1, 2, 5); // route 1 shows Macro 3 in its SOURCE box
    matrix.refreshMatrixList();
    const int row = rowShowing (matrix, 0);
    ASSERT_GE (row, 0);

    // A rename through the processor (as undo or a preset load makes one)
    // shows at the next refresh of the macro controls.
    page.processor.setMacroName (2, "Wobble");
    // Setting the name on the processor does not go through the page, so the lists are brought up
    // to date by this refresh, called here by hand.
    page.editor->refreshMacroLearnControls();
    EXPECT_EQ (itemText (source, 11), "Wobble  [G]");
    EXPECT_EQ (itemText (matrix.getRow (row).source, 11), "Wobble");
    EXPECT_EQ (itemText (matrix.getRow (row).via, 11), "Wobble");
    EXPECT_EQ (matrix.getRow (row).source.getText(), "Wobble") << "the shown macro takes its new name";
    EXPECT_EQ (itemText (source, 10), page.processor.getMacroName (1) + "  [G]") << "the others by their names too";

    // Renamed on the page, then undone.
    auto& p = page.editor->getPerformanceControls();
    selectMacro (page, 2);
    // The history is emptied after the macro is selected, so that the undo below takes back the
    // rename and nothing before it.
    page.forgetHistory();
    // The text is set without a change message and the Return handler is then called directly,
    // which commits the name as the key would.
    p.name.setText ("Growl", false);
    p.name.onReturnKey();
    EXPECT_EQ (itemText (source, 11), "Growl  [G]");
    EXPECT_EQ (matrix.getRow (row).source.getText(), "Growl");
    page.processor.getUndoManager().undo();
    // The undo restores the name in the processor; the lists take it over at this refresh, just as
    // they did for the first rename.
    page.editor->refreshMacroLearnControls();
    EXPECT_EQ (itemText (source, 11), "Wobble  [G]");
    EXPECT_EQ (itemText (matrix.getRow (row).via, 11), "Wobble");
}

// No refresh is called in this test, so the names must already be in the lists when the editor has
// been built. Macro index 4 has id 13.
TEST (PageJoins, MacroNamesAlreadySetWhenTheEditorOpensAreTheSourcesNamesAtOnce)
{
    KorvaneAudioProcessor processor;
    processor.setMacroName (4, "Swell");
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    EXPECT_EQ (itemText (editor->getQuickModulation().modulationSourceBox, 13), "Swell  [G]");
    EXPECT_EQ (itemText (editor->getModulationControls().matrix->getRow (0).via, 13), "Swell");
    // The processor keeps a pointer to its active editor until it is told otherwise, so this must
    // come before the unique_ptr deletes the editor. The editor is declared after the processor
    // and therefore goes first.
    processor.editorBeingDeleted (editor.get());
}

TEST (PageJoins, ChangingARouteDestinationInTheMatrixRefreshesTheMacroAssignments)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    auto& matrix = *page.editor->getModulationControls().matrix;
    // Route 4 is index 3 for the matrix, and the macro list labels it MOD 4.
    routeMacro (page, 4, 0, 5);
    selectMacro (page, 0);
    ASSERT_EQ (p.routeItems.size(), 1u);
    // The old text is copied, because the list is rebuilt by the change below and a reference into
    // it would not outlive that.
    const auto before = p.routeItems[0].text;
    matrix.refreshMatrixList();
    const int row = rowShowing (matrix, 3);
    ASSERT_GE (row, 0);

    // Another synth destination: the list's text follows at once.
    matrix.getRow (row).destination.setSelectedItemIndex (9, juce::sendNotificationSync);
    // The synchronous notification has run the handlers by now, and nothing is refreshed by hand,
    // so a stale list would show here. The route stays the only entry and only its target text
    // differs.
    ASSERT_EQ (p.routeItems.size(), 1u);
    EXPECT_NE (p.routeItems[0].text, before);
    EXPECT_TRUE (p.routeItems[0].text.startsWith ("MOD 4  /  "));
    // No destination: the route leaves the macro's list and the editor.
    matrix.getRow (row).destination.setSelectedItemIndex (0, juce::sendNotificationSync);
    // Item 0 means no destination. With no route left the selection falls to -1 and the remove
    // button is disabled, so it cannot act on an index that is gone.
    EXPECT_TRUE (p.routeItems.empty());
    EXPECT_EQ (p.selectedMacroRoute, -1);
    EXPECT_FALSE (p.removeRoute.isEnabled());
}

TEST (PageJoins, AssignTargetArmsTheMacroAsDragModSourceOnHome)
{
    PageEditor page;
    auto& q = page.editor->getQuickModulation();
    page.editor->showPage (KorvaneAudioProcessorEditor::performancePageIndex);
    selectMacro (page, 2);
    page.editor->getPerformanceControls().assignTarget.onClick();
    // The box holds the item id and selectedSource the source number, one lower: macro index 2
    // gives 11 and 10.
    EXPECT_EQ (q.modulationSourceBox.getSelectedId(), 11);
    EXPECT_EQ (q.selectedSource(), 10);
    EXPECT_TRUE (q.modulationAssignArmed);
    EXPECT_EQ (q.modulationDragButton->getButtonText(), "SELECT TARGET");
    EXPECT_EQ (page.editor->getCurrentPage(), (int) KorvaneAudioProcessorEditor::homePage);

    // The armed click then makes the macro's route, one step.
    page.forgetHistory();
    // Stands in for the click on a target: the armed source goes to synth destination 5, and the
    // route lands in mod1 as a single undo step.
    page.editor->assignModulationRoute (q.selectedSource(), 5, 0);
    EXPECT_EQ (page.plain ("mod1Source"), 10.0f);
    EXPECT_EQ (page.stepNames(), juce::StringArray ({ "Assign modulation route" }));
}

TEST (PageJoins, ShowSelectedInMatrixOpensTheMatrixAtTheRoute)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    auto& matrix = *page.editor->getModulationControls().matrix;
    routeMacro (page, 20, 1, 5); // route index 19: the third bank of eight
    routeMacro (page, 3, 6, 7);
    // The filter's ids are source number plus one, so this shows macro index 6 only. Route 20
    // belongs to macro index 1 and is hidden, which is the obstacle the button has to clear.
    matrix.getSourceFilter().setSelectedId (perf::macroSourceNumber (6) + 1, juce::sendNotificationSync); // hides route 20
    selectMacro (page, 1);
    // Without a selected route the button would only change pages, so this is a precondition of
    // the checks that follow.
    ASSERT_EQ (p.selectedMacroRoute, 19);

    p.showInMatrix.onClick();
    EXPECT_EQ (page.editor->getCurrentPage(), (int) KorvaneAudioProcessorEditor::modulationPageIndex);
    EXPECT_EQ (page.editor->getModulationView(), 2);
    EXPECT_EQ (matrix.getSourceFilter().getSelectedId(), 1) << "a filter hiding the route gives way";
    // Banks count from 0: route index 19 lies in bank 2, which holds 16 to 23, and there in row 3.
    EXPECT_EQ (matrix.getBank(), 2);
    EXPECT_EQ (rowShowing (matrix, 19), 3);

    // Without a route it only navigates.
    page.editor->showPage (KorvaneAudioProcessorEditor::performancePageIndex);
    // Macro index 4 has no routes in this test, so nothing is selected when the button is pressed.
    selectMacro (page, 4);
    // Any setting other than the first will do here. It must still be in place afterwards, which
    // shows that the filters are reset only for the sake of a route.
    matrix.getViewFilter().setSelectedId (2, juce::sendNotificationSync);
    p.showInMatrix.onClick();
    EXPECT_EQ (page.editor->getCurrentPage(), (int) KorvaneAudioProcessorEditor::modulationPageIndex);
    EXPECT_EQ (matrix.getViewFilter().getSelectedId(), 2);
}

TEST (PageJoins, RemoveSelectedRouteIsTheMatrixRemovalAndTheMatrixFollows)
{
    PageEditor page;
    auto& p = page.editor->getPerformanceControls();
    auto& matrix = *page.editor->getModulationControls().matrix;
    auto& tree = page.processor.getParameterTree();
    {
        // Macro 1 onto a wide FX target (encoded in "FxTargetWide") with a range.
        kvane::RouteParameterWriter writer (tree);
        // modRouteParameterId counts routes from 1, so this is route 2. The calls on the processor
        // and the matrix below name the same route as index 1.
        writer.set (kvane::modRouteParameterId (2, "Source"), (float) perf::macroSourceNumber (0));
        writer.set (kvane::modRouteParameterId (2, "FxTarget"), 300.0f);
        writer.set (kvane::modRouteParameterId (2, "Enabled"), 1.0f);
    }
    // The range is held apart from the mod2 parameters written above, so the removal has to clear
    // it and the undo has to bring it back as well.
    page.processor.setMacroRouteRange (1, 0.2f, 0.6f, true);
    matrix.getViewFilter().setSelectedId (2, juce::sendNotificationSync); // ASSIGNED
    // Proves that the matrix lists the route before the removal. Otherwise the empty list checked
    // later would mean nothing.
    ASSERT_EQ (matrix.getVisibleRoutes(), std::vector<int> { 1 });
    selectMacro (page, 0);
    ASSERT_EQ (p.selectedMacroRoute, 1);

    page.forgetHistory();
    p.removeRoute.onClick();
    EXPECT_EQ (page.stepNames(), juce::StringArray ({ "Remove modulation route" }));
    // The decoded target and the raw wide parameter are both checked, because a leftover in
    // FxTargetWide could still count towards the target of a later route in this slot.
    EXPECT_EQ (kvane::decodeModRouteFxTarget (tree, 2), 0);
    EXPECT_EQ (page.plain ("mod2FxTargetWide"), 0.0f);
    EXPECT_EQ (page.plain ("mod2Source"), 0.0f);
    EXPECT_FALSE (page.processor.getMacroRouteRange (1).enabled);
    EXPECT_TRUE (matrix.getVisibleRoutes().empty()) << "the matrix shows the removal at once";
    EXPECT_TRUE (p.routeItems.empty());

    // One undo brings the route back whole.
    page.processor.getUndoManager().undo();
    // The target of 300 and the range must both return with a single undo, so the removal has to
    // record them in the same step.
    EXPECT_EQ (kvane::decodeModRouteFxTarget (tree, 2), 300);
    EXPECT_TRUE (page.processor.getMacroRouteRange (1).enabled);
}

TEST (PageJoins, ModulationPageHandlersWriteOneNamedStepEach)
{
    PageEditor page;
    auto& m = page.editor->getModulationControls();
    // Each case performs one action, then names the undo step it must leave and one parameter with
    // the value it must hold.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        const char* step;
        const char* id;
        float value;
    };
    // The cases share one editor and run in this order. The second sets lfo2WaveExtension to 2 and
    // the third picks a plain wave, so the check after the loop can tell whether the extension was
    // cleared.
    const Case cases[] {
        { "LOOP", [&] { m.loopButtons[2].setToggleState (true, juce::dontSendNotification); m.loopButtons[2].onClick(); },
          "Switch envelope loop", "env3Loop", 1.0f },
        { "WAVE extension", [&] { m.choices[6].setSelectedItemIndex (5, juce::sendNotificationSync); }, "Change LFO wave",
          "lfo2WaveExtension", 2.0f },
        { "WAVE plain", [&] { m.choices[6].setSelectedItemIndex (3, juce::sendNotificationSync); }, "Change LFO wave", "lfo2Wave", 3.0f },
        { "TRIGGER transport", [&] { m.choices[1].setSelectedItemIndex (2, juce::sendNotificationSync); }, "Change LFO trigger",
          "lfo1TransportRetrigger", 1.0f },
    };
    for (const auto& c : cases)
    {
        // Emptied for each case, so that the comparison below demands exactly one step from the
        // action, even where it writes more than one parameter.
        page.forgetHistory();
        c.act();
        EXPECT_EQ (page.plain (c.id), c.value) << c.what;
        EXPECT_EQ (page.stepNames(), juce::StringArray ({ c.step })) << c.what;
    }
    EXPECT_EQ (page.plain ("lfo2WaveExtension"), 0.0f) << "a plain wave clears the extension in the same step";
}

TEST (PageJoins, FxSlotEditorDialsAreQuickModulationTargetsWithRangesOnTheModulatableKinds)
{
    PageEditor page;
    auto& editor = *page.editor;
    auto& tree = page.processor.getParameterTree();
    editor.setVisible (true); // the ranges are drawn only for what shows
    page.setPlain ("fxRackMode", 1.0f); // the 16-slot rack and its slot editor
    editor.showPage (KorvaneAudioProcessorEditor::fxPageIndex);

    struct Case
    {
        // The kind is what slot 0 is changed to and the dial is an index into the slot editor's
        // params. Cases marked ranged must also draw a modulation range.
        int kind, dial;
        bool ranged;
    } const cases[] { { 20, 5, true }, { 12, 1, true }, { 13, 3, true }, { 3, 1, false } };
    for (const auto& c : cases)
    {
        page.processor.changeFxSlotKind (0, c.kind);
        ASSERT_EQ (page.processor.getFxSlotKind (0), c.kind);
        // The slot is selected and its editor rebuilt after the kind has changed, so that the
        // dials stand for the new kind before the targets are discovered.
        editor.selectFxSlot (0);
        editor.rebuildFxSlotEditor();
        auto& dial = editor.getFxPage().params[(size_t) c.dial];
        if (c.ranged)
            ASSERT_TRUE (kvane::editor::isVisibleInHierarchy (dial)) << c.kind;
        // The dial carries its own control number as a property. It must agree with its index,
        // since the target code below is worked out from that index.
        EXPECT_EQ ((int) dial.getProperties()["bankControl"], c.dial);
        editor.discoverModulationTargets();
        auto* overlay = editor.getQuickModulation().overlayFor (dial);
        ASSERT_NE (overlay, nullptr) << c.kind;
        // The expected code is worked out from slot, kind and dial, so the overlay is held to the
        // same encoding that the route parameters use.
        const int code = kvane::fxBankControlTargetCode (0, c.kind, c.dial);
        EXPECT_EQ (overlay->fxTarget, code) << c.kind;

        // Clears the source of all 64 routes, so that the route written for the previous kind
        // cannot give this one a range.
        for (int n = 1; n <= 64; ++n)
            page.setPlain ("mod" + juce::String (n) + "Source", 0.0f);
        {
            kvane::RouteParameterWriter writer (tree);
            writer.set (kvane::modRouteParameterId (1, "Source"), 9.0f); // Macro 2: global
            // The route aims at the very code the overlay offers, which ties the target that can
            // be picked to the range that is drawn.
            writer.set (kvane::modRouteParameterId (1, "FxTarget"), (float) code);
            writer.set (kvane::modRouteParameterId (1, "Amount"), 50.0f);
            writer.set (kvane::modRouteParameterId (1, "Enabled"), 1.0f);
        }
        editor.refreshModulationRangeIndicators();
        // The property must be present for the ranged kinds and absent for kind 3, although that
        // dial has an overlay and a route just like the others.
        EXPECT_EQ (dial.getProperties().contains (props::kvaneModRouteCount), c.ranged) << c.kind;
    }
}

TEST (PageJoins, TheSlowRefreshCarriesRenamesEverywhereAndLeavesHiddenPagesAlone)
{
    PageEditor page;
    if (! kvane::test::showOnTestDisplay (*page.editor))
        GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
    // A menu an earlier test of this process left open would count as a row in use.
    juce::PopupMenu::dismissAllActiveMenus();
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    ASSERT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    auto& editor = *page.editor;
    auto& matrix = *editor.getModulationControls().matrix;
    auto& a = editor.getArpSeqControls();
    editor.showPage (KorvaneAudioProcessorEditor::homePage);
    const auto slowTick = [&editor] {
        // The sleep outlasts the 125 ms between slow passes, so the tick that follows is a slow
        // one. The tick is run by hand, without waiting for a timer.
        juce::Thread::sleep (130);
        editor.runRefreshTick();
    };

    // A rename on HOME reaches the chrome's source list and the hidden matrix.
    page.processor.setMacroName (0, "Air");
    // HOME is the page in front, so this pass has to reach a source list on a page that is not
    // shown.
    slowTick();
    EXPECT_EQ (itemText (editor.getQuickModulation().modulationSourceBox, 9), "Air  [G]");
    EXPECT_EQ (itemText (matrix.getRow (0).source, 9), "Air");

    // Hidden pages: the matrix list is not rebuilt, the pattern banks not read.
    const int rebuilds = matrix.getRebuildCount();
    // Changed without a notification, so the filter itself causes no rebuild and the counter can
    // move only if the slow pass rebuilds the hidden list.
    matrix.getViewFilter().setSelectedId (2, juce::dontSendNotification);
    routeMacro (page, 7, 0, 5);
    // Switched on by hand as a marker. No bank is stored, so reading the banks would switch the
    // button off again; while it stays on, they have not been read.
    a.load.setEnabled (true);
    slowTick();
    EXPECT_EQ (matrix.getRebuildCount(), rebuilds);
    EXPECT_TRUE (a.load.isEnabled()) << "ARP / SEQ is hidden";

    // Shown, they follow at the next slow pass.
    editor.showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
    editor.setModulationView (2);
    slowTick();
    // The rebuilt list now applies the filter set earlier and shows the one assigned route, number
    // 7, as index 6.
    EXPECT_EQ (matrix.getVisibleRoutes(), std::vector<int> { 6 });
    editor.showPage (KorvaneAudioProcessorEditor::arpSeqPageIndex);
    slowTick();
    EXPECT_FALSE (a.load.isEnabled()) << "no bank is stored";
    // Takes the window off the desktop while the editor still exists. The PageEditor is destroyed
    // at the end of the scope.
    editor.removeFromDesktop();
}

namespace
{
void collectById (juce::Component& root, const juce::String& id, std::vector<juce::Component*>& found)
{
    // The current page is reached twice, through the editor's own tree and through its tab, so a
    // component already collected is skipped. Without that, a control that exists once would be
    // counted twice.
    if (root.getComponentID() == id && std::find (found.begin(), found.end(), &root) == found.end())
        found.push_back (&root);
    for (auto* child : root.getChildren())
        collectById (*child, id, found);
}

// Every page holds it, shown or not (the tabs keep only the current page in the tree).
std::vector<juce::Component*> findEverywhere (KorvaneAudioProcessorEditor& editor, const juce::String& id)
{
    std::vector<juce::Component*> found;
    collectById (editor, id, found);
    // Goes through the tabs by index to reach the pages that are not in the editor's tree at the
    // moment.
    for (int i = 0; i < editor.getPageTabs().getNumTabs(); ++i)
        if (auto* tab = editor.getPageTabs().getTabContentComponent (i))
            collectById (*tab, id, found);
    return found;
}
} // namespace

TEST (PageJoins, ModulationVisualsSitInTheirViewsAtTheirPlacesAndTheAmpEnvelopeLoopIsOnSynthOnce)
{
    PageEditor page;
    auto& editor = *page.editor;
    auto& m = editor.getModulationControls();
    editor.setVisible (true);
    editor.showPage (KorvaneAudioProcessorEditor::modulationPageIndex);
    auto* modulationPage = m.views[0].getParentComponent();
    ASSERT_NE (modulationPage, nullptr);
    // The bounds below are in the coordinates of a page of this size, so another size would make
    // them meaningless.
    ASSERT_EQ (modulationPage->getLocalBounds(), juce::Rectangle<int> (0, 0, 1600, 915));

    struct Case
    {
        size_t view;
        juce::String id;
        juce::Rectangle<int> bounds;
    };
    std::vector<Case> cases;
    // Four visuals in two columns and two rows: k % 2 picks the column and k / 2 the row. For k =
    // 3 that is x = 34 + 790 = 824 and y = 154 + 370 = 524.
    for (int k = 0; k < 4; ++k)
        cases.push_back ({ 0, "detail.visual.7." + juce::String (k), { 34 + 790 * (k % 2), 154 + 370 * (k / 2), 310, 182 } });
    // Three visuals side by side, 525 apart, with ids that count from 1. The last, k = 2, is
    // detail.visual.9.3 at x = 44 + 1050 = 1094.
    for (int k = 0; k < 3; ++k)
        cases.push_back ({ 1, "detail.visual.9." + juce::String (k + 1), { 44 + 525 * k, 156, 462, 220 } });

    for (int view = 0; view < 2; ++view)
    {
        // The visuals of both views are checked in either view, so each must be visible in its own
        // and hidden in the other.
        editor.setModulationView (view);
        for (const auto& c : cases)
        {
            auto& container = m.views[c.view];
            EXPECT_EQ (container.getBounds(), modulationPage->getLocalBounds()) << c.id;
            auto* visual = container.findChildWithID (c.id);
            ASSERT_NE (visual, nullptr) << c.id;
            EXPECT_EQ (visual->getBounds(), c.bounds) << c.id;
            EXPECT_TRUE (container.getLocalBounds().contains (visual->getBounds())) << c.id;
            EXPECT_EQ (kvane::editor::isVisibleInHierarchy (*visual), (int) c.view == view) << c.id << " in view " << view;
            // Above the page's background (it lies below the containers) and below the view's controls.
            EXPECT_LT (container.getIndexOfChildComponent (visual), container.getIndexOfChildComponent (&m.dials[c.view == 0 ? 0u : 20u]))
                << c.id;
        }
    }

    // The amplifier envelope's LOOP and activity strip exist once, on SYNTH.
    auto* synthPage = editor.getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::synthPageIndex);
    for (const auto& [id, bounds] : { std::pair { juce::String ("detail.ampEnvLoop"), juce::Rectangle<int> (868, 537, 68, 22) },
                                      std::pair { juce::String ("detail.envProgress.1"), juce::Rectangle<int> (36, 748, 898, 13) } })
    {
        const auto found = findEverywhere (editor, id);
        // The search covers all the tabs, so a second copy left on another page would be found
        // even though that page is not shown.
        ASSERT_EQ (found.size(), 1u) << id;
        EXPECT_EQ (found[0]->getParentComponent(), synthPage) << id;
        EXPECT_EQ (found[0]->getBounds(), bounds) << id;
    }
    // The loops of envelopes 2 to 4 belong to the second modulation view; only the first
    // envelope's sits on SYNTH.
    for (int n = 2; n <= 4; ++n)
    {
        const auto found = findEverywhere (editor, "detail.env" + juce::String (n) + "Loop");
        ASSERT_EQ (found.size(), 1u) << n;
        EXPECT_EQ (found[0]->getParentComponent(), &m.views[1]) << n;
    }
}
