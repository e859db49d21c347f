#include "engine/sources/UnisonWarpLanes.h"

#include "dsp/CpuFeatures.h"
#include "engine/sources/WavetableOscillator.h"

#include <algorithm>

namespace kvane::unisonlanes
{
PhaseWarp phaseWarpOf (int warpMode, float warpAmount) noexcept
{
    // As WavetableOscillator::warpPhase takes them: the amount clamped (a NaN
    // stays NaN and fails the floor), the constants from it as a double.
    PhaseWarp warp;
    const float a = std::clamp (warpAmount, 0.0f, 1.0f);
    if (warpMode < WavetableOscillator::bendPlus || warpMode > WavetableOscillator::fold || ! (a > 1.0e-6f))
        return warp;

    const double amount = a;
    warp.mode = warpMode;
    warp.amount = a;
    switch (warpMode)
    {
        case WavetableOscillator::bendPlus:
        case WavetableOscillator::bendMinus: warp.shape = PhaseWarp::power; break;
        case WavetableOscillator::asym:
        case WavetableOscillator::pwm:
            warp.shape = PhaseWarp::twoSlopes;
            warp.knee = 0.45 * amount + 0.5;
            break;
        default:
            warp.shape = PhaseWarp::fold;
            warp.foldGain = 3.0 * amount + 1.0;
            break;
    }
    return warp;
}

double bendPhase (double p, const PhaseWarp& warp) noexcept
{
    return WavetableOscillator::warpPhase (p, warp.mode, warp.amount);
}

namespace
{
// One copy: renderLane with the phase warped between the offset and the read.
float renderWarpLane (CopyLanes& lanes, int c, const FramePair& frames, double phaseOffset, const PhaseWarp& warp,
                      bool& wrapped) noexcept
{
    const double phase = lanes.phase[c];
    double p = phase + phaseOffset;
    if (! (p >= 0.0 && p < 1.0))
        p = std::isfinite (p) ? oscmath::wrapUnit (p) : phase; // a non-finite offset counts as none

    p = WavetableOscillator::warpPhase (p, warp.mode, warp.amount);
    if (! (p >= 0.0 && p < 1.0))
        p = oscmath::wrapUnit (p);

    const float sample = readLane (lanes, c, frames, p);
    lanes.lastOutput[c] = sample;
    double next = phase + lanes.increment[c];
    wrapped = next >= 1.0;
    if (wrapped)
        next = oscmath::wrapUnit (next);
    lanes.phase[c] = next;
    return sample;
}

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool x86 = true;
#else
constexpr bool x86 = false;
#endif
} // namespace

unsigned renderWarpLanesScalar (CopyLanes& lanes, int first, int count, const FramePair& frames,
                                const float* phaseOffsets, const PhaseWarp& warp, float* out) noexcept
{
    unsigned wrappedBits = 0;
    for (int c = first; c < first + count; ++c)
    {
        bool wrapped = false;
        out[c] = renderWarpLane (lanes, c, frames, phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[c]) : 0.0,
                                 warp, wrapped);
        wrappedBits |= wrapped ? 1u << c : 0u;
    }
    return wrappedBits;
}

unsigned renderWarpScalar (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                           const PhaseWarp& warp, float* out) noexcept
{
    std::fill (out + n, out + maxLanes, 0.0f);
    return renderWarpLanesScalar (lanes, 0, n, frames, phaseOffsets, warp, out);
}

namespace
{
// Each warp kernel comes as a scalar and an AVX2 one; the SSE2 kind has none
// of its own and reads through the scalar one.
template <class K>
K warpKernelOf (KernelKind kind, K scalar, K avx2) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar:
        case KernelKind::sse2: return scalar;
        case KernelKind::avx2: return x86 && dsp::cpuHasAvx2() ? avx2 : nullptr;
    }
    return scalar;
}

template <class K>
K activeWarpKernelOf (K scalar, K avx2) noexcept
{
    // A kind is in use only where the CPU runs it, so the AVX2 kind needs no
    // second look at the CPU: a warped oscillator under hard sync asks for
    // its kernel on every sample.
    return x86 && activeKernelKind() == KernelKind::avx2 ? avx2 : scalar;
}
} // namespace

WarpKernel getWarpKernel (KernelKind kind) noexcept
{
    return warpKernelOf<WarpKernel> (kind, renderWarpScalar, renderWarpAvx2);
}

WarpKernel activeWarpKernel() noexcept { return activeWarpKernelOf<WarpKernel> (renderWarpScalar, renderWarpAvx2); }

namespace
{
// The one value of a warp that a ramp carries per sample.
double rampValueOf (const PhaseWarp& warp) noexcept
{
    return warp.shape == PhaseWarp::fold ? warp.foldGain : warp.knee;
}
} // namespace

bool fillWarpRamp (WarpRamp& warps, int warpMode, float warpAmount, const float* warpAmounts, int length) noexcept
{
    const PhaseWarp first = phaseWarpOf (warpMode, warpAmounts != nullptr ? warpAmounts[0] : warpAmount);
    if (first.shape == PhaseWarp::power)
        return false;
    warps.shape = first.shape;
    warps.mode = first.mode;
    double value = rampValueOf (first);
    float amount = first.amount;
    warps.value[0] = value;
    warps.amount[0] = amount;
    if (warpAmounts != nullptr)
        for (int t = 1; t < length; ++t)
        {
            // An LFO moves the amount on every sample, but often by less than
            // a float's step: the same amount resolves to the same warp.
            if (warpAmounts[t] != warpAmounts[t - 1])
            {
                const PhaseWarp warp = phaseWarpOf (warpMode, warpAmounts[t]);
                if (warp.shape != first.shape)
                    return false;
                value = rampValueOf (warp);
                amount = warp.amount;
            }
            warps.value[t] = value;
            warps.amount[t] = amount;
        }
    else
    {
        std::fill (warps.value + 1, warps.value + length, value);
        std::fill (warps.amount + 1, warps.amount + length, amount);
    }
    std::fill (warps.value + length, warps.value + length + 8, value);
    return true;
}

PhaseWarp warpAt (const WarpRamp& warps, int t) noexcept
{
    PhaseWarp warp;
    warp.shape = warps.shape;
    warp.mode = warps.mode;
    warp.amount = warps.amount[t];
    if (warps.shape == PhaseWarp::fold)
        warp.foldGain = warps.value[t];
    else if (warps.shape == PhaseWarp::twoSlopes)
        warp.knee = warps.value[t];
    return warp;
}

void renderWarpRampScalar (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, int count,
                           float* out) noexcept
{
    for (int t = 0; t < count; ++t)
        renderWarpScalar (lanes, n, pairAt (frames, t), nullptr, warpAt (warps, t), out + t * maxLanes);
}

void renderModulatedWarpScalar (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                                const float* phaseOffsets, int count, float* out) noexcept
{
    for (int t = 0; t < count; ++t)
        renderWarpScalar (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, warpAt (warps, t),
                          out + t * maxLanes);
}

ModulatedWarpKernel getModulatedWarpKernel (KernelKind kind) noexcept
{
    return warpKernelOf<ModulatedWarpKernel> (kind, renderModulatedWarpScalar, renderModulatedWarpAvx2);
}

ModulatedWarpKernel activeModulatedWarpKernel() noexcept
{
    return activeWarpKernelOf<ModulatedWarpKernel> (renderModulatedWarpScalar, renderModulatedWarpAvx2);
}

WarpRampKernel getWarpRampKernel (KernelKind kind) noexcept
{
    return warpKernelOf<WarpRampKernel> (kind, renderWarpRampScalar, renderWarpRampAvx2);
}

WarpRampKernel activeWarpRampKernel() noexcept
{
    return activeWarpKernelOf<WarpRampKernel> (renderWarpRampScalar, renderWarpRampAvx2);
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the table links.
unsigned renderWarpAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets,
                         const PhaseWarp& warp, float* out) noexcept
{
    return renderWarpScalar (lanes, n, frames, phaseOffsets, warp, out);
}
void renderWarpRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps, int count,
                         float* out) noexcept
{
    renderWarpRampScalar (lanes, n, frames, warps, count, out);
}
void renderModulatedWarpAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const WarpRamp& warps,
                              const float* phaseOffsets, int count, float* out) noexcept
{
    renderModulatedWarpScalar (lanes, n, frames, warps, phaseOffsets, count, out);
}
#endif
} // namespace kvane::unisonlanes
