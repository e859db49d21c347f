// Quick modulation: the MOD SOURCE selector and DRAG MOD in the bottom strip,
// the overlays that turn a drop or an armed click on a knob into a route, and
// the modulation ranges every reachable knob draws. Knobs are found by their
// binding, so a page needs no registration call; a page may still register a
// control of its own with registerModulationTarget.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/FxSlotNumbers.h"

#include "editor/EditorVisibility.h"
#include "editor/ModulationNames.h"
#include "editor/UndoStepNames.h"
#include "editor/pages/modulation/ModRouteEdits.h"
#include "editor/quickmod/ModulationRange.h"
#include "editor/quickmod/QuickModulationTargets.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ModRouteCodes.h"
#include "processor/PerformanceRules.h"
#include "ui/ComponentProperties.h"
#include "ui/LanguageTypography.h"
#include "ui/LiteralTexts.h"
#include "ui/ParameterBinding.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
using kvane::ui::translatable;
namespace props = kvane::ui::props;

// bankControl and modTargetName are read from the knobs themselves. The other three are written on
// the overlays, and bankControl is copied there too, so that the refreshes can read it without
// going back to the knob.
const juce::Identifier modDestinationProperty ("modDestination"), fxModDestinationProperty ("fxModDestination"),
    scopeCompatibleProperty ("scopeCompatible"), bankControlProperty ("bankControl"), modTargetNameProperty ("modTargetName");

// Route value slots of the cache, in its order.
enum RouteValue
{
    enabledValue,
    sourceValue,
    destinationValue,
    fxTargetValue,
    amountValue,
    polarityValue,
    viaValue,
    synthTargetCodeValue,
    fxTargetCodeValue,
    fxTargetWideValue
};
// Must keep the order of RouteValue: the cache is filled by the index into this array and read by
// enumerator, so swapping two entries here would make one parameter pass for another.
const char* const routeValueSuffixes[] { "Enabled", "Source", "Destination", "FxTarget", "Amount",
                                         "Polarity", "Via", "SynthTargetCode", "FxTargetCode", "FxTargetWide" };

// A missing parameter reads as 0, which for a source means that the route is skipped.
float load (std::atomic<float>* value) { return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f; }
// Converting NaN or a float beyond int's range is undefined, so anything not finite gives 0 and
// the rest is clamped first. 3.9 becomes 3 and -0.5 becomes 0.
int truncated (float value) { return std::isfinite (value) ? (int) std::clamp (value, -1.0e6f, 1.0e6f) : 0; }
} // namespace

// Builds the strip's controls first and looks for the knobs last, since the highlights and ranges
// read the selected source and the overlays. The existence of the drag button also tells
// retargetQuickModulation() that this has run.
void KorvaneAudioProcessorEditor::setupModulationInteraction()
{
    auto& q = quickModulation;
    q.modulationSourceLabel.setText ("MOD SOURCE", juce::dontSendNotification);
    q.modulationSourceLabel.setJustificationType (juce::Justification::centredRight);
    q.modulationSourceLabel.setColour (juce::Label::textColourId, lookAndFeel.getPalette().textMuted);
    addAndMakeVisible (q.modulationSourceLabel);

    q.modulationSourceBox.setComponentID ("quickMod.source");
    // The item id is source + 1, so source 1 has id 2. Source 0 is left out, as there is nothing
    // to assign from it. refreshQuickModulationSourceNames() relies on the same offset.
    for (int source = 1; source <= kvane::lastModSource; ++source)
        q.modulationSourceBox.addItem (quickModulationSourceItem (source), source + 1); // catalogue: composed in the language
    // Every item stands as composed: the look-and-feel does not look it up again.
    kvane::ui::showTextAsTyped (q.modulationSourceBox);
    // Id 2 is source 1, so a real source is selected from the start.
    q.modulationSourceBox.setSelectedId (2, juce::dontSendNotification);
    q.modulationSourceBox.setTooltip ("Select a modulation source, then drag DRAG MOD onto a highlighted destination knob. [G]=global, [P]=per voice.");
    q.modulationSourceBox.onChange = [this] { refreshModulationTargetHighlights(); };
    addAndMakeVisible (q.modulationSourceBox);

    q.modulationDragButton = std::make_unique<KorvaneModulationDragButton>();
    // A callback and not a stored number, so the button gets the source selected at the moment it
    // asks.
    q.modulationDragButton->selectedSource = [this] { return quickModulation.selectedSource(); };
    q.modulationDragButton->setComponentID ("quickMod.assign");
    q.modulationDragButton->setTooltip ("Drag the selected modulation source onto a highlighted knob.");
    kvane::ui::setButtonRole (*q.modulationDragButton, 1);
    // The message is chosen before the state is flipped, so modulationAssignArmed still holds the
    // old state here: armed means that this click cancels, not armed means that it starts an
    // assignment.
    q.modulationDragButton->onClick = [this] {
        // catalogue: translated here, with the source's name in it
        showTransientStatus (quickModulation.modulationAssignArmed ? juce::String (translatable ("MOD ASSIGNMENT CANCELLED"))
                                                   : kvane::ui::translateWithArgs ("SELECT TARGET: %1 > click a highlighted control",
                                                                                   { quickModulation.modulationSourceBox.getText() }),
                             false);
        updateModulationArmButton (! quickModulation.modulationAssignArmed);
    };
    addAndMakeVisible (*q.modulationDragButton);

    discoverModulationTargets();
    refreshModulationRangeIndicators();
    // The PERFORMANCE page was built before this source list existed: the
    // macros' names reach it now (a later rename through the slow refresh).
    refreshMacroAssignments (true);
}

// Gives the item text for one source: the shown name followed by a scope tag, where a scope that
// is neither global nor per voice gets [G/P]. Sources 8 to 15 are macros 0 to 7 and take the
// processor's macro name instead of the translated one.
juce::String KorvaneAudioProcessorEditor::quickModulationSourceItem (int source) const
{
    const auto scope = kvane::getModSourceInfo (source).scope;
    const char* tag = scope == kvane::ModSourceScope::global ? "  [G]" : scope == kvane::ModSourceScope::perVoice ? "  [P]" : "  [G/P]";
    // A macro goes by its name, which stands as it is (macro m is source m + 8).
    if (const int macro = source - 8; macro >= 0 && macro < 8)
        return kvane::ui::shownMacroName (korvaneProcessor.getMacroName (macro), macro) + tag;
    return kvane::editor::shownModSourceName (source) + tag;
}

void KorvaneAudioProcessorEditor::refreshQuickModulationSourceNames()
{
    // The box passes item ids, and id - 1 undoes the source + 1 of the set-up.
    kvane::ui::rewriteItemTexts (quickModulation.modulationSourceBox, [this] (int id) { return quickModulationSourceItem (id - 1); });
}

// Fixed coordinates in one row: the label ends at 1034, the box runs from 1038 to 1208 and the
// button starts at 1214. The button is checked because it does not exist until
// setupModulationInteraction() has made it.
void KorvaneAudioProcessorEditor::layoutQuickModulation()
{
    quickModulation.modulationSourceLabel.setBounds (952, 977, 82, 20);
    quickModulation.modulationSourceBox.setBounds (1038, 976, 170, 22);
    if (quickModulation.modulationDragButton != nullptr)
        quickModulation.modulationDragButton->setBounds (1214, 976, 96, 22);
}

// Gives a knob its overlay, or updates the one it has, so a knob never gets two. The overlay
// becomes a sibling of the knob inside the same parent, which is why a knob without a parent is
// refused with a null result.
KorvaneModulationTargetOverlay* KorvaneAudioProcessorEditor::registerModulationTarget (juce::Slider& slider, int destination,
                                                                                     const juce::String& name, int fxTarget)
{
    if (slider.getParentComponent() == nullptr)
        return nullptr;
    auto& q = quickModulation;
    if (auto* existing = q.overlayFor (slider))
    {
        // A direct registration takes the knob over from discovery: discoverModulationTargets()
        // skips overlays that do not follow their binding, so it will not overwrite the target set
        // here.
        existing->followsBinding = false;
        existing->destination = destination;
        existing->fxTarget = fxTarget;
        existing->targetName = name;
        existing->getProperties().set (modDestinationProperty, destination);
        existing->getProperties().set (fxModDestinationProperty, fxTarget);
        return existing;
    }

    auto overlay = std::make_unique<KorvaneModulationTargetOverlay> (slider);
    auto* o = overlay.get();
    o->destination = destination;
    o->fxTarget = fxTarget;
    o->targetName = name;
    // The overlay's callback may run when the knob is gone, disabled or hidden, so it holds a safe
    // pointer and checks all three at the time of the drop. A plain reference could dangle.
    juce::Component::SafePointer<juce::Slider> safeSlider (&slider);
    o->assignRoute = [this, safeSlider] (int source, int d, int f) {
        if (safeSlider != nullptr && safeSlider->isEnabled() && safeSlider->isVisible())
            assignModulationRoute (source, d, f);
        else
            showRouteStatus ("ROUTE BLOCKED: this control is inactive in the current mode.", 1);
    };
    o->selectedSource = [this] { return quickModulation.selectedSource(); };
    o->disarm = [this] { updateModulationArmButton (false); };
    // The id joins the destination and the number of overlays held before this one, so a first
    // overlay for destination 5 is "mod.target.5.0". It is set once: a later change of target
    // updates the properties but not the id.
    o->setComponentID ("mod.target." + juce::String (destination) + "." + juce::String ((int) q.modulationTargetOverlays.size()));
    o->getProperties().set (modDestinationProperty, destination);
    o->getProperties().set (fxModDestinationProperty, fxTarget);
    // Added without being shown; refreshModulationTargetHighlights() makes it visible during a
    // drag or an armed assignment.
    slider.getParentComponent()->addChildComponent (o);
    o->followTarget();
    q.byTarget[&slider] = o;
    // The vector owns the overlay, while byTarget only points to it. Moving the unique_ptr does
    // not move the overlay itself, so the pointer stored above and the one returned stay valid.
    q.modulationTargetOverlays.push_back (std::move (overlay));
    return o;
}

// Brings the overlays in line with the knobs in three passes: drop those whose knob is gone, add
// one for each newly found knob, then read the target again for those that follow their binding.
// It can run at any refresh, since a knob that already has an overlay is passed over in the second
// pass and updated in the third.
void KorvaneAudioProcessorEditor::discoverModulationTargets()
{
    auto& tree = korvaneProcessor.getParameterTree();
    auto& q = quickModulation;

    // Knobs whose target died go with their overlays.
    for (auto it = q.modulationTargetOverlays.begin(); it != q.modulationTargetOverlays.end();)
    {
        if ((*it)->target != nullptr)
        {
            ++it;
            continue;
        }
        // The dead knob's address is no longer known from the overlay, so the entry is searched by
        // its value. It has to go before the overlay is destroyed, or a new knob at the same
        // address would find a dangling pointer.
        for (auto entry = q.byTarget.begin(); entry != q.byTarget.end(); ++entry)
            if (entry->second == it->get())
            {
                q.byTarget.erase (entry);
                break;
            }
        it = q.modulationTargetOverlays.erase (it);
    }

    // What a found knob reaches now: FX slot editor dials the selected slot's
    // parameter, every other knob its bound parameter's destination.
    const int slot = juce::jlimit (0, 15, fx.selectedFxSlot);
    const int kind = korvaneProcessor.getFxSlotKind (slot);
    const auto numbers = kvane::editor::shownFxSlotNumbers (korvaneProcessor);
    const auto targetOf = [slot, kind, &numbers] (const juce::Slider& slider) {
        kvane::editor::QuickModulationTarget target;
        const auto& properties = slider.getProperties();
        // A bank dial is judged by its position and the selected slot's kind, even if it also
        // carries a parameter id. A knob with neither a bank position nor a known parameter keeps
        // the default target.
        if (properties.contains (bankControlProperty))
        {
            target.fxTarget = kvane::fxBankControlTargetCode (slot, kind, (int) properties[bankControlProperty]);
            target.name = kvane::getFxModDestinationName (target.fxTarget);
        }
        else if (const auto found = kvane::editor::quickModulationTargetFor (properties[props::kvaneParameterId].toString()))
            target = *found;
        // A page may name its knob's target itself: one parameter can have a
        // knob on two pages under two captions.
        if (const auto* name = properties.getVarPointer (modTargetNameProperty); name != nullptr && name->toString().isNotEmpty())
            target.name = name->toString();
        // An FX slot goes by the number its row shows.
        target.name = kvane::editor::renumberFxSlotName (target.name, numbers);
        return target;
    };

    for (const auto& bound : kvane::ui::boundSliderRegistry())
    {
        // The registry can list knobs bound to another parameter tree; those are not this editor's
        // to modulate.
        if (bound.state != &tree)
            continue;
        auto* slider = dynamic_cast<juce::Slider*> (bound.control.getComponent());
        if (slider == nullptr || q.overlayFor (*slider) != nullptr || ! content.isParentOf (slider))
            continue;
        const auto target = targetOf (*slider);
        // A knob that reaches nothing gets no overlay. A bank dial gets one even then, because its
        // target depends on the slot and its kind and may be a real one at a later pass.
        if (target.destination == 0 && target.fxTarget == 0 && ! slider->getProperties().contains (bankControlProperty))
            continue;
        if (auto* overlay = registerModulationTarget (*slider, target.destination, target.name, target.fxTarget))
            overlay->followsBinding = true;
    }

    for (auto& overlay : q.modulationTargetOverlays)
    {
        if (! overlay->followsBinding || overlay->target == nullptr)
            continue;
        const auto& properties = overlay->target->getProperties();
        // Copied on every pass, also for overlays just added, because the highlights and the
        // ranges look for this property on the overlay.
        if (properties.contains (bankControlProperty))
            overlay->getProperties().set (bankControlProperty, properties[bankControlProperty]);
        const auto target = targetOf (*overlay->target);
        if (target.destination != overlay->destination || target.fxTarget != overlay->fxTarget)
        {
            overlay->destination = target.destination;
            overlay->fxTarget = target.fxTarget;
            overlay->getProperties().set (modDestinationProperty, target.destination);
            overlay->getProperties().set (fxModDestinationProperty, target.fxTarget);
        }
        // Set even when both codes are unchanged, since the number that the rack shows for a slot
        // can change while the target stays the same.
        overlay->targetName = target.name;
    }
}

// Stores the state before the refresh at the end, which reads it to show, arm or hide the
// overlays. Passing false is also how an overlay's disarm callback ends the assignment.
void KorvaneAudioProcessorEditor::updateModulationArmButton (bool armed)
{
    auto& q = quickModulation;
    q.modulationAssignArmed = armed;
    if (q.modulationDragButton != nullptr)
    {
        q.modulationDragButton->setButtonText (armed ? translatable ("SELECT TARGET") : translatable ("DRAG MOD"));
        q.modulationDragButton->setTooltip (armed ? translatable ("Assignment armed: click a highlighted modulation destination, or click this button again to cancel.")
                                        : translatable ("Drag the selected modulation source onto a highlighted knob. A short click arms click-to-assign mode."));
    }
    refreshModulationTargetHighlights();
}

void KorvaneAudioProcessorEditor::refreshModulationTargetHighlights()
{
    auto& q = quickModulation;
    // A drag and an armed click share one display: either is enough to show the targets.
    const bool active = q.modulationDragActive || q.modulationAssignArmed;
    const int source = q.selectedSource();
    const bool poly = kvane::getModSourceScope (korvaneProcessor.getParameterTree(), source) == 1;
    const int kind = korvaneProcessor.getFxSlotKind (juce::jlimit (0, 15, fx.selectedFxSlot));
    const auto sourceText = q.modulationSourceBox.getText();
    for (auto& overlay : q.modulationTargetOverlays)
    {
        if (overlay->target == nullptr)
            continue;
        overlay->armed = q.modulationAssignArmed;
        overlay->setMouseCursor (q.modulationAssignArmed ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        // Synth destinations (fxTarget 0) accept any source. For an FX target the answer depends
        // on whether the selected source runs per voice.
        overlay->compatible = overlay->fxTarget == 0 || kvane::canModRouteReachFxTarget (overlay->fxTarget, poly);
        overlay->getProperties().set (scopeCompatibleProperty, overlay->compatible);
        // The scope is tested first, so a knob that is both out of reach and inactive gets the
        // hint about the source.
        const char* tail = ! overlay->compatible ? translatable ("FX requires a Global source. Set the LFO/MSEG Scope to Global in MOD, or select a Macro/Mod Wheel.")
                           : overlay->target->isEnabled() ? translatable ("Release here to assign; a highlighted target can also be clicked.")
                                                          : translatable ("This control is inactive in the current mode.");
        // The line is composed in the language here (it has no entry of its
        // own), so the tooltip window shows it as it stands.
        const auto sentence = kvane::ui::translate (tail); // catalogue: a sentence marked above
        overlay->setTooltip (sourceText + " > " + kvane::editor::shownModulationName (overlay->targetName) + ". " + sentence);
        kvane::ui::showTooltipAsTyped (*overlay);
        // Outside a drag or an armed assignment the overlay lets the mouse through, so the knob
        // under it can be turned as usual.
        overlay->setInterceptsMouseClicks (active, active);

        bool permitted = true;
        if (overlay->getProperties().contains (bankControlProperty))
        {
            // Kinds 0-10 have no modulatable dials; the character kinds only their first four.
            const int control = (int) overlay->getProperties()[bankControlProperty];
            // With kind 12, control 3 is permitted and control 4 is not; with kind 14 every
            // control is, and with kind 10 none.
            permitted = kind > 13 || (kind >= 11 && control < 4);
        }
        // Compatibility and the enabled state are left out on purpose of this test: such a target
        // still appears, and its tooltip says why it cannot be used.
        overlay->setVisible (active && overlay->hasTarget() && overlay->target->isVisible() && permitted);
        if (active)
            overlay->toFront (false);
        overlay->repaint();
    }
}

// Works in two steps: collect the enabled routes into plain values, then sum them for each visible
// knob and store the result in the knob's properties. Does nothing while the editor is hidden.
void KorvaneAudioProcessorEditor::refreshModulationRangeIndicators()
{
    if (! kvane::editor::isVisibleInHierarchy (*this))
        return;
    auto& tree = korvaneProcessor.getParameterTree();
    auto& q = quickModulation;
    if (! q.routeValueCacheReady)
    {
        // The pointers stay valid as long as the tree does, so building the ids and looking them
        // up happens once. Route ids count from 1 while the cache counts from 0: row 0 holds the
        // values of route 1.
        for (int route = 0; route < kvane::numModRoutes; ++route)
            for (size_t k = 0; k < q.routeValueCache[0].size(); ++k)
                q.routeValueCache[(size_t) route][k] = tree.getRawParameterValue (kvane::modRouteParameterId (route + 1, routeValueSuffixes[k]));
        q.routeValueCacheReady = true;
    }

    // The enabled routes, once for every knob.
    std::vector<kvane::editor::RangeRoute> routes;
    routes.reserve (kvane::numModRoutes);
    for (int route = 0; route < kvane::numModRoutes; ++route)
    {
        const auto& v = q.routeValueCache[(size_t) route];
        // A switch parameter is stored as a float, so 0.5 divides off from on. A missing parameter
        // counts as off.
        if (v[enabledValue] == nullptr || load (v[enabledValue]) < 0.5f)
            continue;
        const int source = truncated (load (v[sourceValue]));
        // Source 0 is no source, and a number above the last one would be out of range for the
        // scope lookup below.
        if (source < 1 || source > kvane::lastModSource)
            continue;
        kvane::editor::RangeRoute r;
        r.source = source;
        // A missing synth target code is passed as NaN, not as the 0 that load() would give, so
        // that it cannot be taken for a stored 0.
        r.destination = kvane::performance::modRouteDestination (v[synthTargetCodeValue] != nullptr ? load (v[synthTargetCodeValue]) : NAN,
                                                                 load (v[destinationValue]));
        r.fxTarget = kvane::performance::modRouteFxTarget (load (v[fxTargetWideValue]), load (v[fxTargetCodeValue]), load (v[fxTargetValue]));
        r.amount = load (v[amountValue]);
        r.polarity = juce::jlimit (0, 3, truncated (load (v[polarityValue])));
        const auto range = korvaneProcessor.getMacroRouteRange (route);
        r.macroRangeEnabled = range.enabled;
        r.macroMin = range.minimum;
        r.macroMax = range.maximum;
        // Reach is worked out for FX targets alone. It takes the via source into account as well
        // as the main one, and via is clamped first because its value comes straight from a
        // parameter.
        if (r.fxTarget != 0)
            r.reachable = kvane::canModRouteReachFxTarget (
                r.fxTarget, kvane::isSnapshotRoutePoly (tree, source, juce::jlimit (0, kvane::lastModSource, truncated (load (v[viaValue])))));
        routes.push_back (r);
    }

    const int kind = korvaneProcessor.getFxSlotKind (juce::jlimit (0, 15, fx.selectedFxSlot));
    for (auto& overlay : q.modulationTargetOverlays)
    {
        auto* slider = overlay->target.getComponent();
        // Hidden knobs are skipped, so their stored range is brought up to date by the first
        // refresh after they appear.
        if (slider == nullptr || ! overlay->hasTarget() || ! kvane::editor::isVisibleInHierarchy (*slider))
            continue;
        kvane::editor::RangeTarget target;
        target.destination = overlay->destination;
        target.fxTarget = overlay->fxTarget;
        // The ranges of kinds 11-13 and of the extended kinds (14 and up) show;
        // kinds 0-10 have no modulatable dials.
        if (overlay->getProperties().contains (bankControlProperty))
        {
            if (kind <= 10)
                continue;
            target.bankControl = (int) overlay->getProperties()[bankControlProperty];
        }
        // The unit is told from the knob's value suffix, so changing a dial's suffix to or from Hz
        // also changes this flag.
        target.hertz = slider->getTextValueSuffix().trim() == "Hz";
        target.controlSpan = slider->getMaximum() - slider->getMinimum();

        auto& properties = slider->getProperties();
        const auto sum = kvane::editor::sumModulationRange (routes, target);
        if (sum.count == 0)
        {
            // Read before the properties are removed, so that a knob whose last route has just
            // gone is repainted once, and one that had no range is not repainted at every refresh.
            const bool had = properties.contains (props::kvaneModRangeMin) || properties.contains (props::kvaneModRangeMax)
                             || properties.contains (props::kvaneModRouteCount);
            properties.remove (props::kvaneModRangeMin);
            properties.remove (props::kvaneModRangeMax);
            properties.remove (props::kvaneModRouteCount);
            if (had)
                slider->repaint();
            continue;
        }
        const double value = slider->getValue();
        // The knob's own mapping is handed over, so the range ends follow its skew and line up
        // with the position of its value.
        const auto positions = kvane::editor::modulationRangePositions (
            sum, target, value, slider->getMinimum(), slider->getMaximum(), slider->valueToProportionOfLength (value),
            [slider] (double v) { return slider->valueToProportionOfLength (v); });
        const juce::var minimum (positions.minimum), maximum (positions.maximum), count (sum.count);
        // Compared with what the knob already holds, because this runs periodically and an
        // unchanged range needs no repaint.
        if (properties[props::kvaneModRangeMin] != minimum || properties[props::kvaneModRangeMax] != maximum
            || properties[props::kvaneModRouteCount] != count)
        {
            properties.set (props::kvaneModRangeMin, minimum);
            properties.set (props::kvaneModRangeMax, maximum);
            properties.set (props::kvaneModRouteCount, count);
            slider->repaint();
        }
    }
}

// Leaves the edit itself to the free function of the same name, hence the full qualification. A
// negative route selects nothing and leaves the ranges alone, but a message that came with it is
// still shown.
void KorvaneAudioProcessorEditor::assignModulationRoute (int source, int destination, int fxTarget)
{
    const auto result = kvane::editor::assignModulationRoute (korvaneProcessor, source, destination, fxTarget);
    // The matrix may not exist yet, and the route is assigned all the same.
    if (result.route >= 0 && modulation.matrix != nullptr)
        modulation.matrix->selectRoute (result.route);
    if (result.route >= 0)
        refreshModulationRangeIndicators();
    if (result.message.text.isNotEmpty())
        showRouteStatus (result.message.text, result.message.kind);
}

void KorvaneAudioProcessorEditor::refreshQuickModulation()
{
    // The armed highlights follow later in the slow refresh, after the FX
    // slot editor has rebound its dials.
    discoverModulationTargets();
    // Comes after discovery, since the ranges are summed for the targets that the overlays hold at
    // that moment.
    refreshModulationRangeIndicators();
}

void KorvaneAudioProcessorEditor::retargetQuickModulation()
{
    // The pages bind their knobs once before quick modulation exists.
    if (quickModulation.modulationDragButton == nullptr)
        return;
    // A drop or an armed click right after the switch must reach the control
    // now shown, and its range and highlight must say so: no waiting for the
    // slow refresh.
    discoverModulationTargets();
    // Both refreshes read the targets just set by discovery, so they have to follow it.
    refreshModulationRangeIndicators();
    refreshModulationTargetHighlights();
}

void KorvaneAudioProcessorEditor::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails& details)
{
    // Other kinds of drag pass through here too; the prefix picks out those that carry a
    // modulation source.
    if (! details.description.toString().startsWith ("kvane-mod-source:"))
        return;
    quickModulation.modulationDragActive = true;
    refreshModulationTargetHighlights();
}

void KorvaneAudioProcessorEditor::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    // Cleared whatever was dragged, as a drag that never set the flag leaves it false anyway. If
    // the button is still armed, the refresh below keeps the targets on show.
    quickModulation.modulationDragActive = false;
    refreshModulationTargetHighlights();
    // A drop may have added or changed a route, so the ranges are drawn again at once.
    refreshModulationRangeIndicators();
}
