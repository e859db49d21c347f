#pragma once

#include "engine/EngineParametersScene.h"

namespace kvane
{
// The engine's one generator that moves the vector position by itself: every
// sample an X and a Y offset along a path, free-running or tempo-synced.
//
// This first form keeps its settings and tempo but does not move yet: its
// offsets and phase stay 0.
class VectorMotion
{
public:
    struct Output
    {
        float x = 0.0f;
        float y = 0.0f;
        float phase = 0.0f;
    };

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept { output = {}; }
    void setSettings (const VectorMotionSettings& newSettings) noexcept { settings = newSettings; }
    void setTempo (double bpm) noexcept;
    void retrigger() noexcept {}

    // Advances one sample.
    Output tick() noexcept { return output; }

    const Output& getOutput() const noexcept { return output; }
    double getTempo() const noexcept { return tempoBpm; }

private:
    double sampleRate = 44100.0;
    double tempoBpm = 120.0;
    VectorMotionSettings settings;
    Output output;
};
} // namespace kvane
