// The PERFORMANCE page ("MACROS / MIDI"): eight macros to play, and in its
// edit mode their names, colours, MIDI learn and matrix routes; the MIDI input
// settings in both modes. The refresh and the route editing are in
// PerformanceRefresh.cpp and PerformanceRoutes.cpp.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/PageBuilding.h"
#include "editor/UndoSteps.h"
#include "editor/pages/modulation/ModRouteEdits.h"
#include "editor/pages/performance/MacroAssignments.h"
#include "editor/pages/performance/PerformanceLayout.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/ShapedText.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int performanceBackground = 5;

// A colour's position in this table is the value that gets stored. The COLOUR box gives entry c
// the id c + 1, and its handler passes id - 1 to setMacroColour: Orange sits at index 2, has id 3
// and is stored as 2. Reordering the names would therefore relabel colours that are already
// stored.
const char* const colourNames[] { kvane::ui::translatable ("Cyan"),   kvane::ui::translatable ("Magenta"),
                                  kvane::ui::translatable ("Orange"), kvane::ui::translatable ("Blue {colour}"),
                                  kvane::ui::translatable ("Green"),  kvane::ui::translatable ("Yellow"),
                                  kvane::ui::translatable ("Violet {colour}"), kvane::ui::translatable ("White {colour}") };
// The items of the MIDI MODE box. The list is built from this table with an explicit count of 4,
// so a fifth name needs that count raised as well.
const char* const midiModeNames[] { kvane::ui::translatable ("Omni"), kvane::ui::translatable ("Channel"),
                                    kvane::ui::translatable ("MPE Lower"), kvane::ui::translatable ("MPE Upper") };

// Item texts "1" to count. The text runs one ahead of the item's index: in numberItems (16),
// channel 16 is at index 15.
juce::StringArray numberItems (int count)
{
    juce::StringArray items;
    for (int i = 1; i <= count; ++i)
        items.add (juce::String (i));
    return items;
}

// Sets the text, font and place of a caption but not its colour, which applyPerformanceColours
// gives to all of these captions at once and puts back after a theme change.
void setupMacroCaption (juce::Component& page, juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification); // catalogue: the captions below, written as literals there
    caption.setJustificationType (juce::Justification::centredLeft);
    caption.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::bold));
    page.addAndMakeVisible (caption);
}

// Shared by MIN, MAX and CURVE, which take the same signed percentage. Neither range slider limits
// the other, so Min can be set above Max. Setup calls this before it installs the onValueChange
// handlers, so nothing set here is written to a route.
void setupRangeSlider (juce::Component& page, juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 66, 22);
    slider.setRange (-100.0, 100.0, 0.01);
    slider.setTextValueSuffix (" %");
    // With the wheel off, scrolling while the pointer is over a slider cannot change the route.
    slider.setScrollWheelEnabled (false);
    page.addAndMakeVisible (slider);
}

// Writes all four style flags and not just the quiet one, so a flag the button already carried
// cannot compete with it.
void setQuiet (juce::Button& button)
{
    button.getProperties().set (kvane::ui::props::quiet, true);
    button.getProperties().set (kvane::ui::props::primaryAction, false);
    button.getProperties().set (kvane::ui::props::destructiveAction, false);
    button.getProperties().set (kvane::ui::props::chromeControl, false);
}
} // namespace

// Builds the page in one pass: controls and their fixed items first, then the handlers, then the
// MIDI section, and last the colours and refreshes that fill in the current state. Positions come
// later, from layoutPerformancePage. It must run once: a second run would add the selector's and
// the colour box's items again.
void KorvaneAudioProcessorEditor::setupPerformancePage()
{
    using namespace kvane::editor::performance;
    auto& tree = korvaneProcessor.getParameterTree();
    auto& p = performance;
    // Created before the LEARN buttons get their handlers, so it exists by the time one can be
    // clicked.
    p.learnStep = std::make_unique<LearnUndoStep> (tree, korvaneProcessor.getUndoManager());

    p.configure.setComponentID ("macro.configure");
    p.configure.setClickingTogglesState (true);
    p.configure.setTooltip ("Switch between playing macros and editing names, colours, assignments and MIDI Learn.");
    // The button flips its toggle state before it calls this, so the state read here is already
    // the new mode: off means that edit mode has just been left.
    p.configure.onClick = [this] {
        auto& controls = performance;
        if (! controls.configure.getToggleState())
        {
            // Leaving edit mode drops what was typed but not applied.
            controls.name.setText (korvaneProcessor.getMacroName (controls.selectedMacroIndex), false); // catalogue: the user's macro name
            for (auto* slider : { &controls.minSlider, &controls.maxSlider, &controls.curveSlider })
                slider->hideTextBox (true);
        }
        // The layout applies the mode: layoutPerformancePage chooses the background sections from
        // the toggle state and ends in updateMacroEditMode, which swaps the visible controls.
        resized();
    };
    performancePage.addAndMakeVisible (p.configure);

    p.summary.setComponentID ("macro.summary");
    p.summary.setFont (kvane::ui::fontForLanguage (15.0f, juce::Font::plain));
    p.summary.setJustificationType (juce::Justification::topLeft);
    p.summary.setBorderSize (juce::BorderSize<int> (4, 4, 4, 4));
    p.summary.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces
    // The false leaves ownership with the controls struct. The label is a plain member there, so
    // the viewport must not delete it.
    p.summaryView.setViewedComponent (&p.summary, false);
    // Vertical scrolling is enough, because fitMacroSummary never makes the label wider than the
    // space beside the bar.
    p.summaryView.setScrollBarsShown (true, false);
    p.summaryView.setScrollBarThickness (8);
    performancePage.addAndMakeVisible (p.summaryView);

    p.selector.setComponentID ("macro.selector");
    p.routes.setComponentID ("macro.routes");
    p.showInMatrix.setComponentID ("macro.showMatrix");
    p.name.setComponentID ("macro.name");
    p.colour.setComponentID ("macro.colour");

    pageBackgrounds[performanceBackground].setHeading ("MACROS / MIDI", "Eight performance macros with MIDI Learn plus expressive controller settings.");
    pageBackgrounds[performanceBackground].setComponentID ("macro.background");
    performancePage.addAndMakeVisible (pageBackgrounds[performanceBackground]);
    // The background is added after the configure button and the summary, so it has to be sent
    // behind them or it would cover both.
    pageBackgrounds[performanceBackground].toBack();

    // Macros count from 0 in the arrays and from 1 in ids: m = 0 gives the parameter "macro1", the
    // component "macro.1.value" and the selector id 1.
    for (int m = 0; m < numMacros; ++m)
    {
        const auto n = juce::String (m + 1);
        auto& dial = p.macroDials[(size_t) m];
        dial.setComponentID ("macro." + n + ".value");
        p.learnButtons[(size_t) m].setComponentID ("macro." + n + ".learn");
        p.clearCcButtons[(size_t) m].setComponentID ("macro." + n + ".clear");
        // Touching a dial makes its macro the edited one.
        dial.onDragStart = [this, m] { performance.selector.setSelectedId (m + 1, juce::sendNotificationSync); };
        // catalogue: the user's macro name, shown literally
        kvane::ui::setupRotaryControl (&tree, performancePage, dial, p.macroCaptions[(size_t) m],
                                       kvane::ui::shownMacroName (korvaneProcessor.getMacroName (m), m), " %");
        p.macroCaptions[(size_t) m].getProperties().set (kvane::ui::props::kvaneLiteralText, true);
        // macroBindings is declared after macroDials in the struct, so the bindings are destroyed
        // before the dials they are attached to. Keep that order.
        p.macroBindings[(size_t) m] = kvane::ui::attachParameterSlider (tree, "macro" + n, dial);
        p.learnButtons[(size_t) m].setButtonText ("LEARN");
        p.clearCcButtons[(size_t) m].setButtonText ("CLEAR CC");
        p.ccReadouts[(size_t) m].setJustificationType (juce::Justification::centred);
        p.ccReadouts[(size_t) m].getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces
        performancePage.addAndMakeVisible (p.learnButtons[(size_t) m]);
        performancePage.addAndMakeVisible (p.clearCcButtons[(size_t) m]);
        performancePage.addAndMakeVisible (p.ccReadouts[(size_t) m]);
        // Both handlers capture m by value, so each button keeps the index of its own macro after
        // the loop has ended.
        p.learnButtons[(size_t) m].onClick = [this, m] { learnMacroCc (m); };
        p.clearCcButtons[(size_t) m].onClick = [this, m] { clearMacroCc (m); };
    }

    setupMacroCaption (performancePage, p.macroCaption, kvane::ui::translatable ("MACRO"));
    setupMacroCaption (performancePage, p.nameCaption, kvane::ui::translatable ("NAME"));
    setupMacroCaption (performancePage, p.colourCaption, kvane::ui::translatable ("COLOUR"));
    setupMacroCaption (performancePage, p.routeCaption, kvane::ui::translatable ("EDIT ROUTE"));
    setupMacroCaption (performancePage, p.minCaption, kvane::ui::translatable ("MIN"));
    setupMacroCaption (performancePage, p.maxCaption, kvane::ui::translatable ("MAX"));
    setupMacroCaption (performancePage, p.curveTypeCaption, kvane::ui::translatable ("CURVE TYPE"));
    setupMacroCaption (performancePage, p.curveCaption, kvane::ui::translatable ("CURVE"));

    // Ids start at 1 because a ComboBox uses id 0 for "nothing selected". The selector's handler
    // takes the 1 off again.
    for (int m = 1; m <= numMacros; ++m)
        p.selector.addItem (kvane::ui::shownMacroName (korvaneProcessor.getMacroName (m - 1), m - 1), m); // catalogue: the user's macro name, shown literally
    p.selector.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    // Id 1 agrees with selectedMacroIndex, which starts at 0, so the box and the index match
    // before the first change.
    p.selector.setSelectedId (1, juce::dontSendNotification);
    p.selector.setTooltip ("Select which performance macro is edited below.");
    performancePage.addAndMakeVisible (p.selector);

    for (int c = 0; c < 8; ++c)
        p.colour.addItem (colourNames[c], c + 1);
    p.colour.setTooltip ("Visual colour stored with the preset. It does not change the Macro parameter ID.");
    performancePage.addAndMakeVisible (p.colour);

    p.name.setSelectAllWhenFocused (true);
    p.name.setJustification (juce::Justification::centredLeft);
    p.name.setInputRestrictions (maxMacroNameLength);
    p.name.setTooltip ("Preset-scoped display name. Host automation remains Macro 1-8.");
    performancePage.addAndMakeVisible (p.name);

    p.routes.setTooltip ("Select which Macro assignment is edited by MIN / MAX / CURVE below. All assignments remain active at the same time; changing this list does not solo or enable a route.");
    p.routes.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces
    performancePage.addAndMakeVisible (p.routes);

    for (auto* slider : { &p.minSlider, &p.maxSlider, &p.curveSlider })
        setupRangeSlider (performancePage, *slider);
    p.minSlider.setTooltip ("Route contribution when the Macro is at 0%. Min may be greater than Max for an inverted assignment.");
    p.maxSlider.setTooltip ("Route contribution when the Macro is at 100%. Min > Max creates an inverted assignment.");
    p.curveSlider.setTooltip ("Curve intensity. 0% is linear; positive/negative values change the response shape.");

    // The handler of this box passes the item's index and not its id: Linear is 0, Exponential 1,
    // S-Curve 2. An item inserted in between would shift the values that applyMacroRouteCurveType
    // receives.
    p.curveType.addItem ("Linear", 1);
    p.curveType.addItem ("Exponential", 2);
    p.curveType.addItem ("S-Curve", 3);
    p.curveType.setTooltip ("Uses the same Curve fields as the selected Matrix route.");
    performancePage.addAndMakeVisible (p.curveType);

    for (auto* button : { &p.assignTarget, &p.showInMatrix, &p.removeRoute, &p.resetValue, &p.clearAssignments })
    {
        setQuiet (*button);
        performancePage.addAndMakeVisible (*button);
    }
    p.clearAssignments.setComponentID ("macro.clearAssignments");
    p.routeStatus.setJustificationType (juce::Justification::centred);
    p.routeStatus.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    p.routeStatus.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces
    performancePage.addAndMakeVisible (p.routeStatus);

    // Handlers.
    p.selector.onChange = [this] {
        // A press on a macro dial also arrives here, as it sets the selector with a synchronous
        // notification. Pressing the dial of the macro that is already selected changes no id, so
        // this does not run and the chosen route stays.
        auto& controls = performance;
        // With nothing selected the id is 0, which gives -1 and is limited to 0. The upper end, id
        // 8, gives 7.
        controls.selectedMacroIndex = juce::jlimit (0, 7, controls.selector.getSelectedId() - 1);
        // The route shown so far belongs to the previous macro. It is dropped before the refresh,
        // so the range and curve editor cannot keep pointing at it.
        controls.selectedMacroRoute = -1;
        // A confirmation armed for one macro must not clear the assignments of the next one.
        endClearAssignmentsArming();
        refreshMacroAssignments (true);
    };
    // Shared by Return and loss of focus. Both handlers hold a copy, because this local lambda is
    // gone once setup returns. The undo step lasts for the body, so it encloses the write and
    // nothing of the refresh that follows.
    const auto applyName = [this] {
        auto& controls = performance;
        kvane::editor::UndoStep step (korvaneProcessor.getParameterTree(), korvaneProcessor.getUndoManager(), "Rename macro");
        korvaneProcessor.setMacroName (controls.selectedMacroIndex, controls.name.getText());
    };
    // Giving the focus away also leads to onFocusLost, so the name is applied once more, with the
    // text the refresh has left in the box.
    p.name.onReturnKey = [this, applyName] {
        applyName();
        refreshMacroAssignments (false);
        performance.name.giveAwayKeyboardFocus();
    };
    // Leaving the box by clicking elsewhere commits the name as Return does.
    p.name.onFocusLost = [this, applyName] {
        applyName();
        refreshMacroAssignments (false);
    };
    p.colour.onChange = [this] {
        auto& controls = performance;
        {
            // The inner block ends the undo step before the refresh, so the step holds the colour
            // write alone.
            kvane::editor::UndoStep step (korvaneProcessor.getParameterTree(), korvaneProcessor.getUndoManager(), "Macro colour");
            // No selection is id 0 and would give -1; jmax turns it into 0, the first colour.
            korvaneProcessor.setMacroColour (controls.selectedMacroIndex, juce::jmax (0, controls.colour.getSelectedId() - 1));
        }
        refreshMacroAssignments (false);
    };
    p.routes.onChange = [this] {
        // Item ids are the route number plus 1: route 5 has id 6. No selection is id 0 and becomes
        // -1, the value for no route.
        performance.selectedMacroRoute = performance.routes.getSelectedId() - 1;
        refreshMacroAssignments (false);
    };
    for (auto* slider : { &p.minSlider, &p.maxSlider, &p.curveSlider })
    {
        // Worked out here so that the handlers capture a plain bool and need not know which slider
        // they belong to.
        const bool curve = slider == &p.curveSlider;
        // The step stays open between press and release, so the many value changes of one drag are
        // written inside it. The release handler destroys it, which ends the step.
        slider->onDragStart = [this, curve] {
            performance.sliderStep = std::make_unique<kvane::editor::UndoStep> (
                korvaneProcessor.getParameterTree(), korvaneProcessor.getUndoManager(), curve ? "Macro route curve" : "Macro route range");
        };
        slider->onDragEnd = [this] { performance.sliderStep.reset(); };
        slider->onValueChange = [this, curve] {
            if (curve)
                applyMacroRouteCurve();
            else
                applyMacroRouteRange();
        };
    }
    p.curveType.onChange = [this] { applyMacroRouteCurveType (performance.curveType.getSelectedItemIndex()); };

    p.assignTarget.setTooltip ("Arm the selected Macro as the global DRAG MOD source and return to HOME to choose a target.");
    p.assignTarget.onClick = [this] {
        // The macro becomes DRAG MOD's source, armed, and HOME offers the targets.
        quickModulation.modulationSourceBox.setSelectedId (macroSourceNumber (performance.selectedMacroIndex) + 1, juce::dontSendNotification);
        // Arming comes before the page switch, so DRAG MOD is already armed with this macro when
        // HOME appears.
        updateModulationArmButton (true);
        pageSelector.setSelectedId (homePage + 1, juce::sendNotificationSync);
    };
    // The route is selected before the page changes, so the matrix opens on it. With no route
    // chosen, the page and the view still change and the matrix selection is left alone.
    p.showInMatrix.onClick = [this] {
        if (performance.selectedMacroRoute >= 0)
            selectMatrixRoute (performance.selectedMacroRoute);
        pageSelector.setSelectedId (modulationPageIndex + 1, juce::sendNotificationSync);
        setModulationView (2);
    };
    p.removeRoute.onClick = [this] {
        auto& controls = performance;
        if (controls.selectedMacroRoute < 0)
            return;
        // The route number is forgotten straight after the clearing, so MIN, MAX and CURVE cannot
        // go on editing an emptied route. The matrix list and the range indicators show the same
        // routes and are refreshed after it.
        kvane::editor::clearModRoute (korvaneProcessor, controls.selectedMacroRoute);
        controls.selectedMacroRoute = -1;
        refreshMacroAssignments (true);
        // The matrix is held by a pointer that may be empty, so it is refreshed only when it
        // exists.
        if (modulation.matrix != nullptr)
            modulation.matrix->refreshMatrixList();
        refreshModulationRangeIndicators();
    };
    p.resetValue.onClick = [this] {
        auto& t = korvaneProcessor.getParameterTree();
        const auto id = "macro" + juce::String (performance.selectedMacroIndex + 1);
        if (auto* parameter = t.getParameter (id))
        {
            kvane::editor::UndoStep step (t, korvaneProcessor.getUndoManager(), "Reset macro value");
            // The write takes a normalised value, so 0 in the parameter's own units is converted
            // first. This holds for any range: on one from -100 to 100 with linear scaling, 0
            // would be written as 0.5.
            kvane::editor::writeParameterGesture (t, id, parameter->convertTo0to1 (0.0f));
        }
    };
    // The first click finds the countdown at 0 and passes false; a click while it is above 0
    // passes true, as the confirmation.
    p.clearAssignments.onClick = [this] { clearMacroAssignments (performance.macroClearArmed > 0); };

    // MIDI section.
    const char* const dialCaptions[] { kvane::ui::translatable ("PITCH BEND"), kvane::ui::translatable ("MEMBER BEND"),
                                       kvane::ui::translatable ("MASTER BEND") };
    // These ids pair by index with the captions above and with midiDials. Index 0 is the plain
    // pitch bend; 1 and 2 are the two MPE ranges, which are bound separately further down.
    const char* const dialIds[] { "pitchBendRange", "mpeMemberBendRange", "mpeMasterBendRange" };
    for (int i = 0; i < 3; ++i)
    {
        kvane::ui::setupRotaryControl (&tree, performancePage, p.midiDials[(size_t) i], p.midiDialCaptions[(size_t) i], dialCaptions[i], " st");
        enablement.addCaption (p.midiDials[(size_t) i], p.midiDialCaptions[(size_t) i]);
    }
    const char* const choiceCaptions[] { kvane::ui::translatable ("MIDI MODE"), kvane::ui::translatable ("CHANNEL"),
                                         kvane::ui::translatable ("MPE MEMBERS") };
    const char* const choiceIds[] { "midiInputMode", "midiInputChannel", "mpeMemberChannels" };
    // Sixteen MIDI channels, but at most fifteen MPE members, because a zone gives one channel to
    // its master.
    const juce::StringArray choiceItems[] { juce::StringArray (midiModeNames, 4), numberItems (16), numberItems (15) };
    for (int i = 0; i < 3; ++i)
    {
        kvane::ui::setupChoiceControl (performancePage, p.midiChoices[(size_t) i], p.midiChoiceCaptions[(size_t) i],
                                       choiceCaptions[i], choiceItems[i]);
        enablement.addCaption (p.midiChoices[(size_t) i], p.midiChoiceCaptions[(size_t) i]);
    }
    // The six bindings are kept as slot 0 for PITCH BEND, slots 1 to 3 for the three choice boxes
    // and slots 4 and 5 for the MPE bend dials.
    p.midiBindings[0] = kvane::ui::attachParameterSlider (tree, dialIds[0], p.midiDials[0]);
    for (int i = 0; i < 3; ++i)
        p.midiBindings[(size_t) (1 + i)] = kvane::ui::attachComboBox (tree, choiceIds[i], p.midiChoices[(size_t) i]);
    // Starts at 1 because dial 0 is bound already: i = 1 fills slot 4 and i = 2 fills slot 5, the
    // last of the array.
    for (int i = 1; i < 3; ++i)
        p.midiBindings[(size_t) (3 + i)] = kvane::ui::attachParameterSlider (tree, dialIds[i], p.midiDials[(size_t) i]);

    p.learnModCc.setTooltip ("Learn the MIDI CC used by the generic MIDI CC modulation source. CC64/120/123 are reserved and ignored.");
    p.learnModCc.onClick = [this] { learnModulationCc(); };
    performancePage.addAndMakeVisible (p.learnModCc);
    p.modCcReadout.setJustificationType (juce::Justification::centred);
    p.modCcReadout.getProperties().set (kvane::ui::props::kvaneLiteralText, true); // composed from translated pieces
    performancePage.addAndMakeVisible (p.modCcReadout);
    p.mpeNote.setText ("MPE Lower uses master CH1, MPE Upper master CH16. Member Pressure + CC74 Timbre are per-note; master and member pitch bend ranges are independent.",
                       juce::dontSendNotification);
    p.mpeNote.setJustificationType (juce::Justification::centred);
    // Added hidden; layoutPerformancePage makes it visible once it has bounds.
    performancePage.addChildComponent (p.mpeNote);

    // These calls come last because they work on the controls, items and handlers set up above.
    applyPerformanceColours();
    refreshMacroAssignments (true);
    refreshMacroLearnControls();
}

// The summary and the edit controls occupy the same area: the summary covers y 190 to 395, where
// the name, the route list and the range sliders also lie. One group must be hidden whenever the
// other shows. The selector, the dials and the configure button are not touched, so they stay in
// both modes.
void KorvaneAudioProcessorEditor::updateMacroEditMode()
{
    auto& p = performance;
    const bool edit = p.configure.getToggleState();
    // The text names what the next click does, not the mode the page is in.
    p.configure.setButtonText (edit ? "DONE / PLAY MACROS" : "EDIT ASSIGNMENTS");
    for (auto* c : std::initializer_list<juce::Component*> {
             &p.colourCaption, &p.colour, &p.nameCaption, &p.name, &p.routeCaption, &p.routes, &p.minCaption, &p.minSlider,
             &p.maxCaption, &p.maxSlider, &p.curveTypeCaption, &p.curveType, &p.curveCaption, &p.curveSlider, &p.assignTarget,
             &p.showInMatrix, &p.removeRoute, &p.resetValue, &p.clearAssignments, &p.routeStatus })
        c->setVisible (edit);
    // The controller readouts are left out, so a learned CC can still be read while playing.
    for (int m = 0; m < 8; ++m)
    {
        p.learnButtons[(size_t) m].setVisible (edit);
        p.clearCcButtons[(size_t) m].setVisible (edit);
    }
    p.summary.setVisible (! edit);
    p.summaryView.setVisible (! edit);
    // This visual belongs to play mode. Its pointer may be empty, hence the check.
    if (moduleVisuals[9] != nullptr)
        moduleVisuals[9]->setVisible (! edit);
}

// Places the controls of both modes on every pass, in fixed page coordinates, and leaves it to
// visibility which of them are seen. The mode itself changes just the background sections here.
void KorvaneAudioProcessorEditor::layoutPerformancePage()
{
    using namespace kvane::editor::performance;
    auto& p = performance;
    auto& background = pageBackgrounds[performanceBackground];
    background.setBounds (performancePage.getLocalBounds());
    background.setSections (sections (p.configure.getToggleState()));

    for (int m = 0; m < numMacros; ++m)
    {
        const auto cell = macroCell (m);
        p.macroCaptions[(size_t) m].setBounds (cell.caption);
        p.macroDials[(size_t) m].setBounds (cell.dial);
        p.learnButtons[(size_t) m].setBounds (cell.learn);
        p.clearCcButtons[(size_t) m].setBounds (cell.clear);
        p.ccReadouts[(size_t) m].setBounds (cell.readout);
    }

    p.configure.setBounds (1320, 12, 240, 32);
    p.summaryView.setBounds (1055, 190, 500, 205);
    // Must follow the viewport's setBounds, since the label's size is worked out from the
    // viewport's width and height.
    fitMacroSummary (p);
    p.macroCaption.setBounds (1054, 116, 91, 54);
    p.selector.setBounds (1150, 124, 129, 38);
    p.colourCaption.setBounds (1284, 116, 74, 54);
    p.colour.setBounds (1363, 124, 192, 38);
    p.nameCaption.setBounds (1054, 174, 91, 46);
    p.name.setBounds (1150, 179, 405, 36);
    p.routeCaption.setBounds (1054, 224, 91, 54);
    p.routes.setBounds (1150, 232, 405, 38);
    // Each caption reaches 4 pixels past its slider on both sides, and the MIN and MAX captions
    // meet at x 1305: 1052 + 253 ends one and starts the other.
    p.minCaption.setBounds (1052, 280, 253, 22);
    p.minSlider.setBounds (1056, 304, 245, 62);
    p.maxCaption.setBounds (1305, 280, 253, 22);
    p.maxSlider.setBounds (1309, 304, 245, 62);
    p.curveTypeCaption.setBounds (1052, 368, 210, 22);
    p.curveType.setBounds (1056, 395, 202, 52);
    p.curveCaption.setBounds (1262, 368, 296, 22);
    p.curveSlider.setBounds (1266, 392, 288, 58);
    // The buttons fill the panel's 500 pixels, from x 1055 to 1555, with gaps of 6: two of 247 in
    // this row, then 162, 163 and 163 in the next. A change to one width has to be taken from its
    // neighbours.
    p.assignTarget.setBounds (1055, 455, 247, 36);
    p.showInMatrix.setBounds (1308, 455, 247, 36);
    p.removeRoute.setBounds (1055, 497, 162, 36);
    p.resetValue.setBounds (1223, 497, 163, 36);
    p.clearAssignments.setBounds (1392, 497, 163, 36);
    p.routeStatus.setBounds (1055, 539, 500, 30);

    // On screen the choice boxes stand between dial 0 and dials 1 and 2, so the cells do not
    // follow the order of the arrays.
    kvane::ui::layoutDialCell (p.midiDials[0], p.midiDialCaptions[0], { 130, 697, 210, 140 });
    kvane::ui::layoutChoiceCell (p.midiChoices[0], p.midiChoiceCaptions[0], { 482, 693, 170, 82 });
    kvane::ui::layoutChoiceCell (p.midiChoices[1], p.midiChoiceCaptions[1], { 662, 693, 145, 82 });
    kvane::ui::layoutChoiceCell (p.midiChoices[2], p.midiChoiceCaptions[2], { 817, 693, 145, 82 });
    kvane::ui::layoutDialCell (p.midiDials[1], p.midiDialCaptions[1], { 980, 687, 150, 126 });
    kvane::ui::layoutDialCell (p.midiDials[2], p.midiDialCaptions[2], { 1132, 687, 150, 126 });
    p.learnModCc.setBounds (1304, 715, 150, 30);
    p.modCcReadout.setBounds (1294, 749, 170, 24);
    p.mpeNote.setBounds (484, 811, 1072, 28);
    p.mpeNote.setVisible (true);

    // Comes last and settles visibility, so a resize in either mode leaves the right group
    // showing.
    updateMacroEditMode();
}

// Called at the end of setup and again by the slow refresh. Each label is compared first, so a
// pass after which nothing has changed sets no colours.
void KorvaneAudioProcessorEditor::applyPerformanceColours()
{
    // Secondary texts in the theme's secondary colour; a theme change takes
    // label colours back, so the slow refresh puts them back too.
    const auto secondary = lookAndFeel.getPalette().textSecondary;
    auto& p = performance;
    for (auto* label : { &p.macroCaption, &p.nameCaption, &p.colourCaption, &p.routeCaption, &p.minCaption, &p.maxCaption,
                         &p.curveTypeCaption, &p.curveCaption, &p.routeStatus, &p.modCcReadout, &p.mpeNote })
        if (label->findColour (juce::Label::textColourId) != secondary)
            label->setColour (juce::Label::textColourId, secondary);
    for (auto& readout : p.ccReadouts)
        if (readout.findColour (juce::Label::textColourId) != secondary)
            readout.setColour (juce::Label::textColourId, secondary);
}

// Estimates the wrapped height paragraph by paragraph. It has to run again when the text, the text
// size or the viewport changes, because the label does not resize itself.
void fitMacroSummary (PerformancePageControls& p)
{
    // Leaves room for the scroll bar even when none shows, so the wrapping does not depend on it.
    // A 500 pixel viewport with a bar of 8 gives 492, and borders of 4 on each side leave 484 for
    // text. The jmax calls cover a viewport without a size yet: the width stays at 0 or more and
    // the divisor below at 1 or more.
    const int width = juce::jmax (0, p.summaryView.getWidth() - p.summaryView.getScrollBarThickness());
    const auto border = p.summary.getBorderSize();
    const float textWidth = (float) juce::jmax (1, width - border.getLeftAndRight());
    // Measures at the user's text size: a font height of 15 at a scale of 1.2 is measured as 18.
    const auto font = kvane::ui::fontForLanguage (p.summary.getFont().getHeight() * kvane::ui::textSizeScale(), juce::Font::plain);
    int lines = 0;
    for (const auto& paragraph : juce::StringArray::fromLines (p.summary.getText()))
    {
        // At 484 pixels of text width, a paragraph 1000 wide gives 1000 / 484 = 2.07, rounded up
        // to 3, plus the spare line: 4. A blank paragraph has no width and still counts as one
        // line.
        const float w = kvane::ui::textWidthAnyScript (paragraph, font);
        // A wrapped paragraph may break short of the full width: one line spare.
        lines += w <= textWidth ? 1 : (int) std::ceil (w / textWidth) + 1;
    }
    // The factor 1.15 allows for line spacing. Twenty lines at a font height of 15 take 345, plus
    // 8 of border and 2 spare: 355, which scrolls in a viewport 205 high.
    const int height = (int) std::ceil ((float) lines * font.getHeight() * 1.15f) + border.getTopAndBottom() + 2;
    // Short or empty text still gets the full height of the viewport, so the label fills it.
    p.summary.setSize (width, juce::jmax (p.summaryView.getHeight(), height));
}
