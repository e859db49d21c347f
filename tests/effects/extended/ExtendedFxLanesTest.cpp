#include "effects/extended/ExtendedFxLanes.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace kvane;
using namespace kvane::test;

namespace
{
// Delays that exercise every branch of the history read: not finite, negative,
// below the cubic limit, fractional, at and beyond what was recorded, and
// beyond the history.
std::vector<double> awkwardDelays (double filled)
{
    std::vector<double> d { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -5.0, -0.0, 0.0, 0.3, 1.0,
                            1.5, 1.999, 2.0, 2.5, 3.75, filled - 2.5, filled - 1.5, filled - 1.0, filled - 0.25, filled, filled + 3.0, 1.0e7 };
    std::uint32_t seed = 99;
    for (int i = 0; i < 200; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        d.push_back ((double) (seed >> 8) / 16777216.0 * (filled + 10.0));
    }
    return d;
}

void expectLanesMatchScalarReads (const ExtendedFxProcessor& p)
{
    const auto delays = awkwardDelays (p.getHistoryLength() > 0 ? (double) std::min<std::size_t> (p.getHistoryLength(), 200000) : 0.0);
    for (std::size_t k = 0; k + 4 <= delays.size(); ++k)
    {
        const int channels[4] = { (int) (k & 1), 1, 0, (int) ((k >> 1) & 1) };
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, p.readHistory4 (channels[0], channels[1], channels[2], channels[3], _mm_setr_pd (delays[k], delays[k + 1]),
                                             _mm_setr_pd (delays[k + 2], delays[k + 3])));
        for (int j = 0; j < 4; ++j)
            ASSERT_EQ (lanes[j], p.readHistory (channels[j], delays[k + (std::size_t) j])) << "delay " << delays[k + (std::size_t) j];

        _mm_store_ps (lanes, p.readHistory2 (1, 0, _mm_setr_pd (delays[k], delays[k + 1])));
        ASSERT_EQ (lanes[0], p.readHistory (1, delays[k]));
        ASSERT_EQ (lanes[1], p.readHistory (0, delays[k + 1]));
    }
}
} // namespace

// The lane reads must be the scalar read bit for bit: right after a reset,
// partly filled, and after the write position has wrapped round the history.
TEST (ExtendedFxLanes, FourReadsAtOnceEqualTheScalarReadInEveryState)
{
    for (const bool highQuality : { false, true })
    {
        auto s = defaultExtendedSettings (17);
        s.highQuality = highQuality;
        auto p = makeExtended (17, s, 8000.0);
        expectLanesMatchScalarReads (*p);

        std::uint32_t seed = 7;
        auto feed = [&] (std::size_t count)
        {
            for (std::size_t n = 0; n < count; ++n)
            {
                seed = seed * 1664525u + 1013904223u;
                float l = (float) (seed >> 8) / 8388608.0f - 1.0f, r = -0.5f * l;
                p->process (l, r);
            }
        };
        feed (3);
        expectLanesMatchScalarReads (*p);
        feed (5000);
        expectLanesMatchScalarReads (*p);
        feed (p->getHistoryLength() + 17); // the write position has wrapped
        expectLanesMatchScalarReads (*p);
    }
}

TEST (ExtendedFxLanes, TanhAndSineStayWithinTheirStatedError)
{
    for (int i = -40000; i <= 40000; ++i)
    {
        const float x = (float) i * 0.00025f; // -10 .. 10, both branches of fxTanh
        alignas (16) float t[4];
        _mm_store_ps (t, extendedlanes::tanh4 (_mm_set1_ps (x)));
        ASSERT_NEAR (t[0], fxTanh (x), 2.0e-7f) << x;
        if (std::abs (x) < 0.3f)
            ASSERT_EQ (t[0], fxTanh (x)) << x; // the series branch is the same arithmetic
    }
    alignas (16) float big[4];
    _mm_store_ps (big, extendedlanes::tanh4 (_mm_setr_ps (500.0f, -500.0f, 1.0e30f, -3.4e38f)));
    EXPECT_EQ (big[0], 1.0f);
    EXPECT_EQ (big[1], -1.0f);
    EXPECT_EQ (big[2], 1.0f);
    EXPECT_EQ (big[3], -1.0f);

    for (int i = 0; i <= 10000; ++i)
    {
        const double phase = (double) i / 4000.0 - 0.5; // -0.5 .. 2 cycles
        alignas (16) double s[2];
        _mm_store_pd (s, extendedlanes::sinCycles2 (_mm_setr_pd (phase, phase + 0.125)));
        ASSERT_NEAR (s[0], std::sin (6.283185307179586 * phase), 1.0e-11) << phase;
        ASSERT_NEAR (s[1], std::sin (6.283185307179586 * (phase + 0.125)), 1.0e-11) << phase;
    }
}

// The double-precision sine, power of two and tangent that stand in for the
// library's float calls (Sweep's coefficients, Buffer's and Comb's windows):
// close to the exact value in double, and rounded to float at most one step
// from the library's float result, over the ranges their callers use.
TEST (ExtendedFxLanes, SinePowerAndTangentPairsStayWithinAFloatStepOfTheLibrary)
{
    struct Range
    {
        const char* name;
        double first, last;
        __m128d (*lanes) (__m128d);
        double (*exact) (double);
        float (*library) (float);
        double tolerance; // relative to |value| (to 1 below 1 for the sine and tangent)
    };
    const Range ranges[] = {
        { "sin", 0.0, 6.2831855, extendedlanes::sinFullTurn2, [] (double x) { return std::sin (x); }, [] (float x) { return std::sin (x); }, 1.0e-15 },
        { "exp2", -8.0, 8.0, extendedlanes::exp2Pair, [] (double x) { return std::exp2 (x); }, [] (float x) { return std::exp2 (x); }, 1.0e-14 },
        { "tan", 0.0, 1.2567, extendedlanes::tanQuarterTurn2, [] (double x) { return std::tan (x); }, [] (float x) { return std::tan (x); }, 1.0e-15 },
    };
    for (const auto& r : ranges)
    {
        constexpr int steps = 200000;
        for (int i = 0; i <= steps; i += 2)
        {
            const float x0 = (float) (r.first + (r.last - r.first) * i / steps);
            const float x1 = std::nextafter (x0, 100.0f);
            alignas (16) double v[2];
            _mm_store_pd (v, r.lanes (_mm_setr_pd ((double) x0, (double) x1)));
            const float xs[2] = { x0, x1 };
            for (int k = 0; k < 2; ++k)
            {
                const double exact = r.exact ((double) xs[k]);
                const double scale = r.lanes == extendedlanes::exp2Pair ? std::abs (exact) : std::max (1.0, std::abs (exact));
                ASSERT_NEAR (v[k], exact, r.tolerance * scale) << r.name << " " << xs[k];
                const float rounded = (float) v[k], library = r.library (xs[k]);
                const float up = std::nextafter (library, std::numeric_limits<float>::infinity()) - library;
                const float down = library - std::nextafter (library, -std::numeric_limits<float>::infinity());
                ASSERT_LE (std::abs (rounded - library), std::max (up, down)) << r.name << " " << xs[k];
            }
        }
    }
    // The ends: zero gives exact results, and the folded sine keeps its sign.
    alignas (16) double v[2];
    _mm_store_pd (v, extendedlanes::sinFullTurn2 (_mm_setr_pd (0.0, 4.71238898038469)));
    EXPECT_EQ (v[0], 0.0);
    EXPECT_NEAR (v[1], -1.0, 1.0e-15);
    _mm_store_pd (v, extendedlanes::exp2Pair (_mm_setr_pd (0.0, -3.0)));
    EXPECT_EQ (v[0], 1.0);
    EXPECT_EQ (v[1], 0.125);
}
