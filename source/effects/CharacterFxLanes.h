#pragma once

// Lane forms of the steps the character effects take on both channels each
// sample. std::lerp picks one of three formulas by the signs and order of its
// ends, and with audio those choices flip at random from sample to sample, so
// as branches they are often mispredicted. Here every formula is computed and
// the lanes pick theirs by mask (which pays where the blend is off the
// effect's longest chain of dependent steps), the same steps as the standard
// library's lerp (GCC's libstdc++), so each lane is its result bit for bit,
// NaN included (an unordered comparison is false in both).

#include "effects/extended/ExtendedFxLanes.h"

#include <emmintrin.h>

namespace kvane::characterlanes
{
using extendedlanes::flushToZero4;
using extendedlanes::select;

inline __m128d select (__m128d mask, __m128d ifTrue, __m128d ifFalse) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, ifTrue), _mm_andnot_pd (mask, ifFalse));
}

// std::lerp (a, b, t) lane by lane.
template <typename V, typename Ops>
inline V lerpLanes (V a, V b, V t) noexcept
{
    const V zero = Ops::zero(), one = Ops::set (1);
    const V straddles = Ops::orMask (Ops::andMask (Ops::le (a, zero), Ops::ge (b, zero)),
                                     Ops::andMask (Ops::ge (a, zero), Ops::le (b, zero)));
    const V weighted = Ops::add (Ops::mul (t, b), Ops::mul (Ops::sub (one, t), a));
    const V x = Ops::add (a, Ops::mul (t, Ops::sub (b, a)));
    // (t > 1) == (b > a): the two masks agree.
    const V agree = Ops::notMask (Ops::xorMask (Ops::gt (t, one), Ops::gt (b, a)));
    const V monotonic = select (agree, select (Ops::lt (b, x), x, b), select (Ops::gt (b, x), x, b));
    return select (straddles, weighted, select (Ops::eq (t, one), b, monotonic));
}

struct FloatOps
{
    static __m128 zero() noexcept { return _mm_setzero_ps(); }
    static __m128 set (float v) noexcept { return _mm_set1_ps (v); }
    static __m128 add (__m128 a, __m128 b) noexcept { return _mm_add_ps (a, b); }
    static __m128 sub (__m128 a, __m128 b) noexcept { return _mm_sub_ps (a, b); }
    static __m128 mul (__m128 a, __m128 b) noexcept { return _mm_mul_ps (a, b); }
    static __m128 le (__m128 a, __m128 b) noexcept { return _mm_cmple_ps (a, b); }
    static __m128 ge (__m128 a, __m128 b) noexcept { return _mm_cmpge_ps (a, b); }
    static __m128 lt (__m128 a, __m128 b) noexcept { return _mm_cmplt_ps (a, b); }
    static __m128 gt (__m128 a, __m128 b) noexcept { return _mm_cmpgt_ps (a, b); }
    static __m128 eq (__m128 a, __m128 b) noexcept { return _mm_cmpeq_ps (a, b); }
    static __m128 andMask (__m128 a, __m128 b) noexcept { return _mm_and_ps (a, b); }
    static __m128 orMask (__m128 a, __m128 b) noexcept { return _mm_or_ps (a, b); }
    static __m128 xorMask (__m128 a, __m128 b) noexcept { return _mm_xor_ps (a, b); }
    static __m128 notMask (__m128 a) noexcept { return _mm_xor_ps (a, _mm_castsi128_ps (_mm_set1_epi32 (-1))); }
};

struct DoubleOps
{
    static __m128d zero() noexcept { return _mm_setzero_pd(); }
    static __m128d set (double v) noexcept { return _mm_set1_pd (v); }
    static __m128d add (__m128d a, __m128d b) noexcept { return _mm_add_pd (a, b); }
    static __m128d sub (__m128d a, __m128d b) noexcept { return _mm_sub_pd (a, b); }
    static __m128d mul (__m128d a, __m128d b) noexcept { return _mm_mul_pd (a, b); }
    static __m128d le (__m128d a, __m128d b) noexcept { return _mm_cmple_pd (a, b); }
    static __m128d ge (__m128d a, __m128d b) noexcept { return _mm_cmpge_pd (a, b); }
    static __m128d lt (__m128d a, __m128d b) noexcept { return _mm_cmplt_pd (a, b); }
    static __m128d gt (__m128d a, __m128d b) noexcept { return _mm_cmpgt_pd (a, b); }
    static __m128d eq (__m128d a, __m128d b) noexcept { return _mm_cmpeq_pd (a, b); }
    static __m128d andMask (__m128d a, __m128d b) noexcept { return _mm_and_pd (a, b); }
    static __m128d orMask (__m128d a, __m128d b) noexcept { return _mm_or_pd (a, b); }
    static __m128d xorMask (__m128d a, __m128d b) noexcept { return _mm_xor_pd (a, b); }
    static __m128d notMask (__m128d a) noexcept { return _mm_xor_pd (a, _mm_castsi128_pd (_mm_set1_epi32 (-1))); }
};

inline __m128 lerp4 (__m128 a, __m128 b, __m128 t) noexcept { return lerpLanes<__m128, FloatOps> (a, b, t); }
inline __m128d lerp2 (__m128d a, __m128d b, __m128d t) noexcept { return lerpLanes<__m128d, DoubleOps> (a, b, t); }

// flushToZero4 in one instruction fewer: adding the lowest normal exponent to
// the exponent field leaves it above that exponent exactly for a normal
// value (zero and subnormals stay on it, infinity and NaN wrap negative).
inline __m128 flushToZeroQuick4 (__m128 x) noexcept
{
    const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7f800000));
    const __m128i lowestNormal = _mm_set1_epi32 (0x00800000);
    const __m128i normal = _mm_cmpgt_epi32 (_mm_add_epi32 (exponent, lowestNormal), lowestNormal);
    return _mm_and_ps (_mm_castsi128_ps (normal), x);
}

// flushToZero4 (x) where x almost never needs it, kept off a recurrence's
// sample-to-sample path: the usual case gives x itself behind a test the
// processor predicts, so the next step need not wait for the flush.
inline __m128 flushToZeroRarely4 (__m128 x) noexcept
{
    const __m128 flushed = flushToZero4 (x);
    if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_castps_si128 (flushed), _mm_castps_si128 (x))) != 0xffff) [[unlikely]]
        return flushed;
    return x;
}

// The two lanes of a pair of floats.
inline __m128 pair (float left, float right) noexcept { return _mm_setr_ps (left, right, 0.0f, 0.0f); }

inline void split (__m128 v, float& left, float& right) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    left = lanes[0];
    right = lanes[1];
}

// Samples t and t + 1 of both channels, interleaved (l r l r), back to their
// channels; the second only where it is inside the n samples.
inline void splitTwo (__m128 v, float* left, float* right, int t, int n) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    left[t] = lanes[0];
    right[t] = lanes[1];
    if (t + 1 < n)
    {
        left[t + 1] = lanes[2];
        right[t + 1] = lanes[3];
    }
}
} // namespace kvane::characterlanes
