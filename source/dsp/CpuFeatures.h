#pragma once

#if defined(_MSC_VER) && defined(_M_X64)
#include <immintrin.h>
#include <intrin.h>
#endif

namespace kvane::dsp
{
// Whether this processor runs AVX2 code, the system saving the AVX registers
// included. The kernels that have an AVX2 form ask once, when the program
// loads, and keep the answer.
inline bool cpuHasAvx2() noexcept
{
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2");
#elif defined(_MSC_VER) && defined(_M_X64)
    int info[4] {};
    __cpuid (info, 0);
    if (info[0] < 7)
        return false;
    __cpuid (info, 1);
    const bool osSavesAvx = (info[2] & (1 << 27)) != 0 && (info[2] & (1 << 28)) != 0 && (_xgetbv (0) & 6) == 6;
    if (! osSavesAvx)
        return false;
    __cpuidex (info, 7, 0);
    return (info[1] & (1 << 5)) != 0;
#else
    return false;
#endif
}
} // namespace kvane::dsp
