// HOME's shared drawing blocks: the glow's kernel and blur edges, the grid's
// line count, the filter tint's probe and mix, and the small curves.

#include "ui/HomeDrawing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

// The blur is checked at three levels: the weights, the full two-way blur on one pixel, and a
// single pass on its own. Later expectations use the computed kernel, so a wrong weight is
// reported by the table first.
TEST (HomeDrawing, TheGlowKernelIsANormalisedGaussianAndEdgesFade)
{
    std::array<float, 7> kernel {};
    kvane::ui::makeGlowKernel (kernel);
    const float expected[] { 0.0581f, 0.1257f, 0.1997f, 0.2330f, 0.1997f, 0.1257f, 0.0581f };
    for (size_t i = 0; i < kernel.size(); ++i)
        EXPECT_NEAR (kernel[i], expected[i], 5e-4f) << i;
    // The weights must add up to 1, or a blur would brighten or dim even a flat area.
    EXPECT_NEAR (std::accumulate (kernel.begin(), kernel.end(), 0.0f), 1.0f, 1e-6f);

    // A single pixel keeps w[3]^2 of itself: the rest of the kernel falls outside.
    juce::Image one (juce::Image::ARGB, 1, 1, true, juce::SoftwareImageType());
    one.setPixelAt (0, 0, juce::Colours::white);
    // The weight is squared because the blur runs along both axes: 255 * 0.233 * 0.233 is about
    // 14.
    EXPECT_NEAR (kvane::ui::applyGlowBlur (one).getPixelAt (0, 0).getAlpha(), 255.0f * kernel[3] * kernel[3], 1.0f);

    // A wide opaque band: the middle stays, the ends of a narrow row fade.
    juce::Image band (juce::Image::ARGB, 20, 3, true, juce::SoftwareImageType());
    juce::Graphics (band).fillAll (juce::Colours::white);
    auto rows = kvane::ui::makeImageLike (band);
    kvane::ui::glowBlurPass (band, rows, true);
    // Column 10 has its three neighbours on both sides, so all seven weights hit opaque pixels.
    // The band is only 3 px high, so 255 here also shows that this pass runs along the row.
    EXPECT_EQ (rows.getPixelAt (10, 1).getAlpha(), 255);
    // At column 0 the three left taps fall outside and count as transparent, leaving 0.233 +
    // 0.1997 + 0.1257 + 0.0581 = 0.6165, an alpha near 157.
    EXPECT_NEAR (rows.getPixelAt (0, 1).getAlpha(), 255.0f * (kernel[3] + kernel[4] + kernel[5] + kernel[6]), 1.0f);
}

TEST (HomeDrawing, GridLinesOnlyDivide)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    kvane::ui::drawGridLines (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::white, 1, 1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << " " << y;
    // Two columns give one divider at 40 / 2 = 20. The same image is reused, which works because
    // the first call left it blank.
    kvane::ui::drawGridLines (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::white, 2, 1);
    EXPECT_GT (image.getPixelAt (20, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (10, 5).getAlpha(), 0);
}

TEST (HomeDrawing, TheSoftGlowReachesSevenPixelsAroundAThinStroke)
{
    // Width 1 across the middle row: the widest layer is 15 px, the core 1 px.
    juce::Image image (juce::Image::ARGB, 40, 41, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        juce::Path line;
        // y = 20.5 is the centre of pixel row 20, so the 1 px core covers that row exactly and
        // reaches full alpha.
        line.startNewSubPath (0.0f, 20.5f);
        line.lineTo (40.0f, 20.5f);
        kvane::ui::strokeSoftGlowPath (g, line, juce::Colours::white, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 255);
    EXPECT_GT (image.getPixelAt (20, 14).getAlpha(), 0); // 6 px out: the faintest layer
    EXPECT_LT (image.getPixelAt (20, 14).getAlpha(), 16);
    EXPECT_EQ (image.getPixelAt (20, 11).getAlpha(), 0); // beyond 7.5 px: nothing
}

TEST (HomeDrawing, FilterTintProbesTheSixthHarmonicAndFollowsTheMix)
{
    // Both ends of the note range hit a limit, 500 Hz and 12 kHz; note 57 is 220 Hz and its sixth
    // harmonic, 1320 Hz, passes unchanged.
    EXPECT_DOUBLE_EQ (kvane::ui::filterProbeFrequency (0), 500.0);
    EXPECT_DOUBLE_EQ (kvane::ui::filterProbeFrequency (127), 12000.0);
    EXPECT_NEAR (kvane::ui::filterProbeFrequency (57), 220.0 * 6.0, 1e-9);

    // Mix blends from full brightness to the filtered one: -24 dB gives 0.5, so half mix gives
    // 0.75. A mix of 3 acts as 1, and gain above 0 dB adds nothing.
    const struct
    {
        double dB, mix;
        float brightness;
    } cases[] = { { -54.0, 0.0, 1.0f }, { -54.0, 1.0, 0.0f }, { 0.0, 1.0, 1.0f }, { -24.0, 1.0, 0.5f },
                  { -24.0, 0.5, 0.75f }, { -24.0, 3.0, 0.5f }, { 12.0, 1.0, 1.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (kvane::ui::filterBrightnessFromGain (c.dB, c.mix), c.brightness) << c.dB << " " << c.mix;
}

TEST (HomeDrawing, CurvesAndPoints)
{
    EXPECT_FLOAT_EQ (kvane::ui::triangleWave (0.5f), 1.0f);
    EXPECT_FLOAT_EQ (kvane::ui::triangleWave (1.0f), -1.0f);
    // A negative phase wraps: -0.25 becomes 0.75, halfway down the fall from 1 to -1.
    EXPECT_FLOAT_EQ (kvane::ui::triangleWave (-0.25f), 0.0f);

    EXPECT_FLOAT_EQ (kvane::ui::bendCurve (0.5f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (kvane::ui::bendCurve (0.5f, 0.2f), 0.25f);
    // Opposite bends mirror each other: 0.25 becomes 1 - 0.25.
    EXPECT_FLOAT_EQ (kvane::ui::bendCurve (0.5f, -0.2f), 0.75f);
    EXPECT_FLOAT_EQ (kvane::ui::bendCurve (2.0f, 5.0f), 1.0f);

    std::array<float, 513> row {};
    for (int i = 0; i < 513; ++i)
        row[(size_t) i] = (float) i;
    EXPECT_FLOAT_EQ (kvane::ui::wrappedTableSample (row.data(), 0.25f), 128.0f);
    EXPECT_FLOAT_EQ (kvane::ui::wrappedTableSample (row.data(), 1.25f), 128.0f);
    // 0.9995 * 512 = 511.744 lies between the last two entries, so entry 512 must be read as the
    // end point; blending back to entry 0 would give about 131.
    EXPECT_NEAR (kvane::ui::wrappedTableSample (row.data(), 0.9995f), 511.744f, 1e-3f);

    const juce::Rectangle<float> area (10.0f, 20.0f, 110.0f, 115.0f);
    EXPECT_EQ (kvane::ui::graphPoint (area, 5.0f, 1.0f, 10.0f), juce::Point<float> (65.0f, 29.0f));
    EXPECT_EQ (kvane::ui::areaPoint (area, 0.0f, 1.0f), juce::Point<float> (10.0f, 20.0f));
    // The centre is 78 and full deflection 50 px: x = 2 is held at 1, and y = -1 points down, so
    // both land on 128.
    EXPECT_EQ (kvane::ui::vectorFieldPoint ({ 0.0f, 0.0f, 156.0f, 156.0f }, 2.0f, -1.0f), juce::Point<float> (128.0f, 128.0f));

    std::uint32_t state = 1;
    float lowest = 1.0f, highest = -1.0f;
    for (int i = 0; i < 1000; ++i)
    {
        const float n = kvane::ui::homeNoise (state);
        lowest = std::min (lowest, n);
        highest = std::max (highest, n);
    }
    EXPECT_GE (lowest, -1.0f);
    EXPECT_LE (highest, 1.0f);
    // Staying in range is not enough, as a constant would pass; the samples must also come near
    // both ends.
    EXPECT_LT (lowest, -0.9f);
    EXPECT_GT (highest, 0.9f);
    std::uint32_t again = 1;
    // The call advances the state it is given, so the repeat needs a fresh seed of its own.
    EXPECT_FLOAT_EQ (kvane::ui::homeNoise (again), [] { std::uint32_t s = 1; return kvane::ui::homeNoise (s); }());
}
