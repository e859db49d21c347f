#pragma once

// voicemath::tanh and VoiceFilter::process's drive lane by lane, for the
// group loops built for each vector width (VoiceGroupFilterKernel.h,
// VoiceGroupLadderKernel.h). A traits type T gives the vector operations.
// Internal linkage: the files that include this are built for different
// instruction sets.

#include "engine/voice/VoiceTanhFit.h"

namespace kvane::voicegroupfilter
{
namespace
{
// The clamp as a max and a min and "tiny or NaN" as one unordered compare
// give the same bits (see VoiceFilterDriveAvx2.cpp). Inline everywhere: a
// call in a per-sample loop spills its vectors.
template <class T>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline typename T::V tanhLanes (typename T::V x) noexcept
{
    using namespace kvane::voicemath::detail;
    using V = typename T::V;
    const auto set = [] (float v) noexcept { return T::set (v); };
    const V c = T::min (T::max (x, set (-tanhClamp)), set (tanhClamp));
    const V x2 = T::mul (c, c);
    const V x4 = T::mul (x2, x2);
    const V x8 = T::mul (x4, x4);
    const V p = T::mul (c, T::add (T::add (T::add (set (n1), T::mul (set (n3), x2)),
                                           T::mul (x4, T::add (set (n5), T::mul (set (n7), x2)))),
                                   T::mul (x8, T::add (T::add (set (n9), T::mul (set (n11), x2)), T::mul (x4, set (n13))))));
    const V q = T::add (T::add (set (d0), T::mul (set (d2), x2)), T::mul (x4, T::add (set (d4), T::mul (set (d6), x2))));
    return T::select (T::notGreaterOrEqual (T::abs (x), set (tanhTiny)), x, T::div (p, q));
}

// The drive: d from the flushed input x at the gains and their roots, in
// style 0..3 (others: no drive). unitDrive: every gain is 1, whose product
// and division change nothing.
template <class T, int style, bool unitDrive>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline typename T::V driveLanes (typename T::V x, typename T::V gains, typename T::V roots) noexcept
{
    using V = typename T::V;
    if constexpr (style < 0 || style > 3)
        return x;
    else
    {
        const V d0 = unitDrive ? x : T::mul (gains, x);
        V d;
        if constexpr (style == 0)
            d = d0;
        else if constexpr (style == 1)
            d = T::div (T::mul (T::set (1.25f), d0), T::add (T::abs (d0), T::set (1.0f)));
        else if constexpr (style == 2)
            d = tanhLanes<T> (d0);
        else // one tanh of the chosen product: the scalar code's choice of two
            d = tanhLanes<T> (
                T::select (T::greaterOrEqual (d0, T::zero()), T::mul (T::set (1.35f), d0), T::mul (T::set (0.72f), d0)));
        if constexpr (! unitDrive)
            d = T::div (d, roots);
        return d;
    }
}
} // namespace
} // namespace kvane::voicegroupfilter
