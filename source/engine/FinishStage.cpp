/*
 * Holds the sample rate to 8000 through 768000 before the reset.
 */
#include "engine/FinishStage.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void FinishStage::prepare (double newSampleRate) noexcept
{
    // Clamping would let NaN through, so it is caught first.
    sampleRate = std::isnan (newSampleRate) ? 8000.0 : std::clamp (newSampleRate, 8000.0, 768000.0);
    reset();
}
} // namespace kvane
