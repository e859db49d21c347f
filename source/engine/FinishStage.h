#pragma once

#include "engine/EngineParametersModulation.h"

namespace kvane
{
// The master finish processor after the FX racks: shelves, drive, width, mono
// bass, gain match, trim and mix, driven by the snapshot's finish fields.
//
// This first form keeps its settings and passes the signal through unchanged;
// its gain match therefore stays at unity (0 dB).
class FinishStage
{
public:
    void prepare (double newSampleRate) noexcept;
    void reset() noexcept {}
    void setSettings (const FinishSettings& newSettings) noexcept { settings = newSettings; }

    void process (float& left, float& right) noexcept
    {
        (void) left;
        (void) right;
    }

    float getGainMatchDb() const noexcept { return 0.0f; }
    const FinishSettings& getSettings() const noexcept { return settings; }

private:
    FinishSettings settings;
    double sampleRate = 44100.0;
};
} // namespace kvane
