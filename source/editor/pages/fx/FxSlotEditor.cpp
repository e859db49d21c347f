// The EFFECT EDITOR's one set of controls (MODE, OPTION 1-3, PARAM 1-16)
// re-labelled and re-bound to whatever kind the selected slot holds.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/pages/fx/FxSlotEditorTable.h"

#include "effects/ExtendedFxDescriptors.h"
#include "effects/FxKinds.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"
#include "ui/Translate.h"

#include <algorithm>

namespace
{
// The captions of a control that cannot be used are drawn at 0.45 through
// their alpha alone: they stay enabled, since a disabled label is dimmed once
// more by the look-and-feel.
void dimCaption (juce::Label& caption, bool usable) { caption.setAlpha (usable ? 1.0f : 0.45f); }

juce::String slotPrefix (int slot) { return "fxSlot" + juce::String (slot + 1); }

void configureChoice (juce::ComboBox& box, juce::Label& caption, const kvane::editor::fx::ChoiceSpec& spec)
{
    box.clear (juce::dontSendNotification);
    for (int i = 0; i < spec.items.size(); ++i)
        box.addItem (spec.items[i], i + 1); // catalogue: the kind table's items, marked where they are defined
    caption.setText (spec.caption, juce::dontSendNotification); // catalogue: the kind table's caption
    box.setTitle (kvane::ui::withoutContext (spec.caption));
    box.setTooltip (spec.tooltip); // catalogue: the kind table's tooltip
}
} // namespace

void KorvaneAudioProcessorEditor::bindFxParameterControl (int k, const juce::String& caption, const juce::String& suffix,
                                                          const juce::String& parameterName)
{
    auto& dial = fx.params[(size_t) k];
    fx.paramCaptions[(size_t) k].setText (caption, juce::dontSendNotification); // catalogue: the kind table's caption
    dial.setTitle (kvane::ui::withoutContext (caption));
    // catalogue: the caption is the kind table's, marked where it is defined
    dial.setTooltip (kvane::ui::translateWithArgs ("%1 - independent control stored in this FX slot.", { kvane::ui::translate (caption) }));
    dial.setTextValueSuffix (suffix);
    fx.paramBindings[(size_t) k].reset();
    fx.paramBindings[(size_t) k] = kvane::ui::attachParameterSlider (korvaneProcessor.getParameterTree(),
                                                                     slotPrefix (fx.boundSlotInProgress) + parameterName, dial);
}

void KorvaneAudioProcessorEditor::releaseFxSlotControls()
{
    kvane::ui::releaseParameterControl (fx.modeBinding.get());
    fx.modeBinding.reset();
    for (auto& binding : fx.optionBindings)
    {
        kvane::ui::releaseParameterControl (binding.get());
        binding.reset();
    }
    for (auto& binding : fx.paramBindings)
    {
        kvane::ui::releaseParameterControl (binding.get());
        binding.reset();
    }
    fx.boundSlot = fx.boundKind = -1;
}

void KorvaneAudioProcessorEditor::hideFxSlotEditorControls()
{
    fx.mode.setVisible (false);
    fx.modeCaption.setVisible (false);
    for (int k = 0; k < 3; ++k)
    {
        fx.options[(size_t) k].setVisible (false);
        fx.optionCaptions[(size_t) k].setVisible (false);
    }
    for (int k = 0; k < 16; ++k)
    {
        fx.params[(size_t) k].setVisible (false);
        fx.paramCaptions[(size_t) k].setVisible (false);
    }
}

void KorvaneAudioProcessorEditor::bindFxSlotControls()
{
    const int s = juce::jlimit (0, 15, fx.selectedFxSlot);
    const int kind = korvaneProcessor.getFxSlotKind (s);
    const auto controls = kvane::editor::fx::controlsForKind (kind);
    auto& tree = korvaneProcessor.getParameterTree();

    bool rebound = false;
    if (s != fx.boundSlot || kind != fx.boundKind)
    {
        // No modulation display of the old target may remain.
        for (auto& dial : fx.params)
            for (const auto* key : { &kvane::ui::props::kvaneModRangeMin, &kvane::ui::props::kvaneModRangeMax,
                                     &kvane::ui::props::kvaneModRouteCount, &kvane::ui::props::kvaneModLivePosition })
                dial.getProperties().remove (*key);
        releaseFxSlotControls();

        fx.boundSlotInProgress = s;
        const auto prefix = slotPrefix (s);
        if (controls.mode.present)
        {
            configureChoice (fx.mode, fx.modeCaption, controls.mode);
            fx.modeBinding = kvane::ui::attachComboBox (tree, prefix + controls.mode.parameterName, fx.mode);
        }
        for (int k = 0; k < 3; ++k)
            if (const auto& spec = controls.options[(size_t) k]; spec.present)
            {
                configureChoice (fx.options[(size_t) k], fx.optionCaptions[(size_t) k], spec);
                fx.optionBindings[(size_t) k] = kvane::ui::attachComboBox (tree, prefix + spec.parameterName, fx.options[(size_t) k]);
            }
        for (size_t k = 0; k < controls.params.size() && k < 16; ++k)
        {
            const auto& spec = controls.params[k];
            bindFxParameterControl ((int) k, spec.caption, spec.suffix, spec.parameterName);
            if (spec.tooltip.isNotEmpty())
                fx.params[k].setTooltip (spec.tooltip); // catalogue: the kind table's tooltip, marked where it is defined
        }
        // The PARAM dials' quick-modulation targets follow the slot and kind.
        for (int b = 0; b < 16; ++b)
            fx.params[(size_t) b].getProperties().set ("fxModDestination", kvane::editor::fx::fxParamModulationCode (s, b, kind));
        fx.boundSlot = s;
        fx.boundKind = kind;
        rebound = true;
    }

    // Visibility, every pass.
    fx.mode.setVisible (controls.mode.present);
    fx.modeCaption.setVisible (controls.mode.present);
    for (int k = 0; k < 3; ++k)
    {
        const bool shown = controls.options[(size_t) k].present;
        fx.options[(size_t) k].setVisible (shown);
        fx.optionCaptions[(size_t) k].setVisible (shown);
    }
    for (int k = 0; k < 16; ++k)
    {
        const bool shown = k < (int) controls.params.size() && controls.params[(size_t) k].shown;
        fx.params[(size_t) k].setVisible (shown);
        fx.paramCaptions[(size_t) k].setVisible (shown);
    }
    updateFxTempoSyncControls();
    // Shown and enabled as they now are, the dials are quick-modulation
    // targets of the new slot's parameters at once.
    if (rebound)
        retargetQuickModulation();
}

void KorvaneAudioProcessorEditor::updateFxTempoSyncControls()
{
    const int s = juce::jlimit (0, 15, fx.selectedFxSlot);
    const int kind = korvaneProcessor.getFxSlotKind (s);
    const auto controls = kvane::editor::fx::controlsForKind (kind);
    const bool hasSwitch = controls.syncParameterName.isNotEmpty();
    const bool synced = hasSwitch
                        && kvane::readParameterOrZero (korvaneProcessor.getParameterTree(), slotPrefix (s) + controls.syncParameterName) >= 0.5f;

    // An extended kind's mode reads only some of its rows; the others are
    // shown disabled while that mode holds. The mode is the one the MODE box
    // shows, so the dials follow it the moment it changes.
    const bool extended = kvane::isExtendedFxKind (kind);
    const int shownMode = fx.mode.getSelectedItemIndex();
    const int mode = shownMode >= 0 ? shownMode
                                    : (int) kvane::readParameterOrZero (korvaneProcessor.getParameterTree(),
                                                                        slotPrefix (s) + controls.mode.parameterName);

    for (int k = 0; k < 16; ++k)
    {
        const bool disabled = synced && std::find (controls.syncedParams.begin(), controls.syncedParams.end(), k) != controls.syncedParams.end();
        enablement.setRule (fx.params[(size_t) k], "fxTempoSync", ! disabled);
        enablement.setRule (fx.params[(size_t) k], "fxMode", ! extended || kvane::extendedFxModeReads (kind, mode, k));
        dimCaption (fx.paramCaptions[(size_t) k], enablement.isAllowed (fx.params[(size_t) k]));
    }
    for (int k = 0; k < 3; ++k)
    {
        // The divisions only work in Host Sync; the switch itself always works.
        const bool disabled = k > 0 && hasSwitch && ! synced;
        enablement.setRule (fx.options[(size_t) k], "fxTempoSync", ! disabled);
        dimCaption (fx.optionCaptions[(size_t) k], enablement.isAllowed (fx.options[(size_t) k]));
    }
}
