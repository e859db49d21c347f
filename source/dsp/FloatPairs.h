#pragma once

#include <emmintrin.h>

namespace kvane::dsp
{
// Internal linkage: the files built for AVX2 and AVX-512 include this too,
// and an inline function shared across objects is kept once by the linker,
// perhaps as their VEX-encoded copy, which a baseline caller would then run.
namespace
{
// One 64-bit move of two floats to and from the low half of a vector (the
// high half loads as zero). A pair often starts at an odd float, so it is only
// float-aligned: _mm_load_sd / _mm_store_sd on a cast pointer would read or
// write a double there, which is undefined; the integer forms take an
// unaligned address and compile to the same single move.
inline __m128 loadFloatPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline void storeFloatPair (float* p, __m128 pair) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (pair));
}
} // namespace
} // namespace kvane::dsp
