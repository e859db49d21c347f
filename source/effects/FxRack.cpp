#include "effects/FxRack.h"

namespace kvane
{
void FxRack::prepare (double newSampleRate, int) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void FxRack::reset() noexcept
{
    latencySamples = 0;
}
} // namespace kvane
