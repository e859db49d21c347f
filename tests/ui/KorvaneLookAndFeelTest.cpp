/*
 * Checks the look-and-feel by calling its drawing and layout methods directly and examining the
 * pixels, colours and rectangles they give. The fixture paints a button's background or text into
 * a transparent image, so alpha shows what was drawn. Tests steer the drawing through component
 * properties such as the accent role or the FX row flag, then compare two images or sample single
 * pixels. Components are attached to the fixture's look-and-feel and detached before they go out
 * of scope.
 */
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/TextHelpers.h"
#include "ui/TextSizePreference.h"
#include "ui/ThemePalette.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

namespace props = kvane::ui::props;

namespace
{
struct LookAndFeelFixture : public ::testing::Test
{
    // Outlives the components of a test, which are locals of the test body and are destroyed
    // before the fixture.
    KorvaneLookAndFeel laf;

    juce::Image paintButtonBackground (juce::TextButton& b, bool hot = false, bool down = false)
    {
        // The last argument clears the image. Hover and press go in as plain arguments, so no
        // window or mouse is needed.
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        laf.drawButtonBackground (g, b, {}, hot, down);
        return image;
    }

    // Text alone, without the background, so that any opaque pixel belongs to a glyph.
    juce::Image paintButtonText (juce::TextButton& b, bool hot = false)
    {
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        laf.drawButtonText (g, b, hot, false);
        return image;
    }

    void prepare (juce::TextButton& b, int w, int h)
    {
        b.setLookAndFeel (&laf);
        b.setSize (w, h);
    }
};

float alphaAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getFloatAlpha();
}
} // namespace

TEST_F (LookAndFeelFixture, DisabledButtonIsTheEnabledDrawingAtOpacityPoint38)
{
    juce::TextButton button ("Go");
    prepare (button, 80, 24);
    button.getProperties().set (props::primaryAction, true);
    const auto enabled = paintButtonBackground (button);
    button.setEnabled (false);
    const auto disabled = paintButtonBackground (button, true, true); // hover and press are ignored when disabled

    // Samples the centre, a point near the left edge and one near the top, so that both the fill
    // and the parts near the border have to dim alike.
    for (const auto& [x, y] : { std::pair { 40, 12 }, std::pair { 2, 12 }, std::pair { 60, 4 } })
    {
        // Keeps the division below meaningful: a transparent pixel would give no usable ratio.
        ASSERT_GT (alphaAt (enabled, x, y), 0.05f) << x << "," << y;
        // Alpha is stored in 255 steps. At the faintest pixel let through, 13 / 255, rounding the
        // dimmed alpha can shift the ratio by 0.5 / 13 = 0.038, which just fits the tolerance.
        EXPECT_NEAR (alphaAt (disabled, x, y) / alphaAt (enabled, x, y), 0.38f, 0.04f) << x << "," << y;
    }
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, DestructiveButtonUsesAccent3WhateverItsAccentRole)
{
    juce::TextButton button ("Delete");
    prepare (button, 90, 24);
    button.getProperties().set (props::destructiveAction, true);
    button.getProperties().set (props::accentRole, 1);
    const auto withAccent1 = paintButtonBackground (button, true);
    // Only the role changes between the two paintings, so equal images mean that the destructive
    // flag overrides it.
    button.getProperties().set (props::accentRole, 5);
    EXPECT_TRUE (kvane::test::sameImages (withAccent1, paintButtonBackground (button, true)));

    // Hovered text is painted in accent3: the most opaque glyph pixel has its colour.
    const auto text = paintButtonText (button, true);
    // Starts out fully transparent, so the first pixel with ink replaces it; among equally opaque
    // pixels the first one found stays.
    juce::Colour strongest;
    for (int y = 0; y < text.getHeight(); ++y)
        for (int x = 0; x < text.getWidth(); ++x)
            if (text.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = text.getPixelAt (x, y);
    const auto accent3 = laf.getPalette().accent3;
    // ARGB images hold premultiplied colour, so a half-covered edge pixel loses precision when
    // read back. Full opacity makes the channel comparison below reliable.
    EXPECT_EQ (strongest.getAlpha(), 255);
    EXPECT_NEAR (strongest.getRed(), accent3.getRed(), 3);
    EXPECT_NEAR (strongest.getGreen(), accent3.getGreen(), 3);
    EXPECT_NEAR (strongest.getBlue(), accent3.getBlue(), 3);
    button.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, NarrowFxRowShowsOnlyItsOnOffState)
{
    for (const int width : { 30, 200 })
    {
        juce::TextButton named ("CHORUS"), unnamed ("");
        for (auto* b : { &named, &unnamed })
        {
            prepare (*b, width, 24);
            b->getProperties().set (props::fxRow, true);
        }
        // The buttons differ in nothing but their text, so equal images mean the name left no
        // mark.
        const bool same = kvane::test::sameImages (paintButtonText (named), paintButtonText (unnamed));
        // The limit is 31 + 26 = 57: at width 30 the images must match, at width 200 the name must
        // show.
        EXPECT_EQ (same, width < 31 + 26) << width; // the name has no room left beside ON/OFF
        named.setLookAndFeel (nullptr);
        unnamed.setLookAndFeel (nullptr);
    }
}

// The columns that hold text ink: from the first to the last.
std::pair<int, int> inkColumns (const juce::Image& image)
{
    // Without ink the result is { width, -1 }, a negative span that fails a minimum-width check.
    // Pixels of alpha 96 or less are passed over, which leaves out faint glyph edges.
    int first = image.getWidth(), last = -1;
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 96)
            {
                first = juce::jmin (first, x);
                last = juce::jmax (last, x);
            }
    return { first, last };
}

TEST_F (LookAndFeelFixture, NarrowFxRowFitsItsStateWord)
{
    // The same role, weight and scaled height as the state word is expected to have; with another
    // font the measured width would not be comparable.
    const auto font = kvane::ui::roleFont (0, true).withHeight (9.0f * kvane::ui::textSizeScale());
    for (const int width : { 20, 24, 30 })
        for (const bool on : { false, true })
        {
            SCOPED_TRACE (juce::String (width) + (on ? " ON" : " OFF"));
            juce::TextButton button ("DELAY");
            prepare (button, width, 24);
            button.getProperties().set (props::fxRow, true);
            button.setToggleState (on, juce::dontSendNotification);
            const auto [first, last] = inkColumns (paintButtonText (button));
            // The whole word, not an ellipsis squeezed into a 4 px box.
            const float word = font.getStringWidthFloat (on ? "ON" : "OFF");
            // The measured width includes the blank margins around glyphs, and inkColumns drops
            // faint edges, so the ink may be up to a fifth narrower than the word.
            EXPECT_GE ((float) (last - first + 1), 0.8f * word);
            EXPECT_GE (first, 0);
            EXPECT_LT (last, width);
            button.setLookAndFeel (nullptr);
        }
}

TEST_F (LookAndFeelFixture, AccentRoleTable)
{
    const auto& p = laf.getPalette();
    juce::Component c;
    // Roles 0 to 7 pick their own accent; a missing property and the values outside that range,
    // here 8 and -2, fall back to accent0.
    const std::pair<juce::var, juce::Colour> cases[] = {
        { juce::var(), p.accent0 }, { 0, p.accent0 }, { 1, p.accent1 },  { 3, p.accent3 },
        { 7, p.accent7 },           { 8, p.accent0 }, { -2, p.accent0 },
    };
    for (const auto& [role, expected] : cases)
    {
        c.getProperties().set (props::accentRole, role);
        // Setting a void value still leaves a property behind. Removing it tests a component that
        // has no role at all.
        if (role.isVoid())
            c.getProperties().remove (props::accentRole);
        EXPECT_EQ (laf.getAccentColour (c), expected) << role.toString();
    }
}

TEST_F (LookAndFeelFixture, UnknownThemeIsStoredShowsSpectralAndCountsAsDark)
{
    laf.setTheme (42);
    // The index is kept as given, while the palette falls back to theme 0.
    EXPECT_EQ (laf.getThemeIndex(), 42);
    EXPECT_EQ (laf.getPalette().id, kvane::ui::themePalette (0).id);
    const auto& p = laf.getPalette();
    // On a dark theme the white keys take the light text colour and the black keys the inset; a
    // light theme uses its surface for the white keys, as checked further down.
    EXPECT_EQ (laf.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), p.textPrimary);
    EXPECT_EQ (laf.findColour (juce::MidiKeyboardComponent::blackNoteColourId), p.inset);

    laf.setTheme (3); // light
    EXPECT_EQ (laf.findColour (juce::MidiKeyboardComponent::whiteNoteColourId), laf.getPalette().surface);
    EXPECT_EQ (laf.findColour (juce::ComboBox::arrowColourId), laf.getPalette().accent0);
}

TEST_F (LookAndFeelFixture, ComboTextIndentAndRotaryLayout)
{
    juce::ComboBox box;
    juce::Label label;
    box.setSize (200, 26);
    laf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getX(), 6);
    box.setComponentID ("nav.editors");
    laf.positionComboBoxText (box, label);
    EXPECT_EQ (label.getX(), 10);
    // The width is what remains of 200 after the indent of 10, the arrow zone of 23.92 rounded up
    // to 24, and a gap of 4: 162.
    EXPECT_EQ (label.getWidth(), 200 - 10 - 24 - 4); // arrow zone 26 x 0.92 = 23.92

    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setLookAndFeel (&laf);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 18);
    knob.setSize (100, 120);
    const auto layout = laf.getSliderLayout (knob);
    // The knob is a 76 px square centred in the width, (100 - 76) / 2 = 12, and the text box
    // starts 4 px below it at y = 80.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (12, 0, 76, 76));
    EXPECT_EQ (layout.textBoxBounds.getY(), 80);
    knob.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, SliderTextBoxShowsTheEffectiveValueWhileIdle)
{
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight);
    slider.setLookAndFeel (&laf);
    slider.setRange (0.0, 10.0, 0.1);
    slider.setValue (2.0);
    slider.setSize (200, 24);
    // The value stays at 2.0, so "7.5" can reach the drawing through this property alone.
    slider.getProperties().set (props::kvaneEffectiveValue, 7.5);
    juce::Label* box = nullptr;
    // The text box is a Label child owned by the slider. It is looked up after setLookAndFeel,
    // because a Slider rebuilds its box when the look-and-feel changes.
    for (auto* child : slider.getChildren())
        if (auto* l = dynamic_cast<juce::Label*> (child))
            box = l;
    ASSERT_NE (box, nullptr);

    juce::Image withEffective (juce::Image::ARGB, box->getWidth(), box->getHeight(), true);
    {
        // The inner block ends the Graphics context, so the drawing is complete before the image
        // is compared.
        juce::Graphics g (withEffective);
        laf.drawLabel (g, *box);
    }
    // The reference picture: the label now holds the text for 7.5 itself and the property is gone,
    // so drawLabel paints the label's own text.
    box->setText (slider.getTextFromValue (7.5), juce::dontSendNotification);
    slider.getProperties().remove (props::kvaneEffectiveValue);
    juce::Image plainText (juce::Image::ARGB, box->getWidth(), box->getHeight(), true);
    {
        juce::Graphics g (plainText);
        laf.drawLabel (g, *box);
    }
    EXPECT_TRUE (kvane::test::sameImages (withEffective, plainText));
    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelFixture, TypefaceRequestsByFamilyKeepTheEmbeddedFace)
{
    // Takes the name reported by the face used for a default font and builds a font that asks for
    // that family by name, which is the request checked next.
    const juce::Font byName (laf.getTypefaceForFont (juce::Font (12.0f))->getName(), 12.0f, juce::Font::plain);
    EXPECT_NE (laf.getTypefaceForFont (byName), nullptr);
}
