#include "engine/sources/UnisonLanes.h"
#include "engine/sources/UnisonLanesWide.h"

#include "dsp/CpuFeatures.h"

#include <bit>

#if defined(_MSC_VER) && defined(_M_X64) && ! defined(__clang__)
 #include <immintrin.h>
 #include <intrin.h>
#endif

namespace kvane::unisonlanes
{
unsigned renderScalar (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept
{
    unsigned wrappedBits = 0;
    for (int c = 0; c < maxLanes; ++c)
    {
        if (c >= n)
        {
            out[c] = 0.0f;
            continue;
        }
        bool wrapped = false;
        out[c] = renderLane (lanes, c, frames, phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[c]) : 0.0, wrapped);
        wrappedBits |= wrapped ? 1u << c : 0u;
    }
    return wrappedBits;
}

// Lanes first to first + count - 1 one at a time: the vector kernels hand a
// group here when a phase has left the range their wrap handles (never in
// practice: a non-finite or huge phase offset or increment).
unsigned renderLanesScalar (CopyLanes& lanes, int first, int count, const FramePair& frames, const float* phaseOffsets,
                            float* out) noexcept
{
    unsigned wrappedBits = 0;
    for (int c = first; c < first + count; ++c)
    {
        bool wrapped = false;
        out[c] = renderLane (lanes, c, frames, phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[c]) : 0.0, wrapped);
        wrappedBits |= wrapped ? 1u << c : 0u;
    }
    return wrappedBits;
}

namespace
{
double stepOnce (double phase, double increment) noexcept
{
    double next = phase + increment;
    if (next >= 1.0)
        next = oscmath::wrapUnit (next);
    return next;
}
} // namespace

double stepPhase (double& phase, double increment, int count) noexcept
{
    double p = phase;
    // Jumps want a phase in [0, 1) and an increment well above the finest grid
    // a binade it crosses has; anything else steps one at a time.
    const bool jumps = p >= 0.0 && p < 1.0 && increment > 0x1p-40 && increment < 0.25;
    for (int left = count - 1; left > 0;)
    {
        // A real step first: it lands the phase on its binade's grid.
        p = stepOnce (p, increment);
        --left;
        if (! jumps || left == 0 || ! (p > 0.0))
            continue;
        // p in [lo, 2 lo), on the grid g; the increment rounded to g, unless
        // it lies halfway between two grid points (where the rounding would
        // depend on the phase) or the binade holds too few steps.
        const double lo = std::bit_cast<double> (std::bit_cast<std::uint64_t> (p) & 0xfff0000000000000ull);
        if (! (increment < lo))
            continue;
        const double g = lo * 0x1p-52;
        const double r = (lo + increment) - lo;
        if (r == 0.0 || std::abs (increment - r) == 0.5 * g)
            continue;
        // Step t from p + t r sums to below 2 lo - 4 g, so it stays on the
        // grid and short of a wrap; two steps spare for the estimate's error.
        // When the rest of the steps plainly fit (the product, rounded a few
        // times, has a margin far above its error), they all go without the
        // division: the room it would give is then at least the steps left.
        const double space = (2.0 * lo - p) - increment - 4.0 * g;
        int m = left;
        if (! (space >= (static_cast<double> (left) + 2.0) * r * (1.0 + 0x1p-40)))
        {
            const double room = std::floor (space / r) - 1.0;
            m = room > 0.0 ? static_cast<int> (std::min (room, static_cast<double> (left))) : 0;
        }
        p += m * r;
        left -= m;
        // Short of the binade's end (the estimate leaves a step or two), the
        // last steps in it go one at a time: measuring the binade again at
        // each would cost a division a step.
        const double end = 2.0 * lo;
        while (left > 0 && p >= lo && p < end)
        {
            p = stepOnce (p, increment);
            --left;
        }
    }
    const double before = p;
    phase = stepOnce (p, increment);
    return before;
}

bool runStaysInRange (const CopyLanes& lanes, int n) noexcept
{
    // Without early exits: one pass of compares, no branch per copy.
    bool inRange = true;
    for (int c = 0; c < n; ++c)
        inRange &= (lanes.phase[c] >= 0.0) & (lanes.phase[c] < 1.0) & (lanes.increment[c] >= 0.0) & (lanes.increment[c] < 1.0);
    return inRange;
}

void renderRunLanes (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    for (int t = 0; t < count; ++t)
    {
        float* row = out + t * maxLanes;
        for (int c = 0; c < maxLanes; ++c)
            row[c] = 0.0f;
        renderLanesScalar (lanes, 0, n, frames, nullptr, row);
    }
}

// One copy at a time in registers; with the phase carried times 2,048 a
// sample is readLane's arithmetic on the carried value (x = p * 2048 is that
// value exactly, and below 2,048, so the index needs no clamp).
void renderRunScalar (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (! runStaysInRange (lanes, n))
    {
        renderRunLanes (lanes, n, frames, count, out);
        return;
    }

    // Whole rows of zeros first (a plain fill), then each copy's column.
    std::fill (out, out + count * maxLanes, 0.0f);

    const float blend = frames.blend;
    for (int c = 0; c < n; ++c)
    {
        const float* tableA = frames.tables + lanes.levelOffset[c] + frames.offsetA;
        const float* tableB = frames.tables + lanes.levelOffset[c] + frames.offsetB;
        double x = lanes.phase[c] * 2048.0;
        const double d = lanes.increment[c] * 2048.0;
        float sample = 0.0f;
        for (int t = 0; t < count; ++t)
        {
            const int i = static_cast<int> (x);
            const float f = static_cast<float> (x - i);
            const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
            const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
            sample = a + (b - a) * blend;
            out[t * maxLanes + c] = sample;
            x += d;
            if (x >= 2048.0)
                x -= 2048.0;
        }
        lanes.phase[c] = x * (1.0 / 2048.0);
        lanes.lastOutput[c] = sample;
    }
}

namespace
{
#if defined(__x86_64__) || defined(_M_X64)
constexpr bool x86 = true;
#else
constexpr bool x86 = false;
#endif

using kvane::dsp::cpuHasAvx2;

bool cpuHasAvx512() noexcept
{
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    // The compiler's check includes the system saving the AVX-512 registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0;
#else
    return false;
#endif
}

KernelKind widestKind() noexcept
{
    if (cpuHasAvx2())
        return KernelKind::avx2;
    return x86 ? KernelKind::sse2 : KernelKind::scalar;
}

// Asked on each call, not kept: callers may ask while the program starts,
// before this file's own choices below are made.
bool wideAvailable() noexcept { return x86 && cpuHasAvx2() && cpuHasAvx512(); }

// Chosen once while the program starts, before any audio runs.
bool wideOn = wideAvailable();

// The wide kernels' reads are gathers, two for sixteen lanes of one frame and
// four for two frames, where the AVX2 kernels load each lane's pair alone.
// Measured on the AMD EPYC with AVX-512 that the figures come from (512-bit
// work in two halves, slow gathers), the gathers win only for one frame of
// seven or eight copies, which fill both rows of a step. Two frames, and five
// or six copies (which the AVX2 kernels pack four samples to three
// registers), ran faster in AVX2; three or four copies of one frame alike.
bool wideReadsFaster (int n, const FramePair& frames) noexcept
{
    return n >= 7 && frames.offsetA == frames.offsetB;
}

// The AVX2 kind's runs with the wide kernel where it is the faster.
void renderRunWideWhereFaster (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    if (wideReadsFaster (n, frames))
        renderRunAvx512 (lanes, n, frames, count, out);
    else
        renderRunAvx2 (lanes, n, frames, count, out);
}

// The run kernel a kind uses: the AVX2 kind's runs of seven or eight copies
// go sixteen lanes wide where the processor can and that is the faster.
RunKernel runKernelOf (KernelKind kind) noexcept
{
    return kind == KernelKind::avx2 && wideOn ? renderRunWideWhereFaster : getRunKernel (kind);
}

KernelKind chosenKind = widestKind();
Kernel chosen = getKernel (chosenKind);
RunKernel chosenRun = runKernelOf (chosenKind);
} // namespace

RunKernel getWideRunKernel() noexcept { return wideAvailable() ? renderRunAvx512 : nullptr; }

bool useWideRuns (bool on) noexcept
{
    if (on && ! wideAvailable())
        return false;
    wideOn = on;
    chosenRun = runKernelOf (chosenKind);
    return true;
}

bool wideRunsInUse() noexcept { return wideOn && chosenKind == KernelKind::avx2; }

// The held ramps' wide kernel where it is the faster, as the runs'.
bool renderModulatedHeld (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int count,
                          float* out) noexcept
{
    return wideOn && wideReadsFaster (n, frames) ? renderModulatedHeldAvx512 (lanes, n, frames, phaseOffsets, count, out)
                  : renderModulatedHeldAvx2 (lanes, n, frames, phaseOffsets, count, out);
}

bool renderModulatedHeld (CopyLanes& lanes, int n, const FramePair& frames, const PhaseModulator& modulator, int count,
                          float* out) noexcept
{
    return wideOn && wideReadsFaster (n, frames) ? renderModulatedHeldAvx512 (lanes, n, frames, modulator, count, out)
                  : renderModulatedHeldAvx2 (lanes, n, frames, modulator, count, out);
}

RunKernel getRunKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return renderRunScalar;
        case KernelKind::sse2:   return x86 ? renderRunSse2 : nullptr;
        case KernelKind::avx2:   return x86 && cpuHasAvx2() ? renderRunAvx2 : nullptr;
    }
    return renderRunScalar;
}

RunKernel activeRunKernel() noexcept { return chosenRun != nullptr ? chosenRun : renderRunScalar; }

Kernel getKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return renderScalar;
        case KernelKind::sse2:   return x86 ? renderSse2 : nullptr;
        case KernelKind::avx2:   return x86 && cpuHasAvx2() ? renderAvx2 : nullptr;
    }
    return renderScalar;
}

Kernel activeKernel() noexcept { return chosen != nullptr ? chosen : renderScalar; }
KernelKind activeKernelKind() noexcept { return chosenKind; }

bool useKernel (KernelKind kind) noexcept
{
    const auto kernel = getKernel (kind);
    if (kernel == nullptr)
        return false;
    chosen = kernel;
    chosenRun = runKernelOf (kind);
    chosenKind = kind;
    return true;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the table links.
unsigned renderSse2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept
{
    return renderScalar (lanes, n, frames, phaseOffsets, out);
}
unsigned renderAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, float* out) noexcept
{
    return renderScalar (lanes, n, frames, phaseOffsets, out);
}
void renderRunSse2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    renderRunScalar (lanes, n, frames, count, out);
}
void renderRunAvx2 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    renderRunScalar (lanes, n, frames, count, out);
}
#endif
} // namespace kvane::unisonlanes
