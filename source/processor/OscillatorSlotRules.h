#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

// The controlled random choice of oscillator wavetables, kept apart from the
// processor so that its reproducibility can be checked against any catalogue.
namespace kvane::oscillatorslots
{
// One xorshift32 step.
std::uint32_t nextRandomState (std::uint32_t state) noexcept;

// For oscillators 0-3 in order: one draw decides (against probability)
// whether the oscillator changes; a second picks where in the sorted ids the
// search for a different, loadable table starts. loadedId gives an
// oscillator's current id, tryLoad loads one and says whether it worked.
// Returns the number of oscillators changed. Seed 0 counts as 0x9E3779B9.
int chooseRandomWavetables (const juce::StringArray& sortedIds, std::uint32_t seed, float probability,
                            const std::function<juce::String (int)>& loadedId,
                            const std::function<bool (int, const juce::String&)>& tryLoad);
} // namespace kvane::oscillatorslots
