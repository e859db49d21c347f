#pragma once

#include "engine/sources/OscillatorMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvane::unisonlanes
{
// The running state of up to eight unison copies of one wavetable oscillator,
// one array per quantity, so a vector register holds the same quantity of
// several copies side by side.
constexpr int maxLanes = 8;

struct alignas (32) CopyLanes
{
    double phase[maxLanes] {};
    double increment[maxLanes] {};
    float lastOutput[maxLanes] {};
    std::int32_t levelOffset[maxLanes] {}; // floats from frame 0, level 0 to the copy's mip level
};

// The frame pair every copy reads: copies differ only in phase and mip level,
// so the selection is made once per oscillator, not once per copy.
struct FramePair
{
    const float* tables = nullptr; // frame 0, level 0 of the bank
    std::int32_t offsetA = 0;      // floats to frame A, level 0
    std::int32_t offsetB = 0;
    float blend = 0.0f;
};

// Renders copies 0..n-1 (1 <= n <= 8) of the plain wavetable read: out[c] gets
// copy c's sample (copies n..7 get 0); phaseOffsets, when given, holds one
// offset per copy. Returns one bit per copy whose phase wrapped. Every path
// gives exactly the arithmetic of WavetableOscillator's inline read.
using Kernel = unsigned (*) (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                             float* out) noexcept;

enum class KernelKind
{
    scalar,
    sse2,
    avx2
};

// The kernel of a kind, or nullptr when this build or CPU lacks it.
Kernel getKernel (KernelKind kind) noexcept;
// The kernel in use: the widest the CPU runs, chosen once at start-up.
Kernel activeKernel() noexcept;
KernelKind activeKernelKind() noexcept;
// Tests only: makes a kind the one in use (false, and no change, when the CPU
// lacks it). Not for the audio thread.
bool useKernel (KernelKind kind) noexcept;

unsigned renderScalar (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept;
unsigned renderSse2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept;
unsigned renderAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept;
// Lanes first .. first + count - 1 through renderLane, for the vector kernels'
// rare fallback. Out of line, so the AVX2 file calls no shared inline code.
unsigned renderLanesScalar (CopyLanes& lanes, int first, int count, const FramePair& frames, const float* phaseOffsets,
                            float* out) noexcept;

// Runs: count consecutive samples of copies 0..n-1 (0 <= n <= 8) with no
// phase offsets, out[t * maxLanes + c] getting copy c's sample t (copies n..7
// give 0). Exactly count single-sample kernel calls in a row, bit for bit,
// with the frame selection made once; which copies wrapped is not reported.
// Inside a run a phase is carried times the table size (2,048): a power of two
// scales every double sum and wrap exactly, so the table index is the carried
// value itself and each sample saves a multiplication without changing a bit.
using RunKernel = void (*) (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;

// The run kernel of a kind (chosen with the single-sample kernel of the same
// kind), or nullptr when this build or CPU lacks it.
RunKernel getRunKernel (KernelKind kind) noexcept;
RunKernel activeRunKernel() noexcept;

void renderRunScalar (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;
void renderRunSse2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;
void renderRunAvx2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;

// One oscillator's plain read of count (>= 1) samples at one frame pair, into
// out[0 .. count - 1]: the AVX2 run of one copy, phase not carried scaled
// outside, wrapped set as the last step's wrap. The same samples and state as
// WavetableOscillator's inline read count times, bit for bit. False, and
// nothing done, for a phase or increment outside [0, 1). AVX2 only: call it
// where the AVX2 kind is in use.
bool renderOneRunAvx2 (double& phase, double increment, const FramePair& frames, int count, float* out, bool& wrapped) noexcept;

// True when copies 0..n-1 have phases and increments in [0, 1): a step then
// stays below 2 and its wrap is one exact subtraction, which is all the fast
// run kernels do. Anything else (a huge or non-finite increment, never in
// practice) takes renderRunLanes.
bool runStaysInRange (const CopyLanes& lanes, int n) noexcept;
// A run through renderLane, sample by sample: the fallback of the run kernels.
void renderRunLanes (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept;

// count (>= 1) steps of a phase that only advances: phase + increment,
// wrapped when it reaches 1, each step rounded as one addition is. Returns
// the phase before the last step. Bit for bit the steps one at a time, but
// where the phase crosses no power of two it jumps: on [lo, 2 lo) doubles lie
// on one grid, so a phase on it advances by the increment rounded to the grid
// at every step, and m steps land exactly on phase + m times that.
double stepPhase (double& phase, double increment, int count) noexcept;

// The read of copy c at a table phase p in [0, 1].
KVANE_FORCE_INLINE float readLane (const CopyLanes& lanes, int c, const FramePair& frames, double p) noexcept
{
    const double x = p * 2048.0;
    // Phase exactly 1.0 (the wrap of a tiny negative value) reads index 2047
    // at fraction 1: the guard sample, equal to phase 0.
    const int i = std::min (static_cast<int> (x), 2047);
    const float f = static_cast<float> (x - i);

    const float* tableA = frames.tables + lanes.levelOffset[c] + frames.offsetA;
    const float* tableB = frames.tables + lanes.levelOffset[c] + frames.offsetB;
    // With one frame, table B is table A and the blend 0: b - a is exactly 0.
    const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
    const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
    return a + (b - a) * frames.blend;
}

// One copy, the reference arithmetic the vector kernels reproduce lane by lane
// (and fall back to for a lane whose phase leaves the range they handle).
KVANE_FORCE_INLINE float renderLane (CopyLanes& lanes, int c, const FramePair& frames, double phaseOffset,
                                     bool& wrapped) noexcept
{
    const double phase = lanes.phase[c];
    double p = phase + phaseOffset;
    if (! (p >= 0.0 && p < 1.0))
        p = std::isfinite (p) ? oscmath::wrapUnit (p) : phase; // a non-finite offset counts as none

    const float sample = readLane (lanes, c, frames, p);
    lanes.lastOutput[c] = sample;
    double next = phase + lanes.increment[c];
    wrapped = next >= 1.0;
    if (wrapped)
        next = oscmath::wrapUnit (next);
    lanes.phase[c] = next;
    return sample;
}
} // namespace kvane::unisonlanes
