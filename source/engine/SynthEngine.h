#pragma once

#include "effects/FxRack.h"

#include <atomic>

namespace kvane
{
// The synth engine: renders stereo audio sample by sample from engine events
// and the per-block parameter snapshot. Voices, modulation and the render loop
// grow here; until then the engine renders silence through its FX rack.
class SynthEngine
{
public:
    SynthEngine();

    void prepare (double sampleRate, int maxBlockSize);
    void reset() noexcept;

    // Renders numSamples of silence into the two channel pointers.
    void render (float* left, float* right, int numSamples) noexcept;

    // Switches publishing of the live state for the UI on or off.
    void setUiSnapshotEnabled (bool shouldPublish) noexcept { uiSnapshotEnabled.store (shouldPublish); }
    bool isUiSnapshotEnabled() const noexcept { return uiSnapshotEnabled.load(); }

    FxRack& getCurrentFxRack() noexcept { return fxRack; }
    int getLatencySamples() const noexcept { return fxRack.getLatencySamples(); }
    double getSampleRate() const noexcept { return sampleRate; }
    bool isPrepared() const noexcept { return prepared; }

private:
    double sampleRate = 44100.0;
    int maxBlockSize = 512;
    bool prepared = false;
    std::atomic<bool> uiSnapshotEnabled { false };
    FxRack fxRack;
};
} // namespace kvane
