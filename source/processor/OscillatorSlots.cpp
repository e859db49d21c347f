// Oscillator wavetable slots: which bank each of the four oscillators plays,
// the reload after a sound change and the controlled random choice of tables.

#include "processor/KorvaneAudioProcessor.h"

#include "processor/OscillatorSlotRules.h"
#include "services/diagnostics/DiagnosticService.h"

#include <algorithm>

namespace
{
const juce::String factoryCoreId ("factory:core");
const char* const slotKeys[4] = { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId", "oscDWavetableId" };

size_t slotIndex (int slot) noexcept
{
    return (size_t) juce::jlimit (0, 3, slot);
}
} // namespace

namespace kvane::oscillatorslots
{
std::uint32_t nextRandomState (std::uint32_t s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

int chooseRandomWavetables (const juce::StringArray& ids, std::uint32_t seed, float probability,
                            const std::function<juce::String (int)>& loadedId,
                            const std::function<bool (int, const juce::String&)>& tryLoad)
{
    const int count = ids.size();
    if (count < 2)
        return 0;

    std::uint32_t s = seed != 0 ? seed : 0x9E3779B9u;
    int changed = 0;
    for (int oscillator = 0; oscillator < 4; ++oscillator)
    {
        s = nextRandomState (s);
        if (static_cast<double> (s) / 4294967295.0 > static_cast<double> (probability))
            continue;

        s = nextRandomState (s);
        const int start = static_cast<int> (s % static_cast<std::uint32_t> (count));
        const auto current = loadedId (oscillator);
        for (int k = 0; k < count; ++k)
        {
            const auto& candidate = ids[(start + k) % count];
            if (candidate == current)
                continue;
            if (tryLoad (oscillator, candidate))
            {
                ++changed;
                break;
            }
        }
    }
    return changed;
}
} // namespace kvane::oscillatorslots

//==============================================================================
void KorvaneAudioProcessor::publishOscillatorBank (int slot, std::shared_ptr<const kvane::WavetableBank> bank)
{
    // The audio thread may still hold the replaced bank for the block it is
    // rendering; it is freed here on the message thread once it lets go.
    oscillatorBanks.publish ((int) slotIndex (slot), std::move (bank));
}

void KorvaneAudioProcessor::releaseRetiredWavetableBanks()
{
    oscillatorBanks.releaseRetired();
}

size_t KorvaneAudioProcessor::getNumRetiredWavetableBanks()
{
    return oscillatorBanks.numRetired();
}

bool KorvaneAudioProcessor::setOscillatorWavetable (int slot, const juce::String& id, juce::String& error, bool undoable)
{
    const auto index = slotIndex (slot);
    auto bank = wavetableLibrary.loadBank (id, error, true);
    if (bank == nullptr)
        return false;

    if (undoable)
        parameters.state.setProperty (slotKeys[index], id, &undoManager);

    publishOscillatorBank ((int) index, std::move (bank));
    oscillatorWavetableIds[index] = id;
    missingOscillatorWavetableIds[index] = {};
    parameters.state.setProperty (slotKeys[index], id, nullptr);
    return true;
}

juce::String KorvaneAudioProcessor::getOscillatorWavetableName (int slot) const
{
    if (const auto* entry = wavetableLibrary.findEntry (oscillatorWavetableIds[slotIndex (slot)]))
        return entry->name;
    return "Factory Core";
}

juce::String KorvaneAudioProcessor::getMissingOscillatorWavetableId (int slot) const
{
    return missingOscillatorWavetableIds[slotIndex (slot)];
}

void KorvaneAudioProcessor::playStoredOscillatorWavetable (size_t index, const juce::String& storedId)
{
    // The state keeps the id the sound names even while it cannot be played
    // (a moved or deleted user file): saving again must not lose the
    // reference, so that repair or a later rescan can bring it back.
    auto id = storedId;
    juce::String error;
    std::shared_ptr<const kvane::WavetableBank> bank;
    if (wavetableLibrary.findEntry (id) != nullptr)
        bank = wavetableLibrary.loadBank (id, error, true);
    if (bank == nullptr)
    {
        id = factoryCoreId;
        bank = wavetableLibrary.loadBank (id, error, true);
    }

    publishOscillatorBank ((int) index, std::move (bank));
    oscillatorWavetableIds[index] = id;
    missingOscillatorWavetableIds[index] = id == storedId ? juce::String() : storedId;
}

void KorvaneAudioProcessor::reloadOscillatorWavetableFromState (int slot, const juce::String& property)
{
    if (! parameters.state.hasProperty (property))
        parameters.state.setProperty (property, factoryCoreId, nullptr);
    playStoredOscillatorWavetable (slotIndex (slot), parameters.state.getProperty (property).toString());
}

bool KorvaneAudioProcessor::reloadOscillatorWavetableIfChanged (int slot, bool& catalogueRescanned)
{
    const auto index = slotIndex (slot);
    const auto stored = parameters.state.getProperty (slotKeys[index], factoryCoreId).toString();
    const auto& requested = missingOscillatorWavetableIds[index].isNotEmpty() ? missingOscillatorWavetableIds[index]
                                                                              : oscillatorWavetableIds[index];
    if (stored == requested)
        return false;

    if (! catalogueRescanned)
    {
        wavetableLibrary.rescan();
        catalogueRescanned = true;
    }
    playStoredOscillatorWavetable (index, stored);
    return true;
}

void KorvaneAudioProcessor::rescanAndReloadOscillatorWavetables()
{
    // A sound change reloads only the slots whose id it changed (or that
    // still wait for a missing table), and rescans the catalogue only for an
    // id it does not list: a rescan reads every user analysis file, and the
    // banks of unchanged slots would come back from the cache anyway.
    bool rescanned = false;
    for (int slot = 0; slot < 4; ++slot)
    {
        const auto index = static_cast<size_t> (slot);
        const auto* key = slotKeys[index];
        const auto stored = parameters.state.getProperty (key, factoryCoreId).toString();
        if (parameters.state.hasProperty (key) && stored == oscillatorWavetableIds[index]
            && missingOscillatorWavetableIds[index].isEmpty())
            continue;

        if (! rescanned && wavetableLibrary.findEntry (stored) == nullptr)
        {
            wavetableLibrary.rescan();
            rescanned = true;
        }
        reloadOscillatorWavetableFromState (slot, key);
    }
}

void KorvaneAudioProcessor::onSoundStateApplied()
{
    logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType::soundStateApplied);
    markHardwareXyValuesPublished();
    endLatchedNotesForSoundChange(); // as the load began, unless it came another way
    prepareSelectedFxKinds(); // the new sound's FX kinds, before its rack takes over
    fxRackChangePending.store (true);
    parameterChanges.markAllChanged();

    rescanAndReloadOscillatorWavetables();

    syncMacroStateFromTree();
    syncFxRackStateFromTree();
}

int KorvaneAudioProcessor::randomizeOscillatorWavetables (unsigned int seed, float probability)
{
    // The candidates are the catalogue as the last rescan left it (start-up,
    // the browser's refresh, an import, a sound naming an unknown table): a
    // rescan here would read every user analysis file on each random roll.
    // A listed table whose file has gone fails to load and the next is tried.
    juce::StringArray ids;
    for (const auto& entry : wavetableLibrary.getEntries())
        ids.add (entry.id);
    std::sort (ids.begin(), ids.end());

    return kvane::oscillatorslots::chooseRandomWavetables (
        ids, seed, probability, [this] (int oscillator) { return getOscillatorWavetableId (oscillator); },
        [this] (int oscillator, const juce::String& id) {
            juce::String error;
            return setOscillatorWavetable (oscillator, id, error, true);
        });
}
