// FERRIX's ring from the lane series against the library sines it replaced,
// along the phase walks the effect takes (tone held to 0.07 x the rate) and at
// the phases where the series folds. The ring reaches the output only as
// 1.15 x smooth x ring x metal, so one float step of the ring (below 6e-8)
// moves a full-scale output (smooth at most 7, the largest transient drive)
// by less than 5e-7.

#include "effects/FerrixRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586476925;

float libraryRing (double phaseA, double phaseB)
{
    return static_cast<float> (0.35 * std::sin (phaseB) + 0.65 * std::sin (phaseA));
}

// At most one float step from the library form, or 1e-10 where the ring is
// near 0 and its float steps are smaller than the series' own error.
void expectWithinOneStep (double phaseA, double phaseB, int& differing)
{
    const float expected = libraryRing (phaseA, phaseB);
    const float ring = kvane::ferrixRing (phaseA, phaseB);
    if (ring == expected)
        return;
    ++differing;
    const float step = std::nextafter (std::abs (expected), 2.0f) - std::abs (expected);
    ASSERT_LE (std::abs (ring - expected), std::max (step, 1.0e-10f)) << phaseA << " " << phaseB;
}

TEST (FerrixRing, FollowsTheLibrarySinesAlongTheEffectsPhaseWalks)
{
    struct Walk
    {
        double rate;
        double toneHz;
    };
    const Walk walks[] = { { 48000.0, 1100.0 }, { 48000.0, 80.0 }, { 48000.0, 5000.0 }, { 44100.0, 3087.0 },
                           { 96000.0, 440.0 },  { 192000.0, 5000.0 }, { 8000.0, 5000.0 } };
    for (const auto& walk : walks)
    {
        const double omega = twoPi * std::min (0.07 * walk.rate, walk.toneHz);
        double phaseA = 0.0, phaseB = 0.0;
        int differing = 0;
        for (int n = 0; n < 96000; ++n)
        {
            expectWithinOneStep (phaseA, phaseB, differing);
            phaseA += omega / walk.rate;
            phaseB += 1.414213562 * omega / walk.rate;
            phaseA = phaseA >= twoPi ? phaseA - twoPi : phaseA;
            phaseB = phaseB >= twoPi ? phaseB - twoPi : phaseB;
        }
        EXPECT_LT (differing, 96) << walk.rate << " " << walk.toneHz; // rare: under 0.1 %
    }
}

TEST (FerrixRing, HoldsAtTheFoldsAndEndsOfThePhaseRange)
{
    const double below2Pi = std::nextafter (twoPi, 0.0);
    const double phases[] = { 0.0, 1.0e-300, 1.0e-9, 0.25 * twoPi, 0.5 * twoPi, 0.75 * twoPi, below2Pi, 0.125 * twoPi, 0.375 * twoPi };
    int differing = 0;
    for (double a : phases)
        for (double b : phases)
            expectWithinOneStep (a, b, differing);
    EXPECT_EQ (kvane::ferrixRing (0.0, 0.0), 0.0f);
}
} // namespace
