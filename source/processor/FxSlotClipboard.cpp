// Copy and paste of whole rack slots, and the A/B snapshot of each slot that
// the FX performance panel compares against.

#include "processor/KorvaneAudioProcessor.h"

#include "effects/FxKinds.h"

namespace kvane
{
// The order of the names is the record's layout: captureFxSlot puts the value of name i into
// classicSettings[i], and restoreFxSlot writes that element back under the same name. Reordering
// the list changes what the elements of a record mean.
const std::array<const char*, FxSlotClipboard::numClassicSettings>& getFxClassicSettingSuffixes() noexcept
{
    // The list holds exactly numClassicSettings names. A shorter list would still compile and
    // leave null pointers at its end, which both loops would turn into strings, so a name and the
    // constant are added or removed together.
    static const std::array<const char*, FxSlotClipboard::numClassicSettings> suffixes {
        "DistMode", "DistDriveDb", "DistOutputDb", "ChorusRateHz", "ChorusDepthMs", "ChorusDelayMs",
        "ChorusFeedback", "PhaserRateHz", "PhaserDepth", "PhaserFeedback", "DimensionRateHz", "DimensionDepthMs",
        "DimensionDelayMs", "DimensionWidth", "FlangerRateHz", "FlangerDepthMs", "FlangerDelayMs", "FlangerFeedback",
        "FlangerStereoPhase", "DelayTimeLeftMs", "DelayTimeRightMs", "DelayFeedback", "DelayCrossFeedback",
        "DelayLowpassHz", "ReverbSize", "ReverbDamping", "ReverbWidth", "ReverbPreDelayMs", "EqLowFrequencyHz",
        "EqLowGainDb", "EqMidFrequencyHz", "EqMidGainDb", "EqMidQ", "EqHighFrequencyHz", "EqHighGainDb",
        "CompressorThresholdDb", "CompressorRatio", "CompressorAttackMs", "CompressorReleaseMs", "CompressorKneeDb",
        "CompressorMakeupDb", "LimiterThresholdDb", "LimiterCeilingDb", "LimiterReleaseMs", "LimiterKneeDb",
        "DelayRouting", "DelayTempoSync", "DelaySyncLeftDivision", "DelaySyncRightDivision", "ReverbInputMode",
        "ReverbPreDelaySync", "ReverbPreDelayDivision", "ReactorTwist", "ReactorBodyHz", "ReactorBite",
        "ReactorCoupling", "ReactorKeepLow", "ReactorCharacter", "ReactorQuality", "FerrixMetal", "FerrixToneHz",
        "FerrixAttack", "FerrixRaw", "FerrixKeepLow", "FerrixQuality", "ThermionHeat", "ThermionBody",
        "ThermionPressure", "ThermionToneHz", "ThermionKeepLow", "ThermionMode"
    };
    return suffixes;
}
} // namespace kvane

namespace
{
// Slots count from 0 in code and from 1 in parameter names: slot 0 gives "fxSlot1". An
// out-of-range slot takes the nearest valid one, so 20 gives "fxSlot16".
juce::String slotPrefix (int slot)
{
    return "fxSlot" + juce::String (juce::jlimit (0, 15, slot) + 1);
}
} // namespace

// Captures the settings of every classic and extended effect, not just those of the kind in use,
// so a pasted slot also brings along what its other kinds were set to.
kvane::FxSlotClipboard KorvaneAudioProcessor::captureFxSlot (int slot) const
{
    const auto prefix = slotPrefix (slot);
    const auto read = [this, &prefix] (const juce::String& suffix, float fallback) {
        // An ID without a parameter yields the caller's fallback instead of a null dereference.
        const auto* value = parameters.getRawParameterValue (prefix + suffix);
        return value != nullptr ? value->load() : fallback;
    };

    kvane::FxSlotClipboard record;
    record.hasData = true;
    record.kind = getFxSlotKind (slot);
    record.enabled = (std::int32_t) read ("Enabled", 1.0f);
    record.inputDb = read ("InputDb", 0.0f);
    record.outputDb = read ("OutputDb", 0.0f);
    record.mix = read ("Mix", 100.0f);
    record.branch = getFxSlotBranch (slot);
    record.quality = (std::int32_t) read ("Quality", 0.0f);

    const auto& classic = kvane::getFxClassicSettingSuffixes();
    for (size_t i = 0; i < classic.size(); ++i)
        record.classicSettings[i] = read (classic[i], 0.0f);

    // Extended kinds form one contiguous range, so subtracting the first kind gives the array
    // index. The restore loop uses the same offset.
    for (int kind = kvane::firstExtendedFxKind; kind <= kvane::lastExtendedFxKind; ++kind)
    {
        const auto& d = kvane::getExtendedFxDescriptor (kind);
        const juce::String stem (d.id);
        auto& entry = record.extendedSettings[(size_t) (kind - kvane::firstExtendedFxKind)];
        entry.mode = (std::int32_t) read (stem + "Mode", 0.0f);
        entry.sync = read (stem + "Sync", 0.0f) >= 0.5f;
        entry.division = (std::int32_t) read (stem + "Division", 6.0f);
        // Parameter names count from P1 while values counts from 0. Elements past the descriptor's
        // parameterCount keep their initial 0.
        for (int k = 0; k < d.parameterCount; ++k)
            entry.values[(size_t) k] = read (stem + "P" + juce::String (k + 1), 0.0f);
    }
    return record;
}

// Does not look at hasData: an empty record would overwrite the slot with the record's initial
// values, so callers test it first. All writes sit between the begin and end of one named undo
// step.
void KorvaneAudioProcessor::restoreFxSlot (int slot, const kvane::FxSlotClipboard& record)
{
    const auto prefix = slotPrefix (slot);
    const auto write = [this, &prefix] (const juce::String& suffix, float value) {
        setParameterValue (prefix + suffix, value);
    };

    // The position and the hold pedal settings stay the target's.
    beginNamedUndoStep ("Paste FX slot");
    // The record holds one resolved kind, which is spread over three parameters again: kind 7
    // writes Type 0, TypeV2 8 and TypeCode 8.
    setFxSlotKindParameters (slot, record.kind);
    write ("Enabled", (float) record.enabled);
    write ("InputDb", record.inputDb);
    write ("OutputDb", record.outputDb);
    write ("Mix", record.mix);
    write ("Quality", (float) record.quality);
    // The branch is a property of the rack tree, not a parameter, so it takes its own path, which
    // updates the tree through the undo manager and the audio thread's copy.
    writeFxSlotBranch (slot, record.branch);

    const auto& classic = kvane::getFxClassicSettingSuffixes();
    for (size_t i = 0; i < classic.size(); ++i)
        write (classic[i], record.classicSettings[i]);

    for (int kind = kvane::firstExtendedFxKind; kind <= kvane::lastExtendedFxKind; ++kind)
    {
        const auto& d = kvane::getExtendedFxDescriptor (kind);
        const juce::String stem (d.id);
        const auto& entry = record.extendedSettings[(size_t) (kind - kvane::firstExtendedFxKind)];
        write (stem + "Mode", (float) entry.mode);
        write (stem + "Sync", entry.sync ? 1.0f : 0.0f);
        write (stem + "Division", (float) entry.division);
        for (int k = 0; k < d.parameterCount; ++k)
            write (stem + "P" + juce::String (k + 1), entry.values[(size_t) k]);
    }
    endNamedUndoStep();
}

//==============================================================================
void KorvaneAudioProcessor::copyFxSlot (int slot)
{
    fxSlotClipboard = captureFxSlot (slot);
}

bool KorvaneAudioProcessor::pasteFxSlot (int slot)
{
    // Tested before restoring, so that an empty clipboard opens no undo step and changes nothing.
    if (! fxSlotClipboard.hasData)
        return false;
    restoreFxSlot (slot, fxSlotClipboard);
    return true;
}

void KorvaneAudioProcessor::storeFxSlotSnapshot (int slot)
{
    // The clipboard is the user's: a snapshot never disturbs it.
    fxSlotSnapshots[(size_t) juce::jlimit (0, 15, slot)] = captureFxSlot (slot);
}

void KorvaneAudioProcessor::swapFxSlotSnapshot (int slot)
{
    // Storing clamps the slot index, but a swap ignores a bad one, as it does a slot without a
    // snapshot.
    if (slot < 0 || slot > 15 || ! fxSlotSnapshots[(size_t) slot].hasData)
        return;

    // Repeated swaps toggle between the live state and the stored one.
    const auto live = captureFxSlot (slot);
    // The snapshot is passed by reference, so it may be replaced only after the restore has
    // returned. The live state has to be captured before, because the restore overwrites it.
    restoreFxSlot (slot, fxSlotSnapshots[(size_t) slot]);
    fxSlotSnapshots[(size_t) slot] = live;
}

bool KorvaneAudioProcessor::hasFxSlotSnapshot (int slot) const noexcept
{
    return slot >= 0 && slot <= 15 && fxSlotSnapshots[(size_t) slot].hasData;
}
