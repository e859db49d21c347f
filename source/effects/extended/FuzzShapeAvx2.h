#pragma once

// Fuzz's shaper over a block with oversampling, one sample's eight
// sub-samples to an AVX register; plain data in and out, so the AVX2 file
// shares no inline function with the rest of the code.

namespace kvane::fuzzavx2
{
struct ShapeJob
{
    // Each sample's bands: low left, low right, high left, high right.
    const float (*bands)[4] = nullptr;
    const float* previous = nullptr; // the bands of the sample before the first
    const float* drives = nullptr;   // the drive of each sample
    float bias = 0.0f;
    int mode = 0; // "Fuzz", "Hard Clip" or "Rectifier" (0-2)
    int count = 0;
};

// Only on a processor with AVX2 (extendedFxAvx2Enabled). shaped[k]: sample
// k's shaped sub-samples 1-4, each left then right.
void shape (const ShapeJob& job, float (*shaped)[8]) noexcept;
} // namespace kvane::fuzzavx2
