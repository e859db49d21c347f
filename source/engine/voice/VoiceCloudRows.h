#pragma once

// The last steps of a run's clouds once their grains are read: each heard
// cloud's samples sculpted with its oscillator's sculpt amount and the run's
// sculpt weights, as renderClouds sculpts a sample's four clouds, then scaled
// by its oscillator's gain. Plain declarations only, so the AVX2 form shares
// no inline code with the rest of the engine.
namespace kvane::voicecloudrows
{
// count samples of the clouds in plan (bit k: cloud k). Sample t of cloud k
// reads left[k][t] and right[k][t] and writes outLeft[k][t] and outRight[k][t]
// (the two may be the same row); its amount is amounts[t * amountStride + k]
// and its gain gains[t * gainStride + k] (a stride of 0 holds the run's four,
// 4 takes a row of four a sample). Where sculpted, each sample is shaped with
// the four weights, or with sample t's own at sampleWeights + 4 t where those
// are given (weights gliding through the run); where not, it is only scaled.
// Every form gives voicesculpt::shape's result times the gain, bit for bit,
// and writes nothing past count. Only the rows of the clouds in plan are
// read, and only theirs need be set: a voice fills them on every run, short
// runs as well, where clearing all sixteen cost a string store each time.
struct Rows
{
    unsigned plan = 0;
    int count = 0;
    const float* left[4];
    const float* right[4];
    float* outLeft[4];
    float* outRight[4];
    const float* amounts = nullptr;
    int amountStride = 0;
    const float* gains = nullptr;
    int gainStride = 0;
    bool sculpted = false;
    float weights[4] {};
    const float* sampleWeights = nullptr;
};

using Kernel = void (*) (const Rows& rows) noexcept;

// Four samples of a cloud to a register, and eight.
void shapeSse2 (const Rows& rows) noexcept;
void shapeAvx2 (const Rows& rows) noexcept;

// The eight-lane form where the unison kernels' kind in use is AVX2
// (unisonlanes::activeKernelKind, which tests may change), else the four-lane one.
Kernel activeKernel() noexcept;
} // namespace kvane::voicecloudrows
