#include "effects/extended/ExtendedFxLanes.h"
#include "ExtendedFxTestHelpers.h"

#include <gtest/gtest.h>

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
