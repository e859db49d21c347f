#pragma once

#include "engine/voice/VoiceTanhFit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

namespace kvane::voicemath
{
// The hyperbolic tangent of the voice's drive stages and nonlinear filters: a
// rational fit on [-7.9, 7.9] (tanh is 1 to float precision beyond), within
// 4e-7 of the exact value everywhere, without the library call and its
// branches, so four blocks can share one vector evaluation (constants in
// VoiceTanhFit.h).
// Numerator and denominator evaluated in Estrin's scheme, which keeps the
// dependency chain short; the vector form below uses the same order, so a lane
// gives exactly the scalar result.
inline float tanh (float x) noexcept
{
    using namespace detail;
    if (std::isnan (x))
        return x;
    const float c = std::clamp (x, -tanhClamp, tanhClamp);
    const float x2 = c * c;
    const float x4 = x2 * x2;
    const float x8 = x4 * x4;
    const float p = c * ((n1 + n3 * x2) + x4 * (n5 + n7 * x2) + x8 * ((n9 + n11 * x2) + x4 * n13));
    const float q = (d0 + d2 * x2) + x4 * (d4 + d6 * x2);
    return std::abs (x) < tanhTiny ? x : p / q;
}

//==============================================================================
// Four floats side by side, for the parts of the voice that run the same
// arithmetic on four independent channels (the four filter blocks, the two
// decimation channels). Every operation is the scalar one lane by lane, so a
// lane's result is bit for bit what the scalar code gives.
struct F4
{
    __m128 v;

    F4() noexcept : v (_mm_setzero_ps()) {}
    F4 (__m128 x) noexcept : v (x) {}
    explicit F4 (float x) noexcept : v (_mm_set1_ps (x)) {}
    F4 (float a, float b, float c, float d) noexcept : v (_mm_setr_ps (a, b, c, d)) {}

    static F4 load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    float lane (int i) const noexcept
    {
        alignas (16) float x[4];
        _mm_store_ps (x, v);
        return x[i];
    }

    friend F4 operator+ (F4 a, F4 b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend F4 operator- (F4 a, F4 b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend F4 operator* (F4 a, F4 b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend F4 operator/ (F4 a, F4 b) noexcept { return _mm_div_ps (a.v, b.v); }
    friend F4 operator& (F4 a, F4 b) noexcept { return _mm_and_ps (a.v, b.v); }
    friend F4 operator| (F4 a, F4 b) noexcept { return _mm_or_ps (a.v, b.v); }
};

// Lane masks are all ones or all zeros.
inline F4 select (F4 mask, F4 ifTrue, F4 ifFalse) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask.v, ifTrue.v), _mm_andnot_ps (mask.v, ifFalse.v));
}
inline F4 lessThan (F4 a, F4 b) noexcept { return _mm_cmplt_ps (a.v, b.v); }
inline F4 greaterOrEqual (F4 a, F4 b) noexcept { return _mm_cmpge_ps (a.v, b.v); }
inline F4 equal (F4 a, F4 b) noexcept { return _mm_cmpeq_ps (a.v, b.v); }
inline F4 isNan (F4 a) noexcept { return _mm_cmpunord_ps (a.v, a.v); }
inline F4 abs (F4 a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v); }
// std::clamp's order: a NaN stays NaN. maxps (low, x) is x < low ? low : x and
// minps (high, y) is high < y ? high : y, which keep x where a compare fails,
// as std::clamp does (and -0 stays -0 against a bound of +0).
inline F4 clamp (F4 x, F4 low, F4 high) noexcept
{
    return _mm_min_ps (high.v, _mm_max_ps (low.v, x.v));
}
inline int moveMask (F4 mask) noexcept { return _mm_movemask_ps (mask.v); }

// 0 for zero, subnormal, infinite and not-a-number lanes, the value otherwise.
inline F4 flushToZero (F4 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x.v);
    const __m128i exponent = _mm_and_si128 (bits, _mm_set1_epi32 (0x7f800000));
    const __m128i zero = _mm_cmpeq_epi32 (exponent, _mm_setzero_si128());
    const __m128i full = _mm_cmpeq_epi32 (exponent, _mm_set1_epi32 (0x7f800000));
    return _mm_andnot_ps (_mm_castsi128_ps (_mm_or_si128 (zero, full)), x.v);
}

inline F4 tanh (F4 x) noexcept
{
    using namespace detail;
    const F4 c = clamp (x, F4 (-tanhClamp), F4 (tanhClamp));
    const F4 x2 = c * c;
    const F4 x4 = x2 * x2;
    const F4 x8 = x4 * x4;
    const F4 p = c * ((F4 (n1) + F4 (n3) * x2) + x4 * (F4 (n5) + F4 (n7) * x2)
                      + x8 * ((F4 (n9) + F4 (n11) * x2) + x4 * F4 (n13)));
    const F4 q = (F4 (d0) + F4 (d2) * x2) + x4 * (F4 (d4) + F4 (d6) * x2);
    return select (lessThan (abs (x), F4 (tanhTiny)) | isNan (x), x, p / q);
}
//==============================================================================
// a == b entry by entry, as std::array's operator== compares them (a NaN
// equals nothing, -0 equals +0), a register at a time and without a branch
// per entry: the caches of the voice's control updates compare their keys
// this way.
template <std::size_t size>
bool sameFloats (const std::array<float, size>& a, const std::array<float, size>& b) noexcept
{
    std::size_t i = 0;
    int differ = 0;
    for (; i + 4 <= size; i += 4)
        differ |= _mm_movemask_ps (_mm_cmpneq_ps (_mm_loadu_ps (a.data() + i), _mm_loadu_ps (b.data() + i)));
    for (; i < size; ++i)
        differ |= a[i] == b[i] ? 0 : 1;
    return differ == 0;
}

template <std::size_t size>
bool sameDoubles (const std::array<double, size>& a, const std::array<double, size>& b) noexcept
{
    std::size_t i = 0;
    int differ = 0;
    for (; i + 2 <= size; i += 2)
        differ |= _mm_movemask_pd (_mm_cmpneq_pd (_mm_loadu_pd (a.data() + i), _mm_loadu_pd (b.data() + i)));
    for (; i < size; ++i)
        differ |= a[i] == b[i] ? 0 : 1;
    return differ == 0;
}

} // namespace kvane::voicemath
