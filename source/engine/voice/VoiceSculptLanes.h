#pragma once

// The vector sculpt of a voice's unison copies, where the copies already sit
// side by side: a sample's eight copies in one row, as the oscillators render
// them. Plain declarations only, so the AVX2 file shares no inline code with
// the rest of the engine (the scalar and four-lane forms are in
// VoiceSculpt.h).
namespace kvane::voicesculptlanes
{
constexpr int maxCopies = 8;

// count samples of one oscillator, sample t's copies at copies + t * maxCopies.
// Copies 0..n-1 of sample t are sculpted in place with the amount
// amounts[t * amountStride] (amountStride 0: one amount for all) and the four
// shape weights, or with sample t's own four at sampleWeights + 4 t where
// those are given (weights gliding through the samples); copies n..7 are left
// as they are. Every form gives exactly the scalar shaping (voicesculpt::shape)
// lane by lane, bit for bit.
struct Rows
{
    float* copies;
    int count;
    int n;
    const float* amounts;
    int amountStride;
    float weights[4];
    const float* sampleWeights = nullptr;
};

using Kernel = void (*) (const Rows& rows) noexcept;

void sculptScalar (const Rows& rows) noexcept;
void sculptSse2 (const Rows& rows) noexcept;
void sculptAvx2 (const Rows& rows) noexcept;

// The form of the unison kernels' kind in use (unisonlanes::activeKernelKind),
// so that a test forcing a kind there runs this kind's sculpt as well.
Kernel activeKernel() noexcept;
} // namespace kvane::voicesculptlanes
