#include "CharacterFxTestKinds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kvane::test;
using kvane::FxFerrix;
using kvane::FxFerrixSettings;

// Metal 0 and Raw 0 leave only the transient drive: output = input x drive,
// up to 7 on a sharp attack and back to 1 on a steady signal.
TEST (FxFerrix, AttackAloneScalesTransients)
{
    FxFerrixSettings s;
    s.metal = 0.0f;
    s.raw = 0.0f;
    s.attack = 1.0f;
    s.keepLow = false;
    auto fx = prepared<FerrixKind> (s);

    float largest = 0.0f, last = 0.0f;
    for (int n = 0; n < 24000; ++n)
    {
        float l = 0.5f, r = 0.25f;
        fx.process (l, r);
        ASSERT_FLOAT_EQ (r / l, 0.5f) << n; // one drive for both channels
        largest = std::max (largest, l / 0.5f);
        last = l / 0.5f;
    }
    EXPECT_NEAR (largest, 7.0f, 1e-5f);
    EXPECT_NEAR (last, 1.0f, 1e-3f);
}

// Metal 1 has no dry path: after the input stops the modes ring on, while at
// metal 0 the output falls silent within a few samples.
TEST (FxFerrix, FullMetalRingsOutWithoutADryPath)
{
    auto measureTail = [] (float metal) {
        FxFerrixSettings s;
        s.metal = metal;
        s.keepLow = false;
        auto fx = prepared<FerrixKind> (s);
        auto b = noise (4800, 0.5f);
        b.left.resize (9600, 0.0f);
        b.right.resize (9600, 0.0f);
        run (fx, b);
        float tail = 0.0f;
        for (size_t i = 4900; i < 5200; ++i)
            tail = std::max (tail, std::abs (b.left[i]));
        return tail;
    };
    EXPECT_EQ (measureTail (0.0f), 0.0f);
    EXPECT_GT (measureTail (1.0f), 1.0e-3f);
}

// The ring sines stop at 0.07 x the rate: any tone above that sounds the same
// ring; the modes still follow the tone, so compare with modes out of reach.
TEST (FxFerrix, RingFrequencyIsHeldToSevenPercentOfTheRate)
{
    auto renderRingOnly = [] (float toneHz) {
        FxFerrixSettings s;
        s.metal = 1.0f;
        s.toneHz = toneHz;
        s.keepLow = false;
        auto fx = prepared<FerrixKind> (s, 44100.0);
        // DC keeps the smoothed signal constant; the modes settle to a
        // constant too, so only the ring moves.
        std::vector<float> out;
        for (int n = 0; n < 44100; ++n)
        {
            float l = 0.3f, r = 0.3f;
            fx.process (l, r);
            out.push_back (l);
        }
        return out;
    };
    auto countCrossings = [] (const std::vector<float>& v) {
        double mean = 0.0;
        for (size_t i = 22050; i < v.size(); ++i)
            mean += v[i];
        mean /= 22050.0;
        int crossings = 0;
        for (size_t i = 22051; i < v.size(); ++i)
            crossings += (v[i - 1] < mean) != (v[i] < mean);
        return crossings;
    };
    const int at4000 = countCrossings (renderRingOnly (4000.0f));
    const int at5000 = countCrossings (renderRingOnly (5000.0f));
    const int at2000 = countCrossings (renderRingOnly (2000.0f));
    EXPECT_EQ (at4000, at5000);  // both held at 3087 Hz
    EXPECT_LT (at2000, at4000 - 500);
}
} // namespace
