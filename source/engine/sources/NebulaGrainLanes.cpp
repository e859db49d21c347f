#include "engine/sources/NebulaGrainLanes.h"

#include "dsp/CpuFeatures.h"
#include "engine/sources/TableSampling.h"
#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace kvane::nebulalanes
{
static_assert (frameFloats == WavetableBank::floatsPerFrame && levelFloats == WavetableBank::tableStride);
static_assert (WavetableBank::numMipLevels == 11 && WavetableBank::tableSize == 2048,
               "the vector kernels read levels 0..10 of 2,048-sample cycles");

namespace
{
constexpr float equalPower = 0.70710677f;

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool x86 = true;
#else
constexpr bool x86 = false;
#endif

using unisonlanes::KernelKind;

// Chosen once while the program starts: the audio thread only indexes this.
const GrainKernel kernels[3] = { readGrainsScalar, getGrainKernel (KernelKind::sse2), getGrainKernel (KernelKind::avx2) };
} // namespace

void readGrainsScalar (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    float l = 0.0f, r = 0.0f;
    for (int j = 0; j < count; ++j)
    {
        auto& g = grains[j];
        const auto u = static_cast<float> (g.life);
        const float frame = std::clamp ((u - 0.5f) * g.frameSweep + read.position + g.frameOffset, 0.0f, 1.0f);
        const float v = ui::sampleTableLinear (*read.bank, static_cast<int> (g.mipLevel), g.phase, frame);
        const float window = 16.0f * u * u * (1.0f - u) * (1.0f - u);
        const float p = std::clamp (read.pan + g.pan, -1.0f, 1.0f);
        l += (1.0f - p) * v * window * equalPower;
        r += (1.0f + p) * v * window * equalPower;

        g.phase += g.phaseIncrement;
        if (g.phase >= 1.0)
            g.phase -= std::floor (g.phase);
        g.life += g.lifeIncrement;
    }
    left = l;
    right = r;
}

GrainKernel getGrainKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return readGrainsScalar;
        case KernelKind::sse2:   return x86 ? readGrainsSse2 : nullptr;
        case KernelKind::avx2:   return x86 && dsp::cpuHasAvx2() ? readGrainsAvx2 : nullptr;
    }
    return readGrainsScalar;
}

GrainKernel activeGrainKernel() noexcept
{
    const auto kernel = kernels[static_cast<int> (unisonlanes::activeKernelKind())];
    return kernel != nullptr ? kernel : readGrainsScalar;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the table links.
void readGrainsSse2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    readGrainsScalar (grains, count, read, left, right);
}
void readGrainsAvx2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    readGrainsScalar (grains, count, read, left, right);
}
#endif
} // namespace kvane::nebulalanes
