/*
 * Sets up a cloud's grains: reset fixes the count, gain and rate, spawnGrain draws a grain from
 * the seeded generator, and tuneGrain turns its pitch ratio into a phase step and mip level. A
 * drawn grain needs tuning before it is read, since spawnGrain leaves both of those untouched.
 */
#include "engine/sources/NebulaCloud.h"

#include "engine/sources/NebulaGrainLanes.h"
#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
void NebulaCloud::reset (int quality, double internalRate) noexcept
{
    count = quality == 0 ? 4 : (quality == 1 ? 6 : 8);
    normaliser = 1.0f / std::sqrt (static_cast<float> (count) * 0.40635f);
    // Restarting the seed makes the draws repeat after each reset.
    seed = initialSeed;
    initialised = false;
    lastFrequency = -1.0;
    // The floor keeps the divisions by rate finite.
    rate = std::max (internalRate, 1.0);
}

float NebulaCloud::nextRandom() noexcept
{
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits scale to -1 up to just below 1, exact in a float.
    return static_cast<float> (static_cast<double> (seed >> 8) * (1.0 / 8388608.0) - 1.0);
}

void NebulaCloud::spawnGrain (Grain& g) noexcept
{
    // Six draws in this order: start phase, life, pitch, pan, offset, sweep.
    const float r1 = nextRandom();
    const float r2 = nextRandom();
    const float r3 = nextRandom();
    const float r4 = nextRandom();
    const float r5 = nextRandom();
    const float r6 = nextRandom();

    g.phase = (static_cast<double> (r1) + 1.0) * 0.5;
    g.life = 0.0;
    // At 80 ms, 44100 Hz and r2 = 0 this is 1/3528 a sample.
    g.lifeIncrement = 1000.0 / (static_cast<double> (grainSizeMs) * rate * (1.0 + 0.18 * static_cast<double> (r2)));
    g.pitchRatio = std::exp2 (static_cast<double> (r3 * spread * 0.7f) / 12.0);
    g.pan = r4 * spread * 0.85f;
    g.frameOffset = r5 * travel * 0.35f;
    g.frameSweep = r6 * travel * 0.65f;
}

void NebulaCloud::tuneGrain (Grain& g, double frequency) const noexcept
{
    const double hz = frequency * g.pitchRatio;
    g.mipLevel = static_cast<unsigned> (WavetableBank::getMipLevel (hz, rate));
    // The cap holds the step below half a cycle.
    g.phaseIncrement = std::min (hz / rate, 0.45);
}

void NebulaCloud::render (const WavetableBank& bank, double baseFrequency, float position, float pan, float& left,
                          float& right) noexcept
{
    nebulalanes::renderCloudRun (*this, bank, baseFrequency, &position, 0, &pan, 1, &left, &right);
}
} // namespace kvane
