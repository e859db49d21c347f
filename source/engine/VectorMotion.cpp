/*
 * Sets the motion generator's sample rate and tempo, clearing its output on prepare.
 */
#include "engine/VectorMotion.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void VectorMotion::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0;
    reset();
}

void VectorMotion::setTempo (double bpm) noexcept
{
    // A non-finite tempo leaves the previous one standing.
    if (std::isfinite (bpm))
        tempoBpm = std::clamp (bpm, 20.0, 400.0);
}
} // namespace kvane
