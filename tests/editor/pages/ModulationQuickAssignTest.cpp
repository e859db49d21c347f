/*
 * Checks how a modulation source dropped or clicked onto a knob becomes a route, and how the knob
 * then shows the range that route gives it. The plain tests work on values or on a processor of
 * their own: drag text, target lookup, range sums, refusals and retargeting after a switch. The
 * QuickAssign tests drive a live editor holding one or two extra knobs. Editor, matrix and
 * assignment code meet in the processor's parameter tree, so results are checked there and then in
 * what the controls show. Target discovery has to run before a newly added knob is asked for its
 * overlay.
 */
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/pages/modulation/ModRouteEdits.h"
#include "editor/quickmod/ModulationRange.h"
#include "editor/quickmod/QuickModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ModRouteCodes.h"
#include "ui/ComponentProperties.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include "SynthPageFixture.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using kvane::modRouteParameterId;
namespace props = kvane::ui::props;

// Takes a zero-based route and adds 1 for the parameter ID, so route 0 reads the parameters of MOD
// 1. The value is the plain one, not the normalised 0..1 one. The pointer is used unchecked, so
// the suffix has to name an existing parameter.
float raw (juce::AudioProcessorValueTreeState& tree, int route, const char* suffix)
{
    return tree.getRawParameterValue (modRouteParameterId (route + 1, suffix))->load();
}

juce::StringArray stepNames (juce::UndoManager& history) { return kvane::test::undoStepNames (history); }

// An editor with one knob bound to a parameter as any page binds it.
struct QuickAssign : ::testing::Test
{
    // Declared first so that it is destroyed last: the tree reference, the editor and the binding
    // all depend on it.
    KorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();
    std::unique_ptr<KorvaneAudioProcessorEditor> editor { dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()) };
    kvane::ui::ParameterSlider knob;
    std::unique_ptr<kvane::ui::ParameterBinding> binding;

    // The knob gets its parent, bounds and parameter binding before discovery runs, so that
    // overlayFor can find a target for it afterwards.
    QuickAssign()
    {
        editor->setVisible (true);
        editor->showPage (KorvaneAudioProcessorEditor::synthPageIndex);
        auto* page = editor->getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::synthPageIndex);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        page->addAndMakeVisible (knob);
        knob.setBounds (400, 300, 90, 110);
        binding = kvane::ui::attachParameterSlider (tree, "coarseSemitones", knob);
        editor->discoverModulationTargets();
        // copyState flushes pending parameter values into the state tree. Doing that before
        // clearing the history keeps set-up writes out of the steps that the tests count.
        tree.copyState();
        processor.getUndoManager().clearUndoHistory();
    }
    // The order matters: the binding lets go of the knob while both exist, the knob leaves the
    // page before the editor tears its children down, and the processor forgets the editor before
    // it is deleted, which JUCE asserts in the editor's destructor.
    ~QuickAssign() override
    {
        binding.reset();
        if (auto* parent = knob.getParentComponent())
            parent->removeChildComponent (&knob);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    KorvaneModulationTargetOverlay* overlay() { return editor->getQuickModulation().overlayFor (knob); }
    // Item IDs are the source number plus 1, because a JUCE ComboBox keeps ID 0 for "nothing
    // selected". The synchronous notification means the selection has been handled when this
    // returns.
    void selectSource (int source) { editor->getQuickModulation().modulationSourceBox.setSelectedId (source + 1, juce::sendNotificationSync); }
    // A missing property also reads as 0.0 here, so a test for "no range shown" has to ask the
    // properties whether they contain the key.
    double rangeMin() { return knob.getProperties()[props::kvaneModRangeMin]; }
    double rangeMax() { return knob.getProperties()[props::kvaneModRangeMax]; }
};
} // namespace

// First half: a drag description counts only with the right prefix followed by digits alone,
// giving 1 to 33. Leading zeros are accepted, so "0033" is 33, while "0034", a sign or a trailing
// letter gives -1. Second half: a parameter ID maps to a target code and a display name.
TEST (QuickModulation, DragDescriptionsAndKnobTargets)
{
    struct Case
    {
        const char* text;
        int source;
    } const cases[] { { "kvane-mod-source:1", 1 }, { "kvane-mod-source:33", 33 }, { "kvane-mod-source:34", -1 },
                      { "kvane-mod-source:0", -1 }, { "kvane-mod-source:", -1 }, { "kvane-mod-source:-2", -1 },
                      { "kvane-mod-source:1x", -1 }, { "kvane-fx-slot:3", -1 }, { "", -1 },
                      { "kvane-mod-source:0033", 33 }, { "kvane-mod-source:000", -1 }, { "kvane-mod-source:0034", -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (parseModSourceDragDescription (juce::var (c.text)), c.source) << c.text;

    struct Target
    {
        const char* id;
        // In each row one of the two codes is set and the other is 0: synth controls use
        // destination, FX slot controls use fxTarget.
        int destination, fxTarget;
        const char* name;
    } const targets[] { { "coarseSemitones", 5, 0, "OSC A PITCH" }, { "osc3Pan", 21, 0, "OSC C PAN" },
                        { "osc4WarpAmount", 26, 0, "OSC D WARP" }, { "filter2Resonance", 12, 0, "FILTER 2 RES" },
                        { "filterKeyTracking", 40, 0, "FILTER 1 KEY TRACK" }, { "vectorAmount", 29, 0, "VECTOR MORPH" },
                        { "fxSlot9Mix", 0, 123, "FX Slot 9 Mix" }, { "fxSlot2InputDb", 0, 4, "FX Slot 2 Input" } };
    for (const auto& t : targets)
    {
        const auto target = kvane::editor::quickModulationTargetFor (t.id);
        // ASSERT rather than EXPECT, because the lines below dereference the optional, which is
        // undefined when it is empty.
        ASSERT_TRUE (target.has_value()) << t.id;
        EXPECT_EQ (target->destination, t.destination) << t.id;
        EXPECT_EQ (target->fxTarget, t.fxTarget) << t.id;
        EXPECT_EQ (target->name, t.name) << t.id;
    }
    // A parameter that is no modulation target gives an empty optional rather than a target with
    // zero codes.
    EXPECT_FALSE (kvane::editor::quickModulationTargetFor ("lfo1RateHz").has_value());
}

// Sums routes into one lower and upper offset for a knob. A unipolar source moves one way from the
// knob and a bipolar one both ways: +30 % unipolar gives 0..0.3, 20 % bipolar gives -0.2..0.2, and
// together they give -0.2..0.5 with a count of 2.
TEST (QuickModulation, RangePerTargetClass)
{
    using kvane::editor::RangeRoute;
    using kvane::editor::RangeTarget;
    // Fields not set here keep the defaults of RangeRoute; the cases that need another polarity, a
    // macro range or an unreachable route change the returned copy.
    const auto route = [] (int source, int destination, int fxTarget, float amount) {
        RangeRoute r;
        r.source = source;
        r.destination = destination;
        r.fxTarget = fxTarget;
        r.amount = amount;
        return r;
    };
    // The amount is 0 on purpose: with the macro range enabled, the result has to come from
    // macroMax. 0.25 at the cutoff's half travel gives the expected 0.125.
    RangeRoute macro = route (10, 3, 0, 0);
    macro.macroRangeEnabled = true;
    macro.macroMax = 0.25f;
    RangeRoute polyToFx = route (1, 0, 2, 100);
    // An unreachable route adds nothing to the sum and is left out of the count as well, even at
    // an amount of 100.
    polyToFx.reachable = false;
    RangeTarget slotOutput;
    slotOutput.fxTarget = 2;
    // The span turns a fixed dB depth into knob travel: 12 dB on a 36 dB control is a third of the
    // way, hence 1.0 / 3.0 below.
    slotOutput.controlSpan = 36.0;
    RangeTarget ferrixTone;
    ferrixTone.fxTarget = 58; // slot 1, Ferrix parameter 1
    ferrixTone.bankControl = 1;
    RangeTarget extendedHz;
    extendedHz.fxTarget = 241;
    extendedHz.bankControl = 0;
    extendedHz.hertz = true;
    // Copied after the other fields are set, so the two targets differ in hertz alone. The same 25
    // % route then gives one octave each way on the first and 0.25 of the travel on the second.
    RangeTarget extendedPlain = extendedHz;
    extendedPlain.hertz = false;

    struct Case
    {
        const char* what;
        std::vector<RangeRoute> routes;
        RangeTarget target;
        // The unit depends on the target: octaves for the frequency dials, a fraction of the
        // knob's travel for the others.
        double lower, upper;
        int count;
    } const cases[] {
        { "All OSC Pitch on a pitch knob, half travel", { route (1, 31, 0, 50) }, RangeTarget { 5 }, -0.25, 0.25, 1 },
        { "not a group member", { route (1, 31, 0, 50) }, RangeTarget { 7 }, 0.0, 0.0, 0 },
        { "unipolar ENV 2 downwards on resonance", { route (3, 4, 0, -40) }, RangeTarget { 4 }, -0.4, 0.0, 1 },
        { "bipolar forced on a unipolar source", { [&] { auto r = route (3, 4, 0, 40); r.polarity = 1; return r; }() }, RangeTarget { 4 }, -0.4, 0.4, 1 },
        { "macro range on a cutoff", { macro }, RangeTarget { 3 }, 0.0, 0.125, 1 },
        { "two routes add up", { route (6, 9, 0, 30), route (1, 9, 0, 20) }, RangeTarget { 9 }, -0.2, 0.5, 2 },
        { "slot output: 12 dB of a 36 dB knob", { route (6, 0, 2, 100) }, slotOutput, 0.0, 1.0 / 3.0, 1 },
        { "a poly route never reaches FX", { polyToFx }, slotOutput, 0.0, 0.0, 0 },
        { "character kind frequency: octaves", { route (25, 0, 58, 50) }, ferrixTone, -2.0, 2.0, 1 },
        { "extended kind Hz dial: octaves", { route (25, 0, 241, 25) }, extendedHz, -1.0, 1.0, 1 },
        { "extended kind other dial", { route (25, 0, 241, 25) }, extendedPlain, -0.25, 0.25, 1 },
    };
    for (const auto& c : cases)
    {
        const auto sum = kvane::editor::sumModulationRange (c.routes, c.target);
        EXPECT_NEAR (sum.lower, c.lower, 1e-6) << c.what;
        EXPECT_NEAR (sum.upper, c.upper, 1e-6) << c.what;
        EXPECT_EQ (sum.count, c.count) << c.what;
    }

    // Octaves around the value, held to the knob; a linear range around the position.
    const auto proportion = [] (double v) { return (v - 20.0) / (20000.0 - 20.0); };
    // One octave each way from 1000 Hz is 500 Hz and 2000 Hz. Each is turned into a position by
    // the knob's own mapping, so the two arms differ in length on this linear scale.
    const auto exponential = kvane::editor::modulationRangePositions ({ -1.0, 1.0, 1 }, extendedHz, 1000.0, 20.0, 20000.0, proportion (1000.0), proportion);
    EXPECT_NEAR (exponential.minimum, proportion (500.0), 1e-9);
    EXPECT_NEAR (exponential.maximum, proportion (2000.0), 1e-9);
    // Uses the given position 0.9, not the value 0.0: 0.9 - 0.25 is 0.65, while 0.9 + 0.25 would
    // be 1.15 and is held at 1.0.
    const auto linear = kvane::editor::modulationRangePositions ({ -0.25, 0.25, 1 }, RangeTarget { 5 }, 0.0, -24.0, 24.0, 0.9, proportion);
    EXPECT_NEAR (linear.minimum, 0.65, 1e-9);
    EXPECT_EQ (linear.maximum, 1.0);
}

TEST_F (QuickAssign, DroppingASourceOnAKnobMakesOneRouteOneStepAndARangeThatUndoRemoves)
{
    auto* target = overlay();
    ASSERT_NE (target, nullptr);
    EXPECT_EQ (target->destination, 5);
    // Compares the ID up to its last dot, so the part after that dot is left open.
    EXPECT_EQ (target->getComponentID().upToLastOccurrenceOf (".", false, false), juce::String ("mod.target.5"));

    auto& dragButton = *editor->getQuickModulation().modulationDragButton;
    selectSource (6); // Mod Wheel
    // The calls a drag container would make, in its order: start shows the overlays, the drop
    // assigns, and the end hides them again.
    editor->dragOperationStarted ({ "kvane-mod-source:6", &dragButton, {} });
    EXPECT_TRUE (target->isVisible());
    target->itemDropped ({ "kvane-mod-source:6", &dragButton, {} });
    editor->dragOperationEnded ({ "kvane-mod-source:6", &dragButton, {} });
    EXPECT_FALSE (target->isVisible());

    EXPECT_EQ (raw (tree, 0, "Source"), 6.0f);
    EXPECT_EQ (raw (tree, 0, "Destination"), 5.0f);
    EXPECT_EQ (raw (tree, 0, "Amount"), 25.0f);
    EXPECT_EQ (raw (tree, 0, "Enabled"), 1.0f);
    // Assigning sets several parameters, yet the history holds a single step, so one undo takes
    // the whole route back.
    EXPECT_EQ (stepNames (processor.getUndoManager()), juce::StringArray { "Assign modulation route" });

    // The knob shows the range at once: unipolar Mod Wheel, 25 % at half travel.
    EXPECT_EQ ((int) knob.getProperties()[props::kvaneModRouteCount], 1);
    const double position = knob.valueToProportionOfLength (knob.getValue());
    // A unipolar source with a positive amount starts its range at the knob's own position.
    EXPECT_NEAR (rangeMin(), position, 1e-6);
    EXPECT_NEAR (rangeMax(), position + 0.125, 1e-6);

    // The matrix shows the same route.
    auto& matrix = *editor->getModulationControls().matrix;
    EXPECT_EQ (editor->getModulationView(), 2);
    EXPECT_EQ (matrix.getVisibleMatrixRoute (0), 0);
    EXPECT_EQ (matrix.getRow (0).destination.getSelectedItemIndex(), 5);
    EXPECT_EQ (matrix.getRow (0).status.getText(), "Global");
    EXPECT_TRUE (matrix.getStatusLabel().getText().startsWith ("MOD 1: Mod Wheel -> OSC1 Pitch  +25.0%"));

    // No message loop runs in this test, so the knob's range and the matrix are refreshed by hand
    // after the undo.
    processor.getUndoManager().undo();
    editor->refreshModulationRangeIndicators();
    matrix.periodicRefresh();
    EXPECT_EQ (raw (tree, 0, "Source"), 0.0f);
    // Asks for the key itself, since a range minimum of 0.0 would look the same as a removed one.
    EXPECT_FALSE (knob.getProperties().contains (props::kvaneModRangeMin));
    EXPECT_EQ (matrix.getRow (0).status.getText(), "Choose Source and Destination");
}

TEST_F (QuickAssign, AnArmedClickAssignsAndDisarmsAndASecondAssignmentReusesTheRoute)
{
    auto* target = overlay();
    ASSERT_NE (target, nullptr);
    auto& quick = editor->getQuickModulation();
    selectSource (1); // LFO 1
    // Calls the click handler directly. The first call arms the button; the two calls at the end
    // of the test show that another one while armed cancels.
    quick.modulationDragButton->onClick();
    EXPECT_TRUE (quick.modulationAssignArmed);
    EXPECT_EQ (quick.modulationDragButton->getButtonText(), "SELECT TARGET");
    EXPECT_TRUE (target->isVisible());
    EXPECT_TRUE (target->armed);

    const auto now = juce::Time::getCurrentTime();
    // A plain click: one click, not dragged, with press and release at the same place and time.
    // Releasing on an armed overlay assigns the selected source.
    target->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                       target, target, now, {}, now, 1, false));
    EXPECT_FALSE (quick.modulationAssignArmed);
    EXPECT_FALSE (target->isVisible());
    EXPECT_EQ (raw (tree, 0, "Source"), 1.0f);
    // Bipolar LFO at 25 %, half travel: 0.125 each way.
    EXPECT_NEAR (rangeMax() - rangeMin(), 0.25, 1e-6);

    // The amount set in between stays; no second route is taken.
    kvane::test::setPlainValue (tree, modRouteParameterId (1, "Amount"), -60.0f);
    // Source 1 to destination 5 already exists as route 0, so that route is reused and its -60 is
    // not reset to the starting 25. Source 0 on route 1 shows that it is still unused.
    editor->assignModulationRoute (1, 5, 0);
    EXPECT_EQ (raw (tree, 0, "Amount"), -60.0f);
    EXPECT_EQ (raw (tree, 1, "Source"), 0.0f);

    // Arming and cancelling writes nothing.
    quick.modulationDragButton->onClick();
    quick.modulationDragButton->onClick();
    EXPECT_FALSE (quick.modulationAssignArmed);
    EXPECT_EQ (quick.modulationDragButton->getButtonText(), "DRAG MOD");
}

TEST (QuickModulation, RefusalsWriteNothingAndMacrosGetTheirRange)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    // Takes LFO 1 out of global scope, which is what makes the FX assignment below refusable.
    kvane::test::setPlainValue (tree, "lfo1Scope", 1);

    // The arguments after the processor are source, destination and FX target. A refusal returns
    // route -1 with a message and leaves the route parameters as they were.
    auto result = kvane::editor::assignModulationRoute (processor, 1, 0, 3);
    EXPECT_EQ (result.route, -1);
    EXPECT_EQ (result.message.kind, 1);
    EXPECT_EQ (result.message.text, "ROUTE BLOCKED: FX needs a Global source. Set LFO/MSEG Scope to Global in MOD or select a Macro.");
    EXPECT_EQ (raw (tree, 0, "FxTarget"), 0.0f);

    result = kvane::editor::assignModulationRoute (processor, 10, 5, 0);
    EXPECT_EQ (result.route, 0);
    EXPECT_EQ (result.message.text, "MOD 1: Macro 3 -> OSC1 Pitch  0.0%..25.0%");
    EXPECT_EQ (raw (tree, 0, "Amount"), 25.0f);
    // For a macro the 25 % amount is written a second time as an enabled range with maximum 0.25,
    // which the message shows as 0.0%..25.0%.
    const auto range = processor.getMacroRouteRange (0);
    EXPECT_TRUE (range.enabled);
    EXPECT_FLOAT_EQ (range.maximum, 0.25f);

    // A renamed macro is named as the user named it.
    processor.setMacroName (3, "Air");
    EXPECT_EQ (kvane::editor::assignModulationRoute (processor, 11, 5, 0).message.text, "MOD 2: Air -> OSC1 Pitch  0.0%..25.0%");

    // Ignored: no source or no target.
    EXPECT_TRUE (kvane::editor::assignModulationRoute (processor, 0, 5, 0).message.text.isEmpty());
    EXPECT_TRUE (kvane::editor::assignModulationRoute (processor, 6, 0, 0).message.text.isEmpty());

    // Overwrites the two routes made above as well, so all 64 carry source 6 to destination 3 and
    // none is free.
    for (int i = 0; i < 64; ++i)
    {
        kvane::RouteParameterWriter writer (tree);
        writer.set (modRouteParameterId (i + 1, "Source"), 6.0f);
        writer.set (modRouteParameterId (i + 1, "Destination"), 3.0f);
    }
    // No route joins source 2 to destination 9, so a free one would be needed. The assignment
    // after it matches all 64 and gets the first, route 0.
    result = kvane::editor::assignModulationRoute (processor, 2, 9, 0);
    EXPECT_EQ (result.route, -1);
    EXPECT_EQ (result.message.text, "MATRIX FULL: remove or reuse a route before assigning.");
    // A route joining the same source and target is still found when full.
    EXPECT_EQ (kvane::editor::assignModulationRoute (processor, 6, 3, 0).route, 0);
}

// Changes the kind in slot 0 under a dial that stays the same, and checks that both its target
// code and its range follow the kind.
TEST_F (QuickAssign, FxSlotEditorDialsShowRangesForCharacterAndExtendedKindsOnly)
{
    // A slot editor dial: the FX page gives it its index as "bankControl".
    auto* fxPage = editor->getPageTabs().getTabContentComponent (KorvaneAudioProcessorEditor::fxPageIndex);
    kvane::ui::ParameterSlider dial;
    dial.getProperties().set ("bankControl", 2);
    fxPage->addAndMakeVisible (dial);
    dial.setBounds (100, 100, 90, 110);
    auto dialBinding = kvane::ui::attachParameterSlider (tree, "fxSlot1Mix", dial);
    editor->showPage (KorvaneAudioProcessorEditor::fxPageIndex);

    struct Case
    {
        int kind;
        bool shown;
    } const cases[] { { 20, true }, { 12, true }, { 3, false } };
    for (const auto& c : cases)
    {
        // The kind is set before discovery, because the code expected of the overlay is worked out
        // from slot, kind and dial index.
        processor.changeFxSlotKind (0, c.kind);
        ASSERT_EQ (processor.getFxSlotKind (0), c.kind);
        editor->discoverModulationTargets();
        auto* target = editor->getQuickModulation().overlayFor (dial);
        ASSERT_NE (target, nullptr);
        const int code = kvane::fxBankControlTargetCode (0, c.kind, 2);
        EXPECT_EQ (target->fxTarget, code) << c.kind;
        // A code of 0 means there is nothing to route to, so no route is written. The test does
        // not clear route 1 between kinds.
        if (code != 0)
        {
            kvane::RouteParameterWriter writer (tree);
            writer.set (modRouteParameterId (1, "Source"), 6.0f);
            writer.set (modRouteParameterId (1, "FxTarget"), (float) code);
            writer.set (modRouteParameterId (1, "Amount"), 50.0f);
        }
        // Removes the count left by the previous kind, so the check sees what this refresh writes.
        dial.getProperties().remove (props::kvaneModRouteCount);
        editor->refreshModulationRangeIndicators();
        EXPECT_EQ (dial.getProperties().contains (props::kvaneModRouteCount), c.shown) << c.kind;
    }
    // The binding goes before the dial it is attached to; the dial is a local, while the page
    // belongs to the fixture's editor and lives on.
    dialBinding.reset();
    fxPage->removeChildComponent (&dial);
}

TEST (QuickModulation, SwitchingThePairTheFilterOrTheFxSlotRetargetsWithoutWaitingForARefresh)
{
    KorvaneAudioProcessor processor;
    auto& tree = processor.getParameterTree();
    kvane::test::setPlainValue (tree, "fxRackMode", 1.0f);
    processor.addFxEffect (20);
    const int space = processor.addFxEffect (14);
    const int fxCode = kvane::fxBankControlTargetCode (space, 14, 0);
    // Below, an FX code of 0 would make the third route write Destination instead of FxTarget, so
    // the test stops here if there is none.
    ASSERT_NE (fxCode, 0);

    // One route from the global Mod Wheel to each control a switch brings in.
    const std::pair<int, int> routes[] { { 19, 0 }, { 11, 0 }, { 0, fxCode } }; // OSC C PITCH, FILTER 2 CUTOFF, Space P1
    for (int r = 0; r < 3; ++r)
    {
        kvane::RouteParameterWriter writer (tree);
        writer.set (modRouteParameterId (r + 1, "Source"), 6.0f);
        // The pair holds a destination and an FX code with one of them 0; the non-zero one decides
        // which parameter is written.
        writer.set (modRouteParameterId (r + 1, routes[r].second != 0 ? "FxTarget" : "Destination"),
                    (float) (routes[r].second != 0 ? routes[r].second : routes[r].first));
        writer.set (modRouteParameterId (r + 1, "Amount"), 50.0f);
        writer.set (modRouteParameterId (r + 1, "Enabled"), 1.0f);
    }

    std::unique_ptr<KorvaneAudioProcessorEditor> editor { dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()) };
    editor->setVisible (true);
    auto& q = editor->getQuickModulation();
    q.modulationSourceBox.setSelectedId (7, juce::sendNotificationSync); // Mod Wheel
    // The notification is synchronous, so the switch has been handled by the time choose returns
    // and the overlay can be checked at once.
    const auto choose = [&] (const char* id, int item) {
        kvane::test::findControl<juce::ComboBox> (editor->getContent(), id).setSelectedId (item, juce::sendNotificationSync);
    };

    struct Case
    {
        const char* what;
        int page;
        // before puts the page in its starting state; change makes the switch under test.
        std::function<void()> before, change;
        // One slider serves both controls, so the same reference is checked before and after the
        // switch.
        juce::Slider& dial;
        int destination, fxTarget;
        juce::String name;
    } const cases[] {
        { "pair C / D", KorvaneAudioProcessorEditor::synthPageIndex, [] {}, [&] { choose ("detail.synth.oscillatorPair", 2); },
          editor->getSynthDial (8), 19, 0, "OSC C PITCH" },
        { "filter 2", KorvaneAudioProcessorEditor::synthPageIndex, [] {}, [&] { choose ("detail.synth.filter", 2); },
          editor->getSynthDial (SynthPageControls::cutoffDial), 11, 0, "FILTER 2 CUTOFF" },
        { "FX slot", KorvaneAudioProcessorEditor::fxPageIndex, [&] { editor->selectFxSlot (0); }, [&] { editor->selectFxSlot (space); },
          editor->getFxPage().params[0], 0, fxCode, kvane::getFxModDestinationName (fxCode) },
    };
    for (const auto& c : cases)
    {
        editor->showPage (c.page);
        c.before();
        // Everything current before the switch, as after a refresh; armed,
        // so the highlights show.
        editor->discoverModulationTargets();
        editor->refreshModulationRangeIndicators();
        editor->updateModulationArmButton (true);
        // The three routes go to controls that are not shown yet, so no count may be present.
        // Otherwise a count of 1 after the switch could be a leftover.
        ASSERT_FALSE (c.dial.getProperties().contains (props::kvaneModRouteCount)) << c.what;

        c.change(); // and no refresh tick after it
        auto* overlay = q.overlayFor (c.dial);
        ASSERT_NE (overlay, nullptr) << c.what;
        EXPECT_EQ (overlay->destination, c.destination) << c.what;
        EXPECT_EQ (overlay->fxTarget, c.fxTarget) << c.what;
        EXPECT_EQ (overlay->targetName, c.name) << c.what;
        EXPECT_EQ ((int) c.dial.getProperties()[props::kvaneModRouteCount], 1) << c.what << ": the new control's range";
        EXPECT_TRUE (overlay->isVisible()) << c.what;
        EXPECT_TRUE (overlay->getTooltip().contains (" > " + c.name + ". ")) << c.what << ": " << overlay->getTooltip();
        // Disarms again so that the next case starts without highlights.
        editor->updateModulationArmButton (false);
    }
    // The editor is destroyed at the end of the scope, before the processor, which has to drop its
    // pointer to it first.
    processor.editorBeingDeleted (editor.get());
}
