// Golden values of the three character effects at their default settings and
// 48 kHz: the first 64 samples of an impulse and of a 220 Hz saw, left input
// the signal and right input -0.5 x the signal. The values were taken from the
// effects as first built; a deliberate change of the sound updates them (a
// failing case prints its values as code).

#include "CharacterFxTestKinds.h"
#include "CharacterFxGoldens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace
{
using namespace kvane::test;

constexpr int goldenLength = 64;

StereoBuffer goldenInput (bool saw)
{
    StereoBuffer b;
    for (int n = 0; n < goldenLength; ++n)
    {
        float x = n == 0 ? 1.0f : 0.0f;
        if (saw)
        {
            const double phase = std::fmod (220.0 * n / 48000.0, 1.0);
            x = (float) (2.0 * phase - 1.0);
        }
        b.left.push_back (x);
        b.right.push_back (-0.5f * x);
    }
    return b;
}

template <typename Kind>
void expectGolden (const char* signal, bool saw, const GoldenPair& expected)
{
    auto fx = prepared<Kind> (Kind::defaults());
    auto b = goldenInput (saw);
    run (fx, b);

    bool ok = true;
    for (int n = 0; n < goldenLength; ++n)
    {
        const auto i = (size_t) n;
        const float tolerance = 2.0e-6f * std::max (1.0f, std::abs (expected.left[i]));
        const bool same = std::abs (b.left[i] - expected.left[i]) <= tolerance
                       && std::abs (b.right[i] - expected.right[i]) <= tolerance;
        EXPECT_TRUE (same) << Kind::name << " " << signal << " sample " << n << ": " << b.left[i] << ", " << b.right[i];
        ok = ok && same;
    }
    if (! ok)
        for (const auto* channel : { &b.left, &b.right })
        {
            std::printf ("%s %s %s {", Kind::name, signal, channel == &b.left ? "left" : "right");
            for (int n = 0; n < goldenLength; ++n)
                std::printf ("%s%.9ef,", n % 6 == 0 ? "\n    " : " ", (*channel)[(size_t) n]);
            std::printf (" }\n");
        }
}

TEST (CharacterFxGolden, PhaseReactor)
{
    expectGolden<PhaseReactorKind> ("impulse", false, reactorImpulse);
    expectGolden<PhaseReactorKind> ("saw", true, reactorSaw);
}

TEST (CharacterFxGolden, Ferrix)
{
    expectGolden<FerrixKind> ("impulse", false, ferrixImpulse);
    expectGolden<FerrixKind> ("saw", true, ferrixSaw);
}

TEST (CharacterFxGolden, Thermion)
{
    expectGolden<ThermionKind> ("impulse", false, thermionImpulse);
    expectGolden<ThermionKind> ("saw", true, thermionSaw);
}
} // namespace
