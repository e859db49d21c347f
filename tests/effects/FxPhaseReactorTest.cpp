#include "CharacterFxTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kvane::test;
using kvane::FxPhaseReactor;
using kvane::FxPhaseReactorSettings;

FxPhaseReactorSettings plain()
{
    FxPhaseReactorSettings s;
    s.enabled = true;
    s.keepLow = false;
    return s;
}

TEST (FxPhaseReactor, DisabledPassesAudioAndForgetsItsState)
{
    auto s = plain();
    auto fx = prepared<PhaseReactorKind> (s);
    auto warm = noise (2000, 0.8f);
    run (fx, warm);

    s.enabled = false;
    fx.applySettings (s);
    const auto input = noise (256, 0.8f, 9);
    auto out = input;
    run (fx, out);
    for (size_t i = 0; i < out.left.size(); ++i)
        ASSERT_EQ (out.left[i], input.left[i]) << i;

    // Enabled again: like a fresh instance whose ramps sit where these ended.
    s.enabled = true;
    fx.applySettings (s);
    auto fresh = prepared<PhaseReactorKind> (s);
    auto a = noise (512, 0.8f, 10), b = a;
    run (fx, a);
    run (fresh, b);
    for (size_t i = 0; i < a.left.size(); ++i)
        ASSERT_EQ (a.left[i], b.left[i]) << i;
}

// With twist 0 the stages are transparent: with bite 0 only the coupling acts,
// y[n] = (1 - 0.325) (x[n] + 0.325 fb), fb = y[n - 1] held to +-16.
TEST (FxPhaseReactor, TransparentStagesLeaveOnlyTheFeedback)
{
    for (float level : { 0.5f, 100.0f })
    {
        auto s = plain();
        s.twist = 0.0f;
        s.bite = 0.0f;
        s.coupling = 0.5f;
        auto fx = prepared<PhaseReactorKind> (s);

        double previous = 0.0;
        for (int n = 0; n < 200; ++n)
        {
            const float x = level * std::sin (0.05f * (float) n);
            float l = x, r = -x;
            fx.process (l, r);
            const double expected = 0.675 * (x + 0.325 * std::clamp (previous, -16.0, 16.0));
            ASSERT_NEAR (l, expected, 1e-5 * std::max (1.0, std::abs (expected))) << level << " @" << n;
            previous = l;
        }
    }
}

// "Razor" at bite 1 drives by 16 into a hard clip and divides by 4: the output
// stays within +-0.25 whatever the input level (keep low off).
TEST (FxPhaseReactor, RazorAtFullBiteIsBoundedByAQuarter)
{
    auto s = plain();
    s.bite = 1.0f;
    s.character = 1;
    for (float peak : { 0.1f, 1.0f, 50.0f })
    {
        auto fx = prepared<PhaseReactorKind> (s);
        auto b = noise (4096, peak);
        run (fx, b);
        for (size_t i = 0; i < b.left.size(); ++i)
        {
            ASSERT_LE (std::abs (b.left[i]), 0.25f + 1e-6f) << peak;
            ASSERT_LE (std::abs (b.right[i]), 0.25f + 1e-6f) << peak;
        }
    }
}

// A body offset of +4 octaves on 600 Hz asks for 9600 Hz, which the
// coefficient refresh holds to 8000 Hz: the same sound as a body of 8000 Hz.
TEST (FxPhaseReactor, BodyModulationIsHeldTo8kHz)
{
    auto modulated = plain();
    modulated.bodyHz = 600.0f;
    auto top = plain();
    top.bodyHz = 8000.0f;
    auto a = prepared<PhaseReactorKind> (modulated);
    auto b = prepared<PhaseReactorKind> (top);
    auto outA = noise (9600, 0.5f), outB = outA;
    for (size_t i = 0; i < outA.left.size(); ++i)
    {
        a.setModulation (0.0f, 4.0f, 0.0f, 0.0f);
        a.process (outA.left[i], outA.right[i]);
        b.process (outB.left[i], outB.right[i]);
    }
    for (size_t i = 4800; i < outA.left.size(); ++i)
        ASSERT_NEAR (outA.left[i], outB.left[i], 1e-4f) << i;
}
} // namespace
