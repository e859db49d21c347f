#pragma once

// FERRIX's smoothing and resonant modes over a stretch of samples, two modes
// of both channels to an AVX register; plain data in and out, so the AVX2 file shares
// no inline function with the rest of the code.

namespace kvane::ferrixavx2
{
struct ModesJob
{
    // Per mode: cosine, sine, decay and 1 - decay, each twice (left, right).
    const double (*coefficients)[8] = nullptr;
    // Per mode: re left, re right, im left, im right; updated in place.
    double (*states)[4] = nullptr;
    // What each sample feeds the smoothing before the modes (left, right),
    // the smoothing's state (updated in place) and coefficient, and where the
    // smoothed samples go.
    const float (*feed)[2] = nullptr;
    float* smooth = nullptr;
    float smoothCoef = 0.0f;
    float (*smooths)[2] = nullptr;
    int count = 0;
    int modes = 8; // 4 or 8
};

// Only on a processor with AVX2 (extendedFxAvx2Enabled). sums[k][0]: the
// first four modes' imaginary parts summed in order (left, right), sums[k][1]
// every mode's.
void runModes (const ModesJob& job, double (*sums)[2][2]) noexcept;
} // namespace kvane::ferrixavx2
