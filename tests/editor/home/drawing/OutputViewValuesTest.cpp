/*
 * Checks pure helper functions that turn a scope buffer, energies, a rectangle or a setting into
 * points, sizes and label text for the output views, the FX card, the sound curve and the
 * oscillator previews. No component or processor is built: each test passes plain numbers and
 * compares the result with arithmetic worked out by hand. The cases sit at the edges, such as
 * floors, clipping, silence, NaN, negative input and rectangles too small to hold the layout.
 */
#include "editor/home/drawing/OutputViewValues.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kvane::home;

TEST (OutputScopeValues, ScalesByThePeakWithAFloorAndClipsAtTheRectangle)
{
    const juce::Rectangle<int> r (10, 20, 127, 101); // centre line at 20 + 50 = 70
    std::array<float, 128> scope {};
    scope[0] = 0.01f;  // below the 0.02 floor: halves, not full height
    scope[1] = -0.5f;  // far beyond the scale: clipped
    scope[127] = 0.3f;

    // The passed peak of 0.001 is below the floor, so samples are divided by 0.02: 0.01 gives half
    // a swing up, and -0.5 gives -25, which clips to a full swing down. A full swing is 0.44 of
    // the height, and larger y is lower on screen.
    const auto quiet = outputScopePoints (scope, 0.001f, r);
    EXPECT_FLOAT_EQ (quiet[0].x, 10.0f);
    EXPECT_FLOAT_EQ (quiet[127].x, 137.0f);
    EXPECT_FLOAT_EQ (quiet[0].y, 70.0f - 0.44f * 101.0f * 0.5f);
    EXPECT_FLOAT_EQ (quiet[1].y, 70.0f + 0.44f * 101.0f);
    EXPECT_FLOAT_EQ (quiet[2].y, 70.0f);

    // Above the floor the passed peak is the divisor, so 0.3 / 0.6 is again half a swing.
    const auto loud = outputScopePoints (scope, 0.6f, r);
    EXPECT_FLOAT_EQ (loud[127].y, 70.0f - 0.44f * 101.0f * 0.5f);

    // A NaN sample together with a NaN peak must still give a finite point, on the centre line.
    scope[3] = std::nanf ("");
    EXPECT_FLOAT_EQ (outputScopePoints (scope, std::nanf (""), r)[3].y, 70.0f);
}

TEST (OutputScopeValues, MessageFollowsQualityAndLiveFlag)
{
    EXPECT_STREQ (outputScopeMessage (0, true), "VISUALS OFF / ENABLE IN TOOLS");
    EXPECT_STREQ (outputScopeMessage (0, false), "VISUALS OFF / ENABLE IN TOOLS");
    EXPECT_STREQ (outputScopeMessage (2, false), "PLAY A NOTE TO SEE THE OUTPUT");
    // Null means there is no message; quality 0 gives its text whether the output is live or not.
    EXPECT_EQ (outputScopeMessage (1, true), nullptr);
}

TEST (ColourOrganValues, HalfEnergyLightsTheBottomSixSegments)
{
    for (int j = 0; j < 12; ++j)
    {
        SCOPED_TRACE (j);
        // Energy times 12 is the number of lit segments, counted from the bottom: 0.5 lights 0 to
        // 5 fully. Alpha runs from 0.07 unlit to 0.89 lit, so dark segments stay faintly visible.
        EXPECT_FLOAT_EQ (organSegmentLit (0.5f, j), j < 6 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (organSegmentAlpha (0.5f, j), j < 6 ? 0.89f : 0.07f);
    }
    // Between segments the top one is partly lit; silence and bad input light nothing.
    EXPECT_NEAR (organSegmentLit (0.55f, 6), 0.6f, 1.0e-5f);
    EXPECT_FLOAT_EQ (organSegmentLit (0.0f, 0), 0.0f);
    EXPECT_FLOAT_EQ (organSegmentLit (std::nanf (""), 0), 0.0f);
    // A second argument of 0 drops the energy to nothing; 1 passes it through unchanged.
    EXPECT_FLOAT_EQ (organShownEnergy (0.8f, 0), 0.0f);
    EXPECT_FLOAT_EQ (organShownEnergy (0.8f, 1), 0.8f);
}

TEST (ColourOrganValues, LayoutPlacesBandsOrbsMetersAndLabels)
{
    const auto l = colourOrganLayout ({ 100, 50, 340, 240 });
    // Margins take 40 px from both dimensions: (340 - 40) / 3 is 100 per band, and 240 - 40 leaves
    // 200. The first centre is then 100 + 20 + 50 = 170, with the others one band width apart.
    EXPECT_FLOAT_EQ (l.bandWidth, 100.0f);
    EXPECT_FLOAT_EQ (l.innerHeight, 200.0f);
    EXPECT_FLOAT_EQ (l.centreX[0], 170.0f);
    EXPECT_FLOAT_EQ (l.centreX[2], 370.0f);
    EXPECT_FLOAT_EQ (l.orbY, 142.0f);
    EXPECT_FLOAT_EQ (l.meterTop, 196.0f);
    EXPECT_FLOAT_EQ (l.segmentHeight, 2.0f); // 38 / 12 - 3 is below the 2 px floor
    EXPECT_EQ (l.labelTop, 244);
    // Segment 0 is the lowest and 11 touches the meter's top; rows are 38 / 12 px apart whatever
    // height the segments have. Both are centred on the x passed in: 170 - 58 / 2 = 141.
    const auto bottom = organSegmentBounds (l, 170.0f, 0), top = organSegmentBounds (l, 170.0f, 11);
    EXPECT_FLOAT_EQ (bottom.getX(), 141.0f);
    EXPECT_FLOAT_EQ (bottom.getWidth(), 58.0f);
    EXPECT_NEAR (bottom.getY(), 196.0f + 38.0f * 11.0f / 12.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (top.getY(), 196.0f);
    EXPECT_FLOAT_EQ (organOrbRadius (1.0f, 100.0f), 33.0f);

    // A rectangle smaller than the margins collapses to nothing rather than negative sizes.
    const auto tiny = colourOrganLayout ({ 0, 0, 10, 10 });
    EXPECT_FLOAT_EQ (tiny.bandWidth, 0.0f);
    EXPECT_FLOAT_EQ (tiny.innerHeight, 0.0f);
}

TEST (FxCardValues, CountTextReadsLegacyOrSlotsOfSixteen)
{
    EXPECT_EQ (fxSlotCountText (0), "LEGACY");
    EXPECT_EQ (fxSlotCountText (-1), "LEGACY");
    EXPECT_EQ (fxSlotCountText (3), "3/16");
    EXPECT_EQ (fxSlotCountText (16), "16/16");
    // "LEGACY" reads dim only while the legacy chain is selected; an unreadable mode counts as legacy.
    EXPECT_TRUE (fxSlotCountDimmed (0.0f));
    // The halfway value already counts as slots, not as legacy.
    EXPECT_FALSE (fxSlotCountDimmed (0.5f));
    EXPECT_FALSE (fxSlotCountDimmed (1.0f));
    EXPECT_TRUE (fxSlotCountDimmed (std::nanf ("")));
}

TEST (SoundDnaValues, CaptionAndAutoScaleFollowTheLiveOutput)
{
    std::array<float, 128> scope {};
    EXPECT_FLOAT_EQ (scopeMagnitude (scope), 0.0f);
    EXPECT_FALSE (soundDnaAutoScale (true, scopeMagnitude (scope)));
    EXPECT_STREQ (soundDnaCaption (false, 0), "DNA PREVIEW / VISUALS OFF");
    // The quality chooses the hint only while there is no live output to show; the live caption
    // below ignores it.
    EXPECT_STREQ (soundDnaCaption (false, 3), "DNA PREVIEW / PLAY A NOTE");

    scope[5] = -0.4f;
    scope[9] = 0.2f;
    const float m = scopeMagnitude (scope);
    // The magnitude is the largest absolute sample, so the negative one wins over 0.2.
    EXPECT_FLOAT_EQ (m, 0.4f);
    EXPECT_FALSE (soundDnaAutoScale (false, m)); // a stale copy is not the output
    ASSERT_TRUE (soundDnaAutoScale (true, m));
    EXPECT_STREQ (soundDnaCaption (true, 0), "OUTPUT / AUTO SCALE");
    // The peak sits at 1 / 1.15 of the full swing.
    EXPECT_FLOAT_EQ (soundDnaOutputValue (-0.4f, m), -1.0f / 1.15f);
    // Half the peak stays half as high: 0.2 / 0.4 / 1.15, with the sign of the sample kept.
    EXPECT_FLOAT_EQ (soundDnaOutputValue (0.2f, m), 0.5f / 1.15f);
}

TEST (SoundDnaValues, CurveIsTwoSineCyclesWhoseAmplitudeFollowsMass)
{
    // All at 0: sin (4 pi t) * 0.35, two cycles.
    for (int i : { 0, 16, 32, 64, 100, 127 })
    {
        const double t = i / 127.0;
        EXPECT_NEAR (soundDnaCurveValue (i, 0, 0, 0), 0.35 * std::sin (4.0 * juce::MathConstants<double>::pi * t), 1.0e-6);
    }
    // The 128 sample points need not land on a crest, so the measured peaks may fall slightly
    // short of the amplitudes 0.35 and 0.85.
    float peak0 = 0.0f, peak100 = 0.0f;
    for (int i = 0; i < 128; ++i)
    {
        peak0 = std::max (peak0, std::abs (soundDnaCurveValue (i, 0, 0, 0)));
        peak100 = std::max (peak100, std::abs (soundDnaCurveValue (i, 100, 50, 30)));
    }
    EXPECT_NEAR (peak0, 0.35f, 0.002f);
    EXPECT_NEAR (peak100, 0.85f, 0.01f);
}

TEST (OscillatorPreviewLabel, PausedWinsOverOneFrameOnlyForWavetables)
{
    // Engine 0 and below count as wavetable, where pausing hides the frame count; engines above 0
    // get no label, even paused or with a single frame.
    struct Case
    {
        int engine;
        bool paused;
        int frames;
        PreviewLabel expected;
        const char* text;
    };
    const Case cases[] {
        { 0, false, 1, PreviewLabel::oneFrame, "1 FRAME" }, { 0, true, 1, PreviewLabel::paused, "PAUSED" },
        { 0, true, 256, PreviewLabel::paused, "PAUSED" },   { 0, false, 256, PreviewLabel::none, "" },
        { -3, false, 1, PreviewLabel::oneFrame, "1 FRAME" }, { 1, true, 1, PreviewLabel::none, "" },
        { 4, false, 1, PreviewLabel::none, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.engine) + (c.paused ? " paused " : " running ") + juce::String (c.frames));
        EXPECT_EQ (oscillatorPreviewLabel (c.engine, c.paused, c.frames), c.expected);
        // No label is an empty string and not null, which EXPECT_STREQ tells apart.
        EXPECT_STREQ (previewLabelText (oscillatorPreviewLabel (c.engine, c.paused, c.frames)), c.text);
    }
}
