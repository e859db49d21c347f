// Applying a controlled variation to the current sound: one undo step that
// may also give the oscillators other wavetables.

#include "content/KorvanePresetLibrary.h"

#include "content/ControlledVariation.h"

#include <cmath>

int KorvanePresetLibrary::applyControlledVariation (unsigned int seed, float amountPercent, bool randomize,
                                                    const bool* locks)
{
    std::vector<kvane::VariationCandidate> candidates;
    candidates.reserve (parameterCatalogue.size());
    for (size_t i = 0; i < parameterCatalogue.size(); ++i)
    {
        const auto& record = parameterCatalogue[i];
        const auto* p = catalogueParameter (i);
        if (p == nullptr || ! isPresetParameter (record.id))
            continue;
        candidates.push_back ({ static_cast<std::uint64_t> (i), record.id.toStdString(), record.section.toStdString(),
                                p->getValue(), record.isDiscrete, record.numSteps });
    }

    kvane::ControlledVariationRequest request;
    request.seed = seed;
    request.amount = (std::isfinite (amountPercent) ? juce::jlimit (0.0f, 100.0f, amountPercent) : 0.0f) / 100.0f;
    request.randomize = randomize;
    for (size_t g = 0; g < request.locks.size(); ++g)
        request.locks[g] = locks != nullptr && locks[g];

    const auto plan = kvane::planControlledVariation (candidates, request);
    const bool varyWavetables = request.amount > 0.0f && ! request.locks[0] && wavetableRandomizer != nullptr;
    if (plan.empty() && ! varyWavetables)
    {
        statusText = "Controlled mutation made no changes.";
        return 0;
    }

    const SoundSwitchScope switching (*this);
    flushParameterValues();
    beginTransaction (randomize ? "Controlled Random" : "Controlled Mutate");

    const int wavetablesChanged = varyWavetables ? wavetableRandomizer (seed, request.amount, randomize) : 0;

    // Only changes that took effect are counted: a change the state locks
    // block, or one an integer parameter snaps back to its step, is not.
    int changesMade = 0;
    const auto stateLocks = readLocks();
    for (const auto& change : plan)
    {
        const auto index = static_cast<size_t> (change.catalogueIndex);
        const auto* p = catalogueParameter (index);
        if (p == nullptr)
            continue;
        const float before = p->getValue();
        if (writeNormalised (index, change.value, stateLocks) && std::abs (p->getValue() - before) >= 0.000001f)
            ++changesMade;
    }

    flushParameterValues();
    if (soundStateApplied)
        soundStateApplied();
    endTransaction();

    // One of each reads in the singular ("1 wavetable selection"); the status
    // line gives each count its form in the interface language.
    const auto counted = [] (int n, const char* one, const char* more) { return juce::String (n) + (n == 1 ? one : more); };
    statusText = juce::String (randomize ? "Randomized " : "Mutated ") + counted (changesMade, " sound control", " sound controls")
                 + " and " + counted (wavetablesChanged, " wavetable selection", " wavetable selections") + " (seed "
                 + juce::String (static_cast<juce::uint64> (seed)) + ").";
    return changesMade + wavetablesChanged;
}
