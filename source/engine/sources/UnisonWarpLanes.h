#pragma once

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonRampLanes.h"

namespace kvane::unisonlanes
{
// The unison copies of one oscillator whose phase is warped: the plain lane
// read, with each copy's phase (after its offset) bent before the table read
// exactly as WavetableOscillator::renderSampleGeneral bends it. Without these
// kernels every warped copy ran through its own oscillator object, one call
// per copy and sample.

// One warp mode and amount, resolved once for a call: the shape of its
// mapping and the constants of it, computed by the same operations the
// oscillator's warp uses.
struct PhaseWarp
{
    enum Shape
    {
        // No bend (the amount is at the floor, or the mode is not one that
        // bends); the phase is still wrapped into [0, 1) again, as the
        // oscillator does whenever a warp mode is set.
        straight = 0,
        // A power of the phase (Bend + and Bend -): bendPhase, a call per lane.
        power,
        // Two straight pieces meeting at the knee (Asym and PWM).
        twoSlopes,
        // The phase times foldGain, folded back into [0, 1] (Fold).
        fold
    };
    int shape = straight;
    int mode = 0;          // the WavetableOscillator::WarpMode, for bendPhase
    float amount = 0.0f;   // clamped to 0..1
    double knee = 0.5;     // the phase that maps to one half
    double foldGain = 1.0; // what the phase is multiplied by before it folds
};

// The power shapes' warp of one phase in [0, 1]: WavetableOscillator::warpPhase.
double bendPhase (double p, const PhaseWarp& warp) noexcept;

// The warp a mode and amount give (any values: out of range and NaN amounts
// as the oscillator takes them).
PhaseWarp phaseWarpOf (int warpMode, float warpAmount) noexcept;

// Renders copies 0..n-1 (1 <= n <= 8) as Kernel does, each copy's phase
// warped before its read: out[c] gets copy c's sample (copies n..7 get 0);
// phaseOffsets, when given, holds one offset per copy. Returns one bit per
// copy whose phase wrapped. Bit for bit what each copy's own
// WavetableOscillator::renderSample gives with that warp, when the copies
// run the plain read.
using WarpKernel = unsigned (*) (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                                 const PhaseWarp& warp, float* out) noexcept;

// The warp kernel of a kind, or nullptr when this build or CPU lacks it. The
// SSE2 kind has no form of its own: it takes the scalar one.
WarpKernel getWarpKernel (KernelKind kind) noexcept;
// The warp kernel of the kind in use (activeKernelKind).
WarpKernel activeWarpKernel() noexcept;

unsigned renderWarpScalar (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                           const PhaseWarp& warp, float* out) noexcept;
// Built in UnisonLanesAvx2.cpp with the plain AVX2 kernel, whose read it shares.
unsigned renderWarpAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                         const PhaseWarp& warp, float* out) noexcept;
// Lanes first .. first + count - 1 one at a time: the AVX2 kernel's fallback
// for a phase outside the range its wrap handles. Out of line, so the AVX2
// file calls no shared inline code.
unsigned renderWarpLanesScalar (CopyLanes& lanes, int first, int count, const FramePair& frames,
                                const float* phaseOffsets, const PhaseWarp& warp, float* out) noexcept;

// Warp ramps: a run of samples through the warp kernel, each sample at its
// own frame pair and warp amount, with the phases in registers throughout.
// Without them every sample of a warped oscillator was a kernel call of its
// own. Only the shapes that work lane by lane in registers take a ramp (the
// power shapes call pow per lane, so a ramp would save them little).
struct alignas (32) WarpRamp
{
    int shape = PhaseWarp::straight; // straight, twoSlopes or fold for every sample of the ramp
    int mode = 0;
    // Sample t's knee (twoSlopes) or foldGain (fold); unused when straight.
    // The entries past the ramp repeat its last one, so a kernel may read a
    // whole register past the ramp's end and still bend inside [0, 1].
    double value[maxRampSamples + 8] {};
    float amount[maxRampSamples] {}; // sample t's clamped amount, for the scalar warp
};

// Fills warps for length (1..maxRampSamples) samples at warpAmounts[t], or at
// warpAmount throughout where warpAmounts is null, each resolved as
// phaseWarpOf resolves it. False (warps then unspecified) when a sample's
// shape is a power or differs from the first sample's: such a ramp goes
// sample by sample.
bool fillWarpRamp (WarpRamp& warps, int warpMode, float warpAmount, const float* warpAmounts, int length) noexcept;

// Sample t's warp of a ramp, as phaseWarpOf gave it.
PhaseWarp warpAt (const WarpRamp& warps, int t) noexcept;

// count (0..maxRampSamples) consecutive samples of copies 0..n-1 (0 <= n <= 8)
// with no phase offsets, sample t read at frames t and warped by warpAt
// (warps, t), out[t * maxLanes + c] getting copy c's sample t (copies n..7
// give 0). Exactly count calls of the warp kernel of the same kind in a row,
// bit for bit; which copies wrapped is not reported.
using WarpRampKernel = void (*) (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, int count,
                                 float* out) noexcept;

// The warp ramp kernel of a kind, or nullptr when this build or CPU lacks it
// (the SSE2 kind takes the scalar one, as for the warp kernel).
WarpRampKernel getWarpRampKernel (KernelKind kind) noexcept;
// The warp ramp kernel of the kind in use (activeKernelKind).
WarpRampKernel activeWarpRampKernel() noexcept;

// Sample by sample through renderWarpScalar.
void renderWarpRampScalar (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, int count,
                           float* out) noexcept;
// Built in UnisonRampLanesAvx2.cpp with the plain ramp kernel, whose reads it
// shares.
void renderWarpRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, int count,
                         float* out) noexcept;

// Phase-modulated warp ramps: a warp ramp whose sample t also offsets copy
// c's phase by phaseOffsets[t * maxLanes + c], as a modulated ramp does.
// Exactly count calls of the warp kernel of the same kind in a row,
// WarpKernel (lanes, n, frame pair t, phaseOffsets + t * maxLanes, warpAt
// (warps, t), ...), bit for bit; which copies wrapped is not reported.
using ModulatedWarpKernel = void (*) (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                                      const float* phaseOffsets, int count, float* out) noexcept;

ModulatedWarpKernel getModulatedWarpKernel (KernelKind kind) noexcept;
ModulatedWarpKernel activeModulatedWarpKernel() noexcept;

void renderModulatedWarpScalar (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                                const float* phaseOffsets, int count, float* out) noexcept;
// Built in UnisonModulatedLanesAvx2.cpp with the plain modulated ramp, whose
// arithmetic it shares.
void renderModulatedWarpAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                              const float* phaseOffsets, int count, float* out) noexcept;
// The AVX2 modulated warp ramp of one or two copies, which fill too few
// lanes side by side: the plain ramp's lanes across samples, each phase plus
// its offset and then bent. False, and nothing done, where it does not apply
// (other copy counts, phases or increments outside [0, 1), a power, an
// offset not finite or beyond 2^30). Built in UnisonRampLanesAvx2.cpp.
bool renderModulatedWarpFewAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                                 const float* phaseOffsets, int count, float* out) noexcept;
} // namespace kvane::unisonlanes
