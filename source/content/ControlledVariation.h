#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Controlled random and mutate, planned as a pure function of the current
// values, the locks, the amount, the mode and the seed: the same inputs
// always give the same plan, and planning touches no state.
namespace kvane
{
enum class VariationGroup : int
{
    OscillatorGroup = 0,
    FilterGroup = 1,
    ModulationGroup = 2,
    EffectsGroup = 3,
    PerformanceGroup = 4,
    VoiceGroup = 5,
    ExcludedGroup = 6
};

struct ControlledVariationRequest
{
    std::uint32_t seed = 0;
    float amount = 0.0f; // 0..1
    bool randomize = true;
    std::array<bool, 6> locks {};
};

struct VariationCandidate
{
    std::uint64_t catalogueIndex = 0;
    std::string parameterId;
    std::string sectionName;
    float value = 0.0f; // normalised
    bool discrete = false;
    int numSteps = 0;
};

struct VariationChange
{
    std::uint64_t catalogueIndex = 0;
    float value = 0.0f;
};

VariationGroup classifyParameterGroup (const std::string& sectionName, const std::string& parameterId);
bool isVariableParameter (const VariationCandidate& candidate);
std::vector<VariationChange> planControlledVariation (const std::vector<VariationCandidate>& candidates,
                                                      const ControlledVariationRequest& request);
} // namespace kvane
