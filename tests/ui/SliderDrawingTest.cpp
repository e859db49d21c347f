#include "ui/ComponentProperties.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "PixelDifference.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace props = kvane::ui::props;
using kvane::test::compareImages;

namespace
{
constexpr float startAngle = 3.926991f, endAngle = 8.63938f;

struct KnobFixture : public ::testing::Test
{
    KorvaneLookAndFeel laf;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    KnobFixture()
    {
        knob.setLookAndFeel (&laf);
        knob.setRotaryParameters (startAngle, endAngle, true);
        knob.setRange (0.0, 1.0);
    }
    ~KnobFixture() override { knob.setLookAndFeel (nullptr); }

    juce::Image draw (int size = 100)
    {
        juce::Image image (juce::Image::ARGB, size, size, true);
        juce::Graphics g (image);
        const float p = (float) knob.valueToProportionOfLength (knob.getValue());
        laf.drawRotarySlider (g, 0, 0, size, size, p, startAngle, endAngle, knob);
        return image;
    }

    // The pixel at an angle (clockwise from 12 o'clock) and a fraction of the
    // knob radius of a 100 px knob.
    static juce::Colour at (const juce::Image& image, float angle, float radius)
    {
        const float r = 48.0f;
        return image.getPixelAt (juce::roundToInt (50.0f + radius * r * std::sin (angle)),
                                 juce::roundToInt (50.0f - radius * r * std::cos (angle)));
    }

    static int distance (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
               + std::abs (a.getBlue() - b.getBlue());
    }
};

// Sign changes of the row-to-row brightness down a column of the cap's
// upper half: a brushed finish alternates every row, a plain gradient does not.
int rowAlternations (const juce::Image& image)
{
    const int x = image.getWidth() / 2 - image.getWidth() / 5;
    int changes = 0, previousSign = 0;
    for (int y = image.getHeight() / 2 - 8; y < image.getHeight() / 2; ++y)
    {
        const int diff = (int) (image.getPixelAt (x, y + 1).getBrightness() * 1000)
                         - (int) (image.getPixelAt (x, y).getBrightness() * 1000);
        const int sign = diff > 3 ? 1 : diff < -3 ? -1 : 0; // above rounding noise
        changes += (sign != 0 && previousSign != 0 && sign != previousSign) ? 1 : 0;
        if (sign != 0)
            previousSign = sign;
    }
    return changes;
}
} // namespace

TEST_F (KnobFixture, BipolarKnobDrawsItsArcFromTheAngleOfZero)
{
    knob.setRange (-1.0, 1.0);
    const float zeroAngle = juce::MathConstants<float>::twoPi; // the middle of the travel
    knob.setValue (0.0);
    const auto centred = draw();
    knob.setValue (0.5);
    const auto right = draw();
    knob.setValue (-0.5);
    const auto left = draw();

    const float arc = 1.0f - 0.9f / 48.0f;
    const auto accent = laf.getPalette().accent0;
    // Right of zero: only the positive value lights the arc; left of zero only the negative one.
    EXPECT_LT (distance (at (right, zeroAngle + 0.6f, arc), accent), distance (at (centred, zeroAngle + 0.6f, arc), accent));
    EXPECT_EQ (at (left, zeroAngle + 0.6f, arc), at (centred, zeroAngle + 0.6f, arc));
    EXPECT_LT (distance (at (left, zeroAngle - 0.6f, arc), accent), distance (at (centred, zeroAngle - 0.6f, arc), accent));
    EXPECT_EQ (at (right, zeroAngle - 0.6f, arc), at (centred, zeroAngle - 0.6f, arc));
}

TEST_F (KnobFixture, EffectivePositionMovesPointerAndArcAndMarksTheOwnPosition)
{
    knob.setValue (0.2);
    const auto own = draw();
    knob.getProperties().set (props::kvaneEffectivePosition, 0.9);
    const auto effective = draw();

    const float shownAngle = startAngle + 0.9f * (endAngle - startAngle);
    const float ownAngle = startAngle + 0.2f * (endAngle - startAngle);
    const auto accent1 = laf.getPalette().accent1;
    EXPECT_LT (distance (at (effective, shownAngle, 0.55f), accent1), 60); // pointer in accent1
    EXPECT_NE (at (effective, shownAngle, 0.55f), at (own, shownAngle, 0.55f));
    EXPECT_NE (at (effective, ownAngle, 0.8f), at (own, ownAngle, 0.8f)); // tick at the own position
}

TEST_F (KnobFixture, ModulationRangeNeedsWidthAndIsClamped)
{
    knob.setValue (0.5);
    const auto plain = draw();
    const float rangeRadius = 1.0f - 4.7f / 48.0f;
    const float probe = startAngle + 0.1f * (endAngle - startAngle);

    knob.getProperties().set (props::kvaneModRangeMin, 0.3);
    knob.getProperties().set (props::kvaneModRangeMax, 0.30005);
    EXPECT_TRUE (kvane::test::sameImages (plain, draw()));

    knob.getProperties().set (props::kvaneModRangeMin, -2.0);
    knob.getProperties().set (props::kvaneModRangeMax, 0.4);
    const auto clamped = draw();
    knob.getProperties().set (props::kvaneModRangeMin, 0.0);
    EXPECT_TRUE (kvane::test::sameImages (clamped, draw()));
    EXPECT_LT (distance (at (clamped, probe, rangeRadius), laf.getPalette().accent1), 60);
}

TEST_F (KnobFixture, GoldBrushedFinishFromA40PixelKnob)
{
    laf.setTheme (4);
    ASSERT_EQ (laf.getPalette().id, "gold");
    ASSERT_EQ (laf.getPalette().knobCapStyle, 3);
    knob.setValue (0.0);
    EXPECT_GE (rowAlternations (draw (40)), 4);
    EXPECT_LE (rowAlternations (draw (36)), 1);
}

TEST_F (KnobFixture, KnobsBelow8PixelsAreNotDrawn)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g (image);
        laf.drawRotarySlider (g, 0, 0, 7, 20, 0.5f, startAngle, endAngle, knob);
    }
    EXPECT_TRUE (kvane::test::sameImages (image, juce::Image (juce::Image::ARGB, 20, 20, true)));
}

TEST (KnobCapPath, ShapesPerStyle)
{
    const juce::Rectangle<float> box (0.0f, 0.0f, 100.0f, 100.0f);
    const auto inside = [&] (int style, float angle, float radius, float rotation = 0.0f) {
        return KorvaneLookAndFeel::createKnobCapPath (box, style, rotation)
            .contains (50.0f + radius * std::sin (angle), 50.0f - radius * std::cos (angle));
    };
    const float pi = juce::MathConstants<float>::pi;
    struct Case
    {
        int style;
        float angle, radius;
        bool expected;
    };
    const Case cases[] = {
        { 0, pi / 4, 49.0f, true },       // ellipse
        { 5, 0.0f, 48.0f, true },         // hexagon corner at the angle
        { 5, pi / 6, 46.0f, false },      // mid-edge of the hexagon is at 43.3
        { 6, pi / 8, 44.0f, true },       // octagon mid-edge at 46.2
        { 4, pi / 4, 53.0f, false },      // rounded square 80 % of the box, corner at 51.6
        { 4, 0.0f, 39.0f, true },
        { 8, 0.0f, 49.0f, true },         // lobe tip (radius 50)
        { 8, pi / 12, 46.0f, false },     // between lobes (radius 44)
    };
    for (const auto& c : cases)
        EXPECT_EQ (inside (c.style, c.angle, c.radius), c.expected) << c.style << " " << c.angle;
    // The cap turns with the knob.
    EXPECT_TRUE (inside (5, pi / 6, 48.0f, pi / 6));
}

TEST (LinearSliderDrawing, EffectivePositionShowsThumbThereAndMarksTheBase)
{
    KorvaneLookAndFeel laf;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&laf);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.25);
    const auto draw = [&] {
        juce::Image image (juce::Image::ARGB, 200, 20, true);
        juce::Graphics g (image);
        laf.drawLinearSlider (g, 0, 0, 200, 20, 50.0f, 0.0f, 200.0f, juce::Slider::LinearHorizontal, slider);
        return image;
    };
    const auto own = draw();
    EXPECT_EQ (own.getPixelAt (50, 10), laf.getPalette().accent0); // thumb
    slider.getProperties().set (props::kvaneEffectivePosition, 0.75);
    const auto shown = draw();
    EXPECT_EQ (shown.getPixelAt (150, 10), laf.getPalette().accent1); // thumb moved, offset colour
    EXPECT_NE (shown.getPixelAt (50, 6), own.getPixelAt (50, 6));      // base marker line
    slider.setLookAndFeel (nullptr);
}

TEST_F (KnobFixture, PaintedBodiesAreKeptApartByStateAccentAndTheme)
{
    knob.setValue (0.4);
    const auto enabled = draw (60);
    EXPECT_TRUE (kvane::test::sameImages (enabled, draw (60))); // the second paint blits the kept body
    knob.setEnabled (false);
    EXPECT_FALSE (kvane::test::sameImages (enabled, draw (60)));
    knob.setEnabled (true);

    knob.getProperties().set (props::fxEditorTint, true);
    const auto tintedAccent0 = draw (60);
    knob.getProperties().set (props::accentRole, 2);
    EXPECT_FALSE (kvane::test::sameImages (tintedAccent0, draw (60)));
    knob.getProperties().remove (props::fxEditorTint);
    knob.getProperties().remove (props::accentRole);

    laf.setTheme (1);
    EXPECT_FALSE (kvane::test::sameImages (enabled, draw (60)));
    laf.setTheme (0);
    EXPECT_TRUE (kvane::test::sameImages (enabled, draw (60)));
}

namespace
{
// A 54 px knob (value 0.3, modulation range 0.2-0.7, live position 0.55)
// painted as a scaled editor paints it: at a logical position that falls
// between device pixels.
juce::Image paintScaledKnob (juce::Slider& knob, float scale)
{
    knob.setBounds (7, 13, 54, 54);
    juce::Image image (juce::Image::ARGB, juce::roundToInt (70.0f * scale), juce::roundToInt (70.0f * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.setOrigin (knob.getPosition());
    knob.paintEntireComponent (g, false);
    return image;
}

} // namespace

TEST_F (KnobFixture, BodyIsKeptAtAnyScaleAndInEveryThemeAndLooksAsPaintedDirectly)
{
    knob.setValue (0.3);
    knob.getProperties().set (props::kvaneModRangeMin, 0.2);
    knob.getProperties().set (props::kvaneModRangeMax, 0.7);
    for (const int theme : { 0, 3, 4, 5, 6, 7, 10, 12 }) // 3, 5, 6, 7 and 10 turn the cap
        for (const float scale : { 0.9f, 1.0f, 1.25f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (theme) + " @ " + juce::String (scale));
            laf.setTheme (theme);
            knob.getProperties().set (props::kvaneEffectivePosition, 0.55);
            laf.setKnobCacheEnabled (false);
            const auto direct = paintScaledKnob (knob, scale);
            laf.setKnobCacheEnabled (true);
            paintScaledKnob (knob, scale); // the first time keeps no picture
            EXPECT_EQ (laf.getKnobCacheSize(), 0u);
            const auto kept = paintScaledKnob (knob, scale);
            EXPECT_EQ (laf.getKnobCacheSize(), 1u);

            // Painted at the place's own sub-pixel phase: no resampling blur.
            const auto d = compareImages (direct, kept);
            EXPECT_LE (d.largest, 12);
            EXPECT_EQ (d.above16, 0);

            // The modulation plays: the live position moves, the body is blitted again.
            knob.getProperties().set (props::kvaneEffectivePosition, 0.4);
            paintScaledKnob (knob, scale);
            EXPECT_EQ (laf.getKnobCacheSize(), 1u);
        }
}

TEST_F (KnobFixture, KeptBodyIgnoresTheColourLeftOnTheContext)
{
    knob.setValue (0.4);
    const auto paint = [this] {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white.withAlpha (0.1f)); // as a parent's paint may leave it
        laf.drawRotarySlider (g, 0, 0, 60, 60, 0.4f, startAngle, endAngle, knob);
        return image;
    };
    const auto straight = paint();
    paint();
    ASSERT_EQ (laf.getKnobCacheSize(), 1u);
    EXPECT_EQ (compareImages (straight, paint()).largest, 0);
}

TEST_F (KnobFixture, DraggingATurningCapKeepsNoPictures)
{
    laf.setTheme (3);
    ASSERT_EQ (laf.getPalette().knobCapStyle, 2);
    for (int step = 0; step <= 40; ++step)
    {
        knob.setValue (step / 40.0);
        paintScaledKnob (knob, 0.9f);
    }
    EXPECT_EQ (laf.getKnobCacheSize(), 0u);
    paintScaledKnob (knob, 0.9f); // let go: the resting angle is kept
    EXPECT_EQ (laf.getKnobCacheSize(), 1u);
}

TEST (ValueGlow, OneGradientStrokeLooksLikeTheThreeSoftStrokes)
{
    const auto colour = juce::Colour (0xff19e8ff);
    for (const float glow : { 0.12f, 1.0f, 1.35f })
        for (const float scale : { 0.9f, 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (glow) + " @ " + juce::String (scale));
            const auto paint = [&] (auto&& draw) {
                juce::Image image (juce::Image::ARGB, juce::roundToInt (60.0f * scale), juce::roundToInt (60.0f * scale),
                                   true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                draw (g);
                return image;
            };
            const auto three = paint ([&] (juce::Graphics& g) {
                for (const auto& [alpha, width] : { std::pair { 0.05f, 9.0f }, { 0.12f, 6.0f }, { 0.28f, 3.4f } })
                {
                    juce::Path arc;
                    arc.addCentredArc (30.0f, 30.0f, 21.0f, 21.0f, 0.0f, startAngle, 6.0f, true);
                    g.setColour (colour.withAlpha (juce::jlimit (0.0f, 1.0f, glow * alpha)));
                    g.strokePath (arc, juce::PathStrokeType (width));
                }
            });
            const auto one = paint ([&] (juce::Graphics& g) {
                kvane::ui::strokeValueGlow (g, 30.0f, 30.0f, 21.0f, startAngle, 6.0f, colour, glow);
            });
            // Only the band edges differ, by at most an eighth of full scale: the
            // gradient's table has three entries per device pixel.
            const auto d = compareImages (three, one);
            EXPECT_LE (d.largest, 32);
            EXPECT_LE (d.above16, 40);
        }
}

// A knob painted once after a theme change (which empties the cache) and
// never again keeps its first pixels on the screen, while a whole paint later
// blits the kept picture: the two must be the same, at every scale, over a
// window's opaque background.
TEST_F (KnobFixture, FirstPaintOfABodyIsThePixelsOfItsKeptPicture)
{
    knob.setValue (0.3);
    knob.getProperties().set (props::kvaneModRangeMin, 0.2);
    knob.getProperties().set (props::kvaneModRangeMax, 0.7);
    const auto paintOnWindow = [this] (float scale) {
        knob.setBounds (7, 13, 54, 54);
        juce::Image image (juce::Image::RGB, juce::roundToInt (70.0f * scale), juce::roundToInt (70.0f * scale), true);
        juce::Graphics g (image);
        g.fillAll (laf.getPalette().windowBackground);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knob.getPosition());
        knob.paintEntireComponent (g, false);
        return image;
    };
    for (const int theme : { 0, 3, 4, 8, 12 })
        for (const float scale : { 0.9f, 1.0f, 1.25f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (juce::String (theme) + " @ " + juce::String (scale));
            laf.setTheme (theme);
            const auto first = paintOnWindow (scale);
            const auto kept = paintOnWindow (scale);
            ASSERT_EQ (laf.getKnobCacheSize(), 1u);
            EXPECT_EQ (compareImages (first, kept).largest, 0);
        }
}
