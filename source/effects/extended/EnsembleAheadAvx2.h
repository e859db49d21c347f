#pragma once

// The Ensemble's voices read ahead eight samples to an AVX register (see
// ExtendedFxProcessor::computeEnsembleAhead); plain data in, sums out, so the
// AVX2 file shares no inline function with the rest of the code.

namespace kvane::ensembleavx2
{
inline constexpr int maxSamples = 64; // ExtendedFxProcessor::maxRunAhead

struct Job
{
    const float* history[2] = {};
    int length = 0;       // history length
    int write = 0;        // write position of the first sample
    int filled = 0;       // fill count of the first sample
    double readLimit = 0; // largest delay (historyReadLimit - 2)
    bool highQuality = false;
    int count = 0;        // samples, a multiple of 8
    int voices = 0;
    bool dimension = false;
    float depthShare = 1.0f, depth = 0.0f, delay = 0.0f, samplesPerMs = 48.0f, inverseCount = 0.5f;
    // The LFO value of each voice on each sample: modulation[channel][voice][sample].
    const float (*modulation)[6][maxSamples] = nullptr;
};

// Only on a processor with AVX2 (extendedFxAvx2Enabled). Writes the voices' sum (before feedback) of channel c on sample k to sums[c][k].
void voiceSums (const Job& job, float* const* sums) noexcept;
} // namespace kvane::ensembleavx2
