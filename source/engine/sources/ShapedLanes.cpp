#include "engine/sources/ShapedLanes.h"

#include "engine/sources/UnisonLanes.h"

namespace kvane::shapedlanes
{
// The unison kernels' choice is made once at start-up (tests change it
// between runs, never during one), so the AVX2 kind in use means the CPU runs
// AVX2.
ShapeKernel activeShapeKernel() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    if (unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
        return shapeSpanAvx2;
#endif
    return nullptr;
}

DriftKernel activeDriftKernel() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    if (unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
        return driftIncrementsAvx2;
#endif
    return nullptr;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the declarations link.
void shapeSpanAvx2 (int, int, const ShapedSpan&, int, const float*, float*) noexcept {}
void driftIncrementsAvx2 (const double*, const double*, const float*, double, int, const float*, double*) noexcept {}
#endif
} // namespace kvane::shapedlanes
