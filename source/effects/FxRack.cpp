#include "effects/FxRack.h"

namespace kvane
{
void FxRack::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
}

void FxRack::applySettings (const FxRackSettings& newSettings) noexcept
{
    settings = newSettings;
    latencySamples = 0; // nothing processes yet, so nothing delays
}
} // namespace kvane
