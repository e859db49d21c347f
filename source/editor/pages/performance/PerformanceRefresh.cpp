// The working half of the PERFORMANCE page: MIDI learn of the macros and of
// the modulation controller, names and colours wherever the page shows
// macros, the assignment summary, the macro's route list and the range and
// curve editor of one route. Everything is read back from the processor, so
// an undo, a preset load or a learned controller shows without an action.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/ControlUndoSteps.h"
#include "editor/EditorVisibility.h"
#include "editor/UndoSteps.h"
#include "editor/pages/modulation/ModRouteEdits.h"
#include "editor/pages/performance/MacroAssignments.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/CountTexts.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
using namespace kvane::editor::performance;

using kvane::editor::setParameterFromUi;

// Takes the route starting at 0, so route 0 with "Amount" is "mod1Amount". The helper in
// MacroAssignments.cpp expects the number with one already added.
juce::String routeParameter (int route, const char* field)
{
    return "mod" + juce::String (route + 1) + field;
}
} // namespace

// Looked up in the palette on every call, so when the palette differs the colour comparison in
// refreshMacroLearnControls notices it.
juce::Colour KorvaneAudioProcessorEditor::getMacroDisplayColour (int colourIndex) const
{
    return macroDisplayColour (lookAndFeel.getPalette(), colourIndex);
}

// Recolouring is skipped while the page is hidden, but the language check and the learn controls
// still run, since macro names also appear on other pages and a pending learn has to be followed.
void KorvaneAudioProcessorEditor::refreshPerformancePage()
{
    if (kvane::editor::isVisibleInHierarchy (performancePage))
        applyPerformanceColours();
    if (const int revision = kvane::ui::languageRevision(); revision != performance.languageRevision)
    {
        // Stored before the refresh so the texts are redone once per language change, not on every
        // pass.
        performance.languageRevision = revision;
        refreshMacroAssignments (false);
    }
    refreshMacroLearnControls();
}

//==============================================================================
void KorvaneAudioProcessorEditor::learnMacroCc (int macro)
{
    const int m = juce::jlimit (0, 7, macro);
    // Arm before expect: the callback below reports waiting only while the learn target is m, and
    // a change of the CC parameter seen while it reports false would be taken for the learned one.
    korvaneProcessor.armMacroMidiLearn (m);
    // For m = 2 this watches "macro3CC". Once the target is no longer 2, the next change of that
    // parameter on the message thread opens the named step.
    performance.learnStep->expect ("macro" + juce::String (m + 1) + "CC", "Learn Macro " + juce::String (m + 1) + " MIDI CC",
                                   [this, m] { return korvaneProcessor.getMacroMidiLearnTarget() == m; });
    refreshMacroLearnControls();
}

void KorvaneAudioProcessorEditor::clearMacroCc (int macro)
{
    const int m = juce::jlimit (0, 7, macro);
    const auto id = "macro" + juce::String (m + 1) + "CC";
    // Only a watch on this macro's own parameter is dropped, so a learn pending for another macro
    // keeps its undo step. It goes before the clear, whose change of the parameter could otherwise
    // be recorded as a learn.
    if (performance.learnStep->isExpecting (id))
        performance.learnStep->cancel();
    {
        // The inner scope ends the step before the controls are refreshed.
        kvane::editor::UndoStep step (korvaneProcessor.getParameterTree(), korvaneProcessor.getUndoManager(),
                                      "Clear Macro " + juce::String (m + 1) + " MIDI CC");
        korvaneProcessor.clearMacroMidiCc (m);
    }
    refreshMacroLearnControls();
}

// Works as a toggle: a click while armed calls the learn off, and the next one arms it again.
void KorvaneAudioProcessorEditor::learnModulationCc()
{
    if (korvaneProcessor.isModulationCcLearnArmed())
    {
        korvaneProcessor.cancelModulationCcLearn();
        // The single watcher may by now belong to a macro learn, which must survive this cancel.
        if (performance.learnStep->isExpecting ("modMidiCcNumber"))
            performance.learnStep->cancel();
    }
    else
    {
        // Armed before expect for the same reason as in learnMacroCc: the callback must already
        // report waiting when the watch starts.
        korvaneProcessor.armModulationCcLearn();
        performance.learnStep->expect ("modMidiCcNumber", "Learn modulation MIDI CC",
                                       [this] { return korvaneProcessor.isModulationCcLearnArmed(); });
    }
    refreshMacroLearnControls();
}

void KorvaneAudioProcessorEditor::refreshMacroLearnControls()
{
    auto& p = performance;
    // Each run of this method is one pass for the watcher, so two runs in a row without a waiting
    // learn drop the watch, unless its step is open.
    p.learnStep->forgetIfIdle();
    const int target = korvaneProcessor.getMacroMidiLearnTarget();
    bool changed = false;
    for (int m = 0; m < numMacros; ++m)
    {
        const int cc = korvaneProcessor.getMacroMidiCc (m);
        // Waiting takes precedence over the stored number, so a macro that already has a
        // controller still shows that it is being learned. A negative number means none is
        // assigned.
        const auto readout = m == target ? kvane::ui::translate ("Waiting for MIDI CC...")
                             : cc < 0    ? kvane::ui::translate ("No MIDI CC")
                                         : kvane::ui::translateWithArgs ("MIDI CC %1", { juce::String (cc) });
        auto& label = p.ccReadouts[(size_t) m];
        if (label.getText() != readout)
            label.setText (readout, juce::dontSendNotification); // catalogue: translated above, shown literally
        if (m == target)
            p.learnButtons[(size_t) m].setButtonText ("MOVE CC...");
        else
            p.learnButtons[(size_t) m].setButtonText ("LEARN");
        // The caption doubles as the record of what was last shown. A rename, recolour, undo or
        // preset load makes it differ from the processor, and refreshMacroAssignments then writes
        // both values, so the next pass finds them equal.
        const auto& caption = p.macroCaptions[(size_t) m];
        changed = changed || caption.getText() != kvane::ui::shownMacroName (korvaneProcessor.getMacroName (m), m)
                  || caption.findColour (juce::Label::textColourId) != getMacroDisplayColour (korvaneProcessor.getMacroColour (m));
    }
    if (changed)
        refreshMacroAssignments (false);

    const bool armed = korvaneProcessor.isModulationCcLearnArmed();
    if (armed)
        p.learnModCc.setButtonText ("MOVE CC...");
    else
        p.learnModCc.setButtonText ("LEARN MOD CC");
    const auto modText = armed ? kvane::ui::translate ("Waiting for CC")
                               : kvane::ui::translateWithArgs ("Source: CC %1", { juce::String (korvaneProcessor.getModulationCcNumber()) });
    if (p.modCcReadout.getText() != modText)
        p.modCcReadout.setText (modText, juce::dontSendNotification); // catalogue: translated above, shown literally

    // The list comes first, because refreshMacroAssignments builds the summary from routeItems and
    // the editor from selectedMacroRoute. On other pages the scan of all routes is skipped.
    if (getCurrentPage() == performancePageIndex)
    {
        refreshMacroRouteList();
        refreshMacroAssignments (false);
    }
}

// Copies the processor's state into the controls: first names and colours of all macros, then the
// selected macro, then its route. Values are set without notification, so that showing them does
// not count as an edit. Passing false keeps the route list as last built, which suits callers that
// have just refreshed it or changed nothing it shows.
void KorvaneAudioProcessorEditor::refreshMacroAssignments (bool rebuildRouteList)
{
    auto& p = performance;
    for (int m = 0; m < numMacros; ++m)
    {
        const auto name = kvane::ui::shownMacroName (korvaneProcessor.getMacroName (m), m);
        const auto colour = getMacroDisplayColour (korvaneProcessor.getMacroColour (m));
        // Reading goes by index and writing by item id, hence m here and m + 1 below.
        if (p.selector.getItemText (m) != name)
            kvane::ui::setItemText (p.selector, m + 1, name); // catalogue: the user's macro name
        auto& caption = p.macroCaptions[(size_t) m];
        if (caption.getText() != name)
            caption.setText (name, juce::dontSendNotification); // catalogue: the user's macro name
        caption.setColour (juce::Label::textColourId, colour);
        p.macroDials[(size_t) m].setColour (juce::Slider::rotarySliderFillColourId, colour);

        // Wherever a macro is offered as a source it goes by its name: the
        // quick-modulation source (macro m is source m + 8, item m + 9) and
        // the matrix rows' SOURCE and VIA.
        auto& source = quickModulation.modulationSourceBox;
        const auto sourceText = name + "  [G]";
        // An empty box is left alone; otherwise macro 0 is looked up as item 9.
        if (source.getNumItems() > 0 && source.getItemText (source.indexOfItemId (m + 9)) != sourceText)
            kvane::ui::setItemText (source, m + 9, sourceText); // catalogue: the user's macro name and the global tag
        if (modulation.matrix != nullptr)
            modulation.matrix->setMacroName (m, name);
        // HOME's macro dial plays the same macro: it goes by the same name
        // (setCaption leaves an unchanged caption, and its tooltip, alone).
        if (dashboard != nullptr)
            dashboard->getPerformanceControls().macroDials[(size_t) m].setCaption (name); // catalogue: the user's macro name
    }

    // Clamped before anything below uses it as an index or derives an id from it.
    p.selectedMacroIndex = juce::jlimit (0, 7, p.selectedMacroIndex);
    p.selector.setSelectedId (p.selectedMacroIndex + 1, juce::dontSendNotification);
    // While the field has the focus its text is left alone, or a refresh would wipe out a name
    // being typed. It holds the processor's name, not the shown form used for captions.
    if (! p.name.hasKeyboardFocus (true))
        p.name.setText (korvaneProcessor.getMacroName (p.selectedMacroIndex), false); // catalogue: the user's macro name
    // Ids start at 1 because a combo box keeps 0 for no selection.
    p.colour.setSelectedId (korvaneProcessor.getMacroColour (p.selectedMacroIndex) + 1, juce::dontSendNotification);

    if (rebuildRouteList)
        refreshMacroRouteList();

    const auto summary = summaryText (kvane::ui::shownMacroName (korvaneProcessor.getMacroName (p.selectedMacroIndex), p.selectedMacroIndex), p.routeItems);
    if (p.summary.getText() != summary)
    {
        p.summary.setText (summary, juce::dontSendNotification); // catalogue: translated where composed
        fitMacroSummary (p);
    }

    // The range and curve editor works on a route only while the macro drives it.
    auto& tree = korvaneProcessor.getParameterTree();
    // A selection of -1 needs no special case: routeBelongsToMacro rejects it, and the editor
    // takes the empty state below.
    const int route = p.selectedMacroRoute;
    const bool valid = routeBelongsToMacro (tree, route, p.selectedMacroIndex);
    for (auto* c : std::initializer_list<juce::Component*> { &p.minSlider, &p.maxSlider, &p.curveType, &p.curveSlider,
                                                             &p.removeRoute, &p.showInMatrix })
        enablement.setRule (*c, "macroRoute", valid);
    if (! valid)
    {
        // Neutral values replace those of the last route, which would otherwise seem to belong to
        // this macro.
        p.minSlider.setValue (0.0, juce::dontSendNotification);
        p.maxSlider.setValue (0.0, juce::dontSendNotification);
        p.curveSlider.setValue (0.0, juce::dontSendNotification);
        p.curveType.setSelectedItemIndex (0, juce::dontSendNotification);
        p.routeStatus.setText (noRouteStatusText(), juce::dontSendNotification); // catalogue: translated where composed
        return;
    }

    const auto range = korvaneProcessor.getMacroRouteRange (route);
    // Without an enabled range the route runs from 0 to its Amount: an Amount of 60 gives 0 to
    // 0.6, shown as 0 and 60 percent. Amount is in percent, the range in fractions.
    const float a = range.enabled ? range.minimum : 0.0f;
    const float b = range.enabled ? range.maximum : kvane::readParameterOrZero (tree, routeParameter (route, "Amount")) / 100.0f;
    const float curve = kvane::readParameterOrZero (tree, routeParameter (route, "Curve"));
    const int type = curveTypeOf (kvane::readParameterOrZero (tree, routeParameter (route, "CurveMode")), curve);
    p.minSlider.setValue (a * 100.0, juce::dontSendNotification);
    p.maxSlider.setValue (b * 100.0, juce::dontSendNotification);
    p.curveType.setSelectedItemIndex (type, juce::dontSendNotification);
    p.curveSlider.setValue (curve, juce::dontSendNotification);
    // Kept as a rule apart from "macroRoute": that one asks whether there is a route to edit, this
    // one whether its curve type uses an amount, which Linear does not.
    enablement.setRule (p.curveSlider, "curveType", type != 0);
    p.routeStatus.setText (routeStatusText (route + 1, routeTargetName (korvaneProcessor, route), a, b, type, (int) p.routeItems.size()),
                           juce::dontSendNotification); // catalogue: translated where composed
}

void KorvaneAudioProcessorEditor::refreshMacroRouteList()
{
    auto& p = performance;
    auto items = listMacroRoutes (korvaneProcessor, p.selectedMacroIndex);
    // Chosen before items is moved from further down.
    const int selection = pickRoute (items, p.selectedMacroRoute);
    // Items compare by number and text, so a new target name, a bypass or a language change also
    // rebuilds the list, while an unchanged one is left as it is.
    if (items != p.routeItems)
    {
        // An open list is never rebuilt under the mouse; the next refresh catches up.
        if (p.routes.isPopupActive())
            return;
        p.routes.clear (juce::dontSendNotification);
        for (const auto& item : items)
            p.routes.addItem (item.text, item.number); // catalogue: translated where composed
        // Updated only after the rebuild. The early return above leaves it and the selection as
        // they were, so the difference is still there to be found next time.
        p.routeItems = std::move (items);
    }
    // Item ids are route numbers, one above the selection; id 0 shows nothing selected.
    p.selectedMacroRoute = selection;
    if (selection >= 0)
        p.routes.setSelectedId (selection + 1, juce::dontSendNotification);
    else
        p.routes.setSelectedId (0, juce::dontSendNotification);
}

//==============================================================================
void KorvaneAudioProcessorEditor::applyMacroRouteRange()
{
    auto& p = performance;
    auto& tree = korvaneProcessor.getParameterTree();
    const int route = p.selectedMacroRoute;
    // The source may have been changed in the matrix since the last refresh, so ownership is read
    // again before writing.
    if (! routeBelongsToMacro (tree, route, p.selectedMacroIndex))
        return;
    const float a = (float) p.minSlider.getValue() / 100.0f;
    const float b = (float) p.maxSlider.getValue() / 100.0f;
    {
        // Its own step, unless a drag of the slider already holds one.
        std::unique_ptr<kvane::editor::UndoStep> step;
        // When a drag already holds a step, the pointer stays null and the writes below join that
        // step.
        if (p.sliderStep == nullptr)
            step = std::make_unique<kvane::editor::UndoStep> (tree, korvaneProcessor.getUndoManager(), "Macro route range");
        korvaneProcessor.setMacroRouteRange (route, a, b, true);
        // Amount follows the width of the range: 0.2 to 0.7 gives 50, and 0.7 to 0.2 gives -50.
        // The full range -1 to 1 would give 200 and is limited to 100. While the range is enabled
        // the editor shows its two ends, not this value.
        setParameterFromUi (tree, routeParameter (route, "Amount"), juce::jlimit (-100.0f, 100.0f, (b - a) * 100.0f));
    }
    // Moving the ends changes no list entry, so the list is kept; the status line and its INVERTED
    // mark are brought up to date.
    refreshMacroAssignments (false);
}

// Writes the amount alone. With CurveMode 0, an amount brought down to 0 reads back as Linear at
// the next refresh, since curveTypeOf tells the two apart by the amount; an S-Curve stays one.
void KorvaneAudioProcessorEditor::applyMacroRouteCurve()
{
    auto& p = performance;
    auto& tree = korvaneProcessor.getParameterTree();
    const int route = p.selectedMacroRoute;
    // A route whose source changed in the matrix is no longer this macro's to edit.
    if (! routeBelongsToMacro (tree, route, p.selectedMacroIndex))
        return;
    std::unique_ptr<kvane::editor::UndoStep> step;
    if (p.sliderStep == nullptr)
        step = std::make_unique<kvane::editor::UndoStep> (tree, korvaneProcessor.getUndoManager(), "Macro route curve");
    setParameterFromUi (tree, routeParameter (route, "Curve"), (float) p.curveSlider.getValue());
}

void KorvaneAudioProcessorEditor::applyMacroRouteCurveType (int curveType)
{
    auto& p = performance;
    auto& tree = korvaneProcessor.getParameterTree();
    const int route = p.selectedMacroRoute;
    if (! routeBelongsToMacro (tree, route, p.selectedMacroIndex))
        return;
    float curve = kvane::readParameterOrZero (tree, routeParameter (route, "Curve"));
    // Linear and Exponential share CurveMode 0 and differ only in the amount. Linear therefore has
    // to zero it, and the other types start from 50 when it is near zero, or Exponential would
    // read back as Linear. An existing amount such as -30 is kept. The 0.001 limit must match the
    // one in curveTypeOf.
    if (curveType <= 0)
        curve = 0.0f;
    else if (std::abs (curve) < 0.001f)
        curve = 50.0f;
    {
        // Both parameters go into one step, because together they define the type.
        kvane::editor::UndoStep step (tree, korvaneProcessor.getUndoManager(), "Macro route curve");
        setParameterFromUi (tree, routeParameter (route, "CurveMode"), curveType >= 2 ? 1.0f : 0.0f);
        setParameterFromUi (tree, routeParameter (route, "Curve"), curve);
    }
    // No refresh follows here, so the slider and its rule are set directly; the status line
    // catches up at the next refresh.
    p.curveSlider.setValue (curve, juce::dontSendNotification);
    enablement.setRule (p.curveSlider, "curveType", curveType > 0);
}

// Needs two calls: the first, unconfirmed, only arms the button and explains it, and the confirmed
// one removes the routes.
void KorvaneAudioProcessorEditor::clearMacroAssignments (bool confirmed)
{
    auto& p = performance;
    if (! confirmed)
    {
        // A count above zero marks the button as armed; endClearAssignmentsArming puts it back to
        // 0 together with the label.
        p.macroClearArmed = 30;
        p.clearAssignments.setButtonText ("CONFIRM CLEAR");
        p.routeStatus.setText (kvane::ui::translate ("Click CONFIRM CLEAR to remove every Matrix route for this Macro."),
                               juce::dontSendNotification); // catalogue: translated here
        return;
    }
    int count = 0;
    // Goes through the whole matrix instead of routeItems, because the list leaves out routes
    // without a target and those must be cleared too.
    for (int route = 0; route < numRoutes; ++route)
    {
        if (routeBelongsToMacro (korvaneProcessor.getParameterTree(), route, p.selectedMacroIndex))
        {
            kvane::editor::clearModRoute (korvaneProcessor, route);
            ++count;
        }
    }
    // Reset before the refresh: if the open list puts off its rebuild, the editor still has no
    // route selected.
    p.selectedMacroRoute = -1;
    endClearAssignmentsArming();
    // This puts the no-assignments text in the status line, so the count of cleared routes is
    // reported only afterwards.
    refreshMacroAssignments (true);
    // The matrix may not exist yet, in which case there is no list to update.
    if (modulation.matrix != nullptr)
        modulation.matrix->refreshMatrixList();
    refreshModulationRangeIndicators();
    // The matrix's own status line reports it too, not only the editor's.
    showRouteStatus (kvane::ui::translateCount (count, "CLEARED %1 MACRO ROUTE", "CLEARED %1 MACRO ROUTES"), 0); // catalogue: translated here
}

// Resets the count and the label together, so the button never asks for a confirmation that is no
// longer pending.
void KorvaneAudioProcessorEditor::endClearAssignmentsArming()
{
    performance.macroClearArmed = 0;
    performance.clearAssignments.setButtonText ("CLEAR ASSIGNMENTS");
}
