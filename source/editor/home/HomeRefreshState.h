#pragma once

#include "engine/live/SceneEvaluationState.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace kvane
{
class WavetableBank;
}

namespace kvane::home
{
// The timer interval in ms for visual quality 0-4 (clamped).
int refreshIntervalMs (int visualQuality) noexcept;

// The low / mid / high targets (0-1) of a 128-point output scope sampled at
// the engine's scope rate: two one-pole splits at 250 Hz and 2.5 kHz, the
// first 32 points only settling them, each band's RMS in dB mapped from
// -66..-6 dB onto 0..1.
std::array<float, 3> scopeBandTargets (const std::array<float, 128>& scope, double sampleRate) noexcept;

// One step of a level that rises at riseRate and falls at fallRate (1/s).
float smoothTowards (float level, float target, float riseRate, float fallRate, float seconds) noexcept;

// What the HOME refresh keeps between ticks.
struct HomeRefreshState
{
    int lastQuality = -1;
    SceneEvaluationState snapshot {};
    std::int32_t lastSequence = 0;
    double sequenceChangeMs = 0.0;
    bool live = false;
    double lastTickMs = 0.0;
    float glow = 0.0f;
    std::array<float, 3> bands {};
    float plasma = 0.0f;
    float previousX = 0.5f, previousY = 0.5f;
    double phase = 0.0;
    int lastAtmosphere = -1;
    bool durovUver = false;
    std::vector<std::atomic<float>*> allParameterValues;
    std::vector<float> lastParameterValues;
    std::array<std::shared_ptr<const WavetableBank>, 4> banks {};
    std::array<juce::String, 4> bankIds {};
    std::uint32_t seenStateRevision = 0; // the dashboard's state revision at the last tick
    std::uint32_t seenDriftRevision = 0; // and its revision of the values that drift in silence
    // The published effective values CUSTOM's lane results read (base X, Y,
    // then the eight lanes' targets) at the last tick the lanes showed.
    std::array<float, 10> customLaneInputs {};
    int ticks = 0;           // ticks that ran while the page showed
    int fullRepaints = 0;    // ticks that repainted the whole page
};
} // namespace kvane::home
