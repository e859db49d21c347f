#pragma once

#include "effects/FxModulationBlock.h"
#include "effects/FxRackSettings.h"

namespace kvane
{
// The effects rack the engine runs the voice sum through: the fixed legacy
// chain or the 16-slot rack, by the snapshot's fxRackMode. The engine owns two
// (the current one and one that lets a previous sound ring out) and only ever
// swaps them.
//
// This first form keeps its settings and modulation but passes audio through
// unchanged, so it adds no latency and its meters stay at 0.
class FxRack
{
public:
    FxRack() noexcept = default;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept {}

    // Takes a copy of the FX part of a snapshot and recomputes the latency.
    void applySettings (const FxRackSettings& newSettings) noexcept;
    // Levels and mixes jump to their settings (before the first render after a reset).
    void updateGainTargets() noexcept {}
    void setModulation (const FxModulationBlock& newModulation) noexcept { modulation = newModulation; }

    void beginBlock() noexcept {}
    void process (float& left, float& right) noexcept
    {
        (void) left;
        (void) right;
    }
    void updateMeters (int numSamples) noexcept { (void) numSamples; }

    int getLatencySamples() const noexcept { return latencySamples; }
    double getSampleRate() const noexcept { return sampleRate; }
    const FxRackSettings& getSettings() const noexcept { return settings; }
    const FxModulationBlock& getModulation() const noexcept { return modulation; }

private:
    FxRackSettings settings;
    FxModulationBlock modulation;
    double sampleRate = 44100.0;
    int latencySamples = 0;
};
} // namespace kvane
