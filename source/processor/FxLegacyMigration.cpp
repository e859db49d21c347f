// Sounds from before the 16-slot rack kept one global set of settings per
// effect of a fixed chain. The state sync copies that set into every slot
// once; the FX RACK page's import turns the enabled chain into rack slots.

#include "processor/FxLegacyMigration.h"
#include "processor/KorvaneAudioProcessor.h"

#include "effects/FxRackSettings.h"

namespace kvane
{
const std::array<LegacyFxEffect, 5>& getLegacyFxChain() noexcept
{
    static const std::array<LegacyFxEffect, 5> chain { {
        { 1, "fxDistEnabled", "fxDistMix", { "DistMode", "DistDriveDb", "DistOutputDb" } },
        { 2, "fxChorusEnabled", "fxChorusMix", { "ChorusRateHz", "ChorusDepthMs", "ChorusDelayMs", "ChorusFeedback" } },
        { 3, "fxPhaserEnabled", "fxPhaserMix", { "PhaserRateHz", "PhaserDepth", "PhaserFeedback" } },
        { 4, "fxDelayEnabled", "fxDelayMix",
          { "DelayTimeLeftMs", "DelayTimeRightMs", "DelayFeedback", "DelayCrossFeedback", "DelayLowpassHz" } },
        { 5, "fxReverbEnabled", "fxReverbMix", { "ReverbSize", "ReverbDamping", "ReverbWidth", "ReverbPreDelayMs" } },
    } };
    return chain;
}

float getPreDelayDivisionBeats (int index) noexcept
{
    // The rack's block loop converts with the same table.
    return preDelayDivisionBeats (index);
}
} // namespace kvane

namespace
{
juce::String slotPrefix (int slot)
{
    return "fxSlot" + juce::String (juce::jlimit (0, 15, slot) + 1);
}

template <typename Visit>
void forEachLegacySetting (const kvane::LegacyFxEffect& effect, Visit visit)
{
    for (const auto* suffix : effect.settingSuffixes)
        if (suffix != nullptr)
            visit (juce::String (suffix));
}
} // namespace

float KorvaneAudioProcessor::getFxSlotReverbPreDelayMs (int slot) const
{
    const auto prefix = slotPrefix (slot);
    const auto read = [this, &prefix] (const char* suffix) {
        const auto* value = parameters.getRawParameterValue (prefix + suffix);
        return value != nullptr ? value->load() : 0.0f;
    };

    if (read ("ReverbPreDelaySync") < 0.5f)
        return read ("ReverbPreDelayMs");
    const auto beats = kvane::getPreDelayDivisionBeats ((int) read ("ReverbPreDelayDivision"));
    return (float) (beats * 60000.0f / (float) getDisplayTempo());
}

void KorvaneAudioProcessor::migrateLegacyFxToSlotParameters()
{
    // Only the settings move: kinds, switches, levels and mixes are the slots'.
    for (int s = 0; s < 16; ++s)
        for (const auto& effect : kvane::getLegacyFxChain())
            forEachLegacySetting (effect, [this, s] (const juce::String& suffix) {
                if (const auto* global = parameters.getRawParameterValue ("fx" + suffix))
                    setParameterValue (slotPrefix (s) + suffix, global->load());
            });
}

void KorvaneAudioProcessor::runDueLegacyFxMigration (juce::ValueTree& rack)
{
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->isThisTheMessageThread())
    {
        legacyFxMigrationPending.store (true);
        return;
    }

    // With no history (a restored project, a new instance) the move is no
    // edit of the user's: undoing it would put the settings back while the
    // tree says they moved, so it leaves no step. Inside an edit (a preset
    // load) it joins that edit's step.
    const bool insideAnEdit = undoManager.canUndo();
    migrateLegacyFxToSlotParameters();
    rack.setProperty ("bankSchema", 1, nullptr);
    parameters.copyState();
    if (! insideAnEdit)
        undoManager.clearUndoHistory();
}

void KorvaneAudioProcessor::convertLegacyFxToRack()
{
    struct Enabled
    {
        const kvane::LegacyFxEffect* effect;
        float mix;
    };
    std::vector<Enabled> enabled;
    for (const auto& effect : kvane::getLegacyFxChain())
    {
        const auto* on = parameters.getRawParameterValue (effect.switchId);
        const auto* mix = parameters.getRawParameterValue (effect.mixId);
        if (on != nullptr && mix != nullptr && on->load() >= 0.5f)
            enabled.push_back ({ &effect, mix->load() });
    }

    // One step: the clear and the fill are undone together.
    beginNamedUndoStep ("Clear FX rack");
    clearFxRackContents();
    fxRackTopology.routingTopology.store (0, std::memory_order_relaxed);
    getFxRackState().setProperty ("routingMode", 0, &undoManager);

    // After the clear every slot runs at its own position on branch A, so
    // the slots taken in order run in the chain's order.
    int slot = 0;
    for (const auto& [effect, mix] : enabled)
    {
        const auto prefix = slotPrefix (slot);
        setFxSlotKindParameters (slot, effect->kind);
        setParameterValue (prefix + "Enabled", 1.0f);
        setParameterValue (prefix + "Mix", mix);
        forEachLegacySetting (*effect, [this, &prefix] (const juce::String& suffix) {
            if (const auto* global = parameters.getRawParameterValue ("fx" + suffix))
                setParameterValue (prefix + suffix, global->load());
        });
        ++slot;
    }
    setParameterValue ("fxRackMode", 1.0f);
    endNamedUndoStep();
}
