/*
 * Checks the building blocks the character effects share: the sample rate clamp and the
 * waveshapers that return the mean of a shape between the previous and the current input, which
 * reduces aliasing. The plain shaper is checked against closed formulas, and its results then
 * serve as the reference for the morph between shapes. The biased form is checked for silence,
 * shifted inputs and its input limit. Finally the carried forms, which keep an antiderivative from
 * call to call, are run beside the plain ones and must agree exactly.
 */
#include "effects/CharacterFxFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using namespace kvane;

TEST (CharacterFxFrame, SampleRateClamp)
{
    // Finite rates are held to 8000 to 384000, so -1 becomes 8000, while infinities and NaN have
    // no nearest usable rate and become 48000.
    const std::pair<double, double> cases[] = { { 4000.0, 8000.0 },
                                                { 8000.0, 8000.0 },
                                                { 44100.0, 44100.0 },
                                                { 500000.0, 384000.0 },
                                                { -1.0, 8000.0 },
                                                { std::numeric_limits<double>::infinity(), 48000.0 },
                                                { -std::numeric_limits<double>::infinity(), 48000.0 },
                                                { std::numeric_limits<double>::quiet_NaN(), 48000.0 } };
    for (auto [rate, expected] : cases)
        EXPECT_EQ (fxClampSampleRate (rate), expected) << rate;
}

TEST (CharacterFxFrame, ShapeAdaaIsTheSegmentMeanOfEachShape)
{
    struct Case
    {
        double x, previous;
        int shape;
        double expected;
    };
    // The antiderivative of the clip is x * x / 2 up to 1 in size and |x| - 0.5 beyond. From 0 to
    // 2 that gives (1.5 - 0) / 2 = 0.75, and from 2 to 3 it gives (2.5 - 1.5) / 1 = 1. For nearly
    // equal ends the quotient would divide one rounding error by another, hence the midpoint.
    const Case cases[] = {
        // Equal ends give the shape itself.
        { 0.5, 0.5, fxShapeSoft, 0.5 / std::sqrt (1.25) },
        { 3.0, 3.0, fxShapeClip, 1.0 },
        { -0.3, -0.3, fxShapeClip, -0.3 },
        { 1.2, 1.2, fxShapeSine, std::sin (1.2) },
        // Difference quotients of the antiderivatives.
        { 2.0, 0.0, fxShapeClip, 0.75 },
        { 1.0, 0.0, fxShapeSoft, std::sqrt (2.0) - 1.0 },
        { 0.5, -0.5, fxShapeClip, 0.0 },
        { 3.0, 2.0, fxShapeClip, 1.0 },
        { 1.0, 0.0, fxShapeSine, 1.0 - std::cos (1.0) },
        // Within the closeness limit: the midpoint value.
        { 1.0 + 1e-8, 1.0, fxShapeSine, std::sin (1.0 + 0.5e-8) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (fxShapeAdaa (c.x, c.previous, c.shape), c.expected, 1e-12)
            << c.x << ", " << c.previous << ", shape " << c.shape;
}

TEST (CharacterFxFrame, MorphBlendsNeighbouringShapes)
{
    const double x = 1.7, previous = 0.4;
    const double soft = fxShapeAdaa (x, previous, fxShapeSoft);
    const double clip = fxShapeAdaa (x, previous, fxShapeClip);
    const double sine = fxShapeAdaa (x, previous, fxShapeSine);
    const std::pair<double, double> cases[] = {
        { 0.0, soft }, { 1.0, clip }, { 2.0, sine }, { 0.25, soft + 0.25 * (clip - soft) }, { 1.5, 0.5 * (clip + sine) }
    };
    for (auto [morph, expected] : cases)
        EXPECT_FLOAT_EQ (fxMorphShapes (x, previous, morph), (float) expected) << morph;
}

TEST (CharacterFxFrame, BiasedShapeKeepsSilenceAtZero)
{
    // The shape's value at the bias is subtracted again, so zero input must give exactly 0, even
    // for a bias of 2 that lies beyond the clip's corner.
    for (int shape : { fxShapeSoft, fxShapeClip })
        for (double bias : { 0.0, 0.16, 0.28, -0.5, 2.0 })
            EXPECT_EQ (fxBiasedShapeAdaa (0.0, 0.0, bias, shape), 0.0f) << shape << " / " << bias;

    // Around a bias the difference quotient is taken on the shifted inputs.
    const double bias = 0.28;
    // The ends move to 1.28 and 0.28, where the antiderivative is 0.78 and 0.0392. Their quotient
    // is 0.7408, and taking off the clip's value at the bias, 0.28, leaves 0.4608.
    const double expected = ((1.28 - 0.5) - (0.5 * 0.28 * 0.28)) / 1.0 - 0.28;
    EXPECT_FLOAT_EQ (fxBiasedShapeAdaa (1.0, 0.0, bias, fxShapeClip), (float) expected);

    // Inputs are held to +-4096 first.
    EXPECT_EQ (fxBiasedShapeAdaa (1.0e9, 1.0e9, 0.16, fxShapeSoft), fxBiasedShapeAdaa (4096.0, 4096.0, 0.16, fxShapeSoft));
    // The previous input is held as well: 5000 counts as 4096.
    EXPECT_EQ (fxBiasedShapeAdaa (-1.0e9, 5000.0, 0.0, fxShapeClip), fxBiasedShapeAdaa (-4096.0, 4096.0, 0.0, fxShapeClip));
}
} // namespace

namespace
{
using namespace kvane;

// The carried forms reuse the antiderivative of the previous call; over any
// sequence of inputs, shapes and morphs they must equal the plain forms.
TEST (CharacterFxFrame, CarriedShapersEqualThePlainOnes)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<double> input (-6.0, 6.0);
    // One memo per shaper, since each must match that shaper's own previous input.
    FxAntiderivativeMemo morphMemo, biasedMemo;
    double previousMorph = 0.0, previousBiased = 0.0;
    for (int n = 0; n < 4000; ++n)
    {
        // Rest on each shape for a while, move between them now and then,
        // and repeat inputs so the short-segment path runs too.
        const double morph = (n / 500) % 4 == 3 ? (n % 500) / 250.0 : (double) ((n / 500) % 3);
        // At n = 0 this passes 0 against 0 with a memo no call has filled yet.
        const double x = n % 7 == 0 ? previousMorph : input (rng);
        ASSERT_EQ (fxMorphShapesCarried (x, previousMorph, morph, morphMemo), fxMorphShapes (x, previousMorph, morph)) << n;
        previousMorph = x;

        // The shape changes every 300 calls, and an antiderivative remembered for the other shape
        // must not be used then.
        const int shape = (n / 300) % 2;
        // Inputs reach +-6000, so a good part of them lie beyond the 4096 limit.
        const double y = n % 5 == 0 ? previousBiased : input (rng) * 1000.0;
        ASSERT_EQ (fxBiasedShapeAdaaCarried (y, previousBiased, 0.16, shape, biasedMemo),
                   fxBiasedShapeAdaa (y, previousBiased, 0.16, shape)) << n;
        // The shaper works on held inputs, so the held value is what the next call must receive as
        // its previous one.
        previousBiased = std::clamp (y, -4096.0, 4096.0);
    }
}
} // namespace
