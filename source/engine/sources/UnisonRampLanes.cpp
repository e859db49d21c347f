/*
 * Renders short ramps of oscillator copies whose wavetable frame pair changes from sample to
 * sample, and picks the kernel that does so. Callers obtain a function pointer from the active
 * getters, which follow the kernel kind in use and fall back to scalar code. A kernel then reads
 * the copies' phases, increments and levels from the lanes, writes rows of maxLanes floats, and
 * leaves the advanced phases in the lanes, so successive ramps must be rendered in time order.
 * Processors other than x86-64 get plain definitions of the vector entry points at the end.
 */
#include "engine/sources/UnisonRampLanes.h"

#include "dsp/CpuFeatures.h"

#include <algorithm>

namespace kvane::unisonlanes
{
namespace
{
#if defined(__x86_64__) || defined(_M_X64)
constexpr bool x86 = true;
#else
constexpr bool x86 = false;
#endif
} // namespace

void renderRampLanes (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    for (int t = 0; t < count; ++t)
    {
        float* row = out + t * maxLanes;
        // Clearing first gives the copies from n up their zeros, and a whole row of zeros when n
        // is 0.
        std::fill (row, row + maxLanes, 0.0f);
        renderLanesScalar (lanes, 0, n, pairAt (frames, t), nullptr, row);
    }
}

// One copy at a time, as renderRunScalar, with each sample's own frame pair.
void renderRampScalar (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    // Must come before the copy loop, which with no samples would still overwrite lastOutput with
    // 0.
    if (count <= 0)
        return;
    // The count is tested first, so the range check only sees a positive n; a negative n goes on
    // as 0 and yields cleared rows.
    if (n <= 0 || ! runStaysInRange (lanes, n))
    {
        renderRampLanes (lanes, std::max (n, 0), frames, count, out);
        return;
    }

    std::fill (out, out + count * maxLanes, 0.0f);
    for (int c = 0; c < n; ++c)
    {
        const float* level = frames.tables + lanes.levelOffset[c];
        // Phase is carried in table samples: 0.25 becomes 512. Scaling by a power of two only
        // moves the exponent, so nothing is rounded here or on the way back.
        double x = lanes.phase[c] * 2048.0;
        const double d = lanes.increment[c] * 2048.0;
        float sample = 0.0f;
        for (int t = 0; t < count; ++t)
        {
            const float* tableA = level + frames.offsetA[t];
            const float* tableB = level + frames.offsetB[t];
            // x stays in [0, 2048), so the cast rounds down and i + 1 is at most 2048. At x =
            // 2047.25 entries 2047 and 2048 are mixed with f = 0.25, so every table needs a guard
            // sample after its 2048.
            const int i = static_cast<int> (x);
            const float f = static_cast<float> (x - i);
            const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
            const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
            sample = a + (b - a) * frames.blend[t];
            out[t * maxLanes + c] = sample;
            x += d;
            // Both terms are below 2048, so one subtraction is enough: 2040 + 20.5 = 2060.5
            // becomes 12.5.
            if (x >= 2048.0)
                x -= 2048.0;
        }
        lanes.phase[c] = x * (1.0 / 2048.0);
        lanes.lastOutput[c] = sample;
    }
}

namespace
{
// A modulated ramp as single-sample kernel calls, one per sample.
void modulatedBySample (Kernel kernel, CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets,
                        int count, float* out) noexcept
{
    // Samples must run in order, as each kernel call starts from the phases the previous one left
    // in the lanes.
    for (int t = 0; t < count; ++t)
        kernel (lanes, n, pairAt (frames, t), phaseOffsets + t * maxLanes, out + t * maxLanes);
}
} // namespace

void renderModulatedScalar (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                            float* out) noexcept
{
    modulatedBySample (renderScalar, lanes, n, frames, phaseOffsets, count, out);
}

void renderModulatedSse2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                          float* out) noexcept
{
    modulatedBySample (renderSse2, lanes, n, frames, phaseOffsets, count, out);
}

ModulatedKernel getModulatedKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return renderModulatedScalar;
        case KernelKind::sse2:   return x86 ? renderModulatedSse2 : nullptr;
        // The processor is asked before the pointer is handed out, as the kernel itself makes no
        // such check.
        case KernelKind::avx2:   return x86 && dsp::cpuHasAvx2() ? renderModulatedAvx2 : nullptr;
    }
    // Reached only by a value outside the enumerators.
    return renderModulatedScalar;
}

ModulatedKernel activeModulatedKernel() noexcept
{
    const auto kernel = getModulatedKernel (activeKernelKind());
    // A kind that is unavailable here becomes the scalar kernel, so callers may call the result
    // without a null test.
    return kernel != nullptr ? kernel : renderModulatedScalar;
}

RampKernel getRampKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return renderRampScalar;
        case KernelKind::sse2:   return x86 ? renderRampSse2 : nullptr;
        case KernelKind::avx2:   return x86 && dsp::cpuHasAvx2() ? renderRampAvx2 : nullptr;
    }
    return renderRampScalar;
}

RampKernel activeRampKernel() noexcept
{
    // Follows the single-sample kernel's choice, which tests may change.
    const auto kernel = getRampKernel (activeKernelKind());
    return kernel != nullptr ? kernel : renderRampScalar;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the table links.
void renderRampSse2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    renderRampScalar (lanes, n, frames, count, out);
}
void renderRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    renderRampScalar (lanes, n, frames, count, out);
}
void renderModulatedAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                          float* out) noexcept
{
    renderModulatedScalar (lanes, n, frames, phaseOffsets, count, out);
}
bool renderModulatedHeldAvx2 (CopyLanes&, int, const FramePair&, const float*, int, float*) noexcept
{
    return false; // nothing done: the caller takes the ramp
}
bool renderModulatedHeldAvx2 (CopyLanes&, int, const FramePair&, const PhaseModulator&, int, float*) noexcept
{
    // Like the overload above, it leaves lanes and out untouched, so the caller can still render
    // the same samples from the same phases.
    return false;
}
int fillFramesAvx2 (FrameRamp&, const float*, int, int, int, bool) noexcept
{
    return 0; // fills nothing: the caller selects every frame itself
}
#endif
} // namespace kvane::unisonlanes
