#include "engine/SynthEngine.h"

#include <algorithm>

namespace kvane
{
SynthEngine::SynthEngine() = default;

void SynthEngine::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
    maxBlockSize = std::max (1, newMaxBlockSize);
    fxRack.prepare (sampleRate, maxBlockSize);
    prepared = true;
}

void SynthEngine::reset() noexcept
{
    fxRack.reset();
}

void SynthEngine::render (float* left, float* right, int numSamples) noexcept
{
    fxRack.beginBlock();
    for (int i = 0; i < numSamples; ++i)
    {
        float l = 0.0f, r = 0.0f;
        fxRack.process (l, r);
        left[i] = l;
        right[i] = r;
    }
    fxRack.updateMeters (numSamples);
}
} // namespace kvane
