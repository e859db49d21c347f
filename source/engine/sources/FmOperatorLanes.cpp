#include "engine/sources/FmOperatorLanes.h"

#include "engine/sources/UnisonLanes.h"

namespace kvane::fmlanes
{
// The unison kernels' choice is made once at start-up (tests change it
// between runs, never during one), so the AVX2 kind in use means the CPU runs
// AVX2.
OperatorKernel activeOperatorKernel() noexcept
{
#if defined(__x86_64__) || defined(_M_X64)
    if (unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
        return operatorRunAvx2;
#endif
    return nullptr;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the declaration links.
void operatorRunAvx2 (const double*, const float*, float, const float*, float*, int, const float*) noexcept {}
#endif
} // namespace kvane::fmlanes
