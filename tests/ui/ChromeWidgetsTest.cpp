/*
 * Drives the meter, the display and the logo button by writing their public state directly, then
 * reads back formatted text, single pixels or whole images painted off screen. Pixel checks need a
 * KorvaneLookAndFeel set before the paint, because without one the widgets leave the image empty.
 * The showsChange tests depend on order: a paint sets the reference, and later state is measured
 * against that paint, not against the step before.
 */
#include "ui/ChromeWidgets.h"
#include "ui/KorvaneLookAndFeel.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace ui = kvane::ui;

TEST (MeterReadout, Table)
{
    // Written as UTF-8 bytes and decoded explicitly, because juce::String takes a plain char
    // pointer as ASCII.
    const juce::String minusInfinity (juce::CharPointer_UTF8 ("\xe2\x88\x92\xe2\x88\x9e"));
    struct Case
    {
        float peak;
        double lastUpdate, quietUntil, floorUntil;
        // As the rows expect it: 0 shows the number, 1 shows "below the scale", 2 shows minus
        // infinity.
        int state;
        juce::String text;
    };
    const Case cases[] = {
        { -60.0f, -1.0, -1.0, -1.0, 2, minusInfinity }, // silence from the start
        { -12.34f, 5.0, -1.0, -1.0, 0, "-12.3" },
        { 0.5f, 5.0, -1.0, -1.0, 0, "0.5" },
        { -60.0f, 5.0, 5.5, -1.0, 1, "< -60" },        // quiet signal, still inside its window
        { -60.0f, 6.0, 5.5, -1.0, 2, minusInfinity },  // the window has passed
        { -60.0f, 5.0, 6.0, 5.5, 0, "-60.0" },         // floor window wins over quiet
    };
    for (const auto& c : cases)
    {
        ui::MeterBallistics m;
        // Only channel 1 is filled in, so a readout that took its peak or windows from channel 0
        // would see the defaults instead of the row.
        m.peakDb[1] = c.peak;
        m.lastUpdate = c.lastUpdate;
        m.quietUntil[1] = c.quietUntil;
        m.floorUntil[1] = c.floorUntil;
        EXPECT_EQ (ui::meterReadoutState (m, 1), c.state) << c.text;
        EXPECT_EQ (ui::formatMeterDb (m, 1, false), c.text);
        EXPECT_EQ (ui::formatMeterDb (m, 1, true), c.text + " dBFS");
    }
}

TEST (StereoOutputMeter, OverloadLatchesUntilClickOrKey)
{
    KorvaneLookAndFeel laf;
    KorvaneStereoOutputMeter meter;
    meter.setLookAndFeel (&laf);
    meter.setSize (180, 46);
    const auto alert = laf.getPalette().homeAlert;

    meter.ballistics.levelDb[0] = meter.ballistics.peakDb[0] = 0.5f;
    // The latch is set by hand. The second paint, at -30 dB, shows that the LED follows this flag
    // and not the current level.
    meter.ballistics.overload[0] = true;
    auto image = kvane::test::paintToImage (meter);
    EXPECT_EQ (image.getPixelAt (180 - 5, 15 + 3), alert); // left LED lit

    meter.ballistics.levelDb[0] = meter.ballistics.peakDb[0] = -30.0f; // the signal fell, the LED stays
    image = kvane::test::paintToImage (meter);
    EXPECT_EQ (image.getPixelAt (180 - 5, 15 + 3), alert);

    // Return with Shift is refused and must leave the latch alone; plain Space is handled and
    // clears it.
    EXPECT_FALSE (meter.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (meter.ballistics.overload[0]);
    EXPECT_TRUE (meter.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (meter.ballistics.overload[0]);

    meter.ballistics.overload[1] = true;
    // The click lands at (10, 10), far from the LED at x = 175, so hitting the LED itself is not
    // needed for a reset. Afterwards the LED pixel takes the outline colour.
    meter.mouseDown (kvane::test::mouseEvent (meter, { 10, 10 }));
    EXPECT_FALSE (meter.ballistics.overload[1]);
    image = kvane::test::paintToImage (meter);
    EXPECT_EQ (image.getPixelAt (180 - 5, 15 + 3), laf.getPalette().outline);
    meter.setLookAndFeel (nullptr);
}

TEST (MeterBar, ScaleEndsAndSegments)
{
    for (const int theme : { 0, 7 }) // 7 ("red") draws segmented bars
    {
        const auto palette = ui::themePalette (theme);
        const auto bar = [&] (float db, int height) {
            juce::Image image (juce::Image::ARGB, 132, height, true);
            juce::Graphics g (image);
            ui::drawMeterBar (g, { 0.0f, 0.0f, 132.0f, (float) height }, db, palette);
            return image;
        };
        // +6 dB is the top of the scale, so pixels near the right end, such as x = 128 of 132,
        // must be drawn.
        const auto full = bar (6.0f, 12);
        EXPECT_GT (full.getPixelAt (128, 5).getAlpha(), 0);
        // -61 dB lies under the -60 dB floor: the result must equal an untouched transparent
        // image, without even a sliver at the left.
        EXPECT_TRUE (kvane::test::sameImages (bar (-61.0f, 12), juce::Image (juce::Image::ARGB, 132, 12, true)));
        // Segment gaps: the last pixel of each pitch stays empty.
        EXPECT_EQ (full.getPixelAt (9, 5).getAlpha() == 0, palette.homeFlag) << theme;
        // Comparing "is empty" with homeFlag covers both themes in one line: a gap where bars are
        // segmented, a filled pixel where they are not.
        EXPECT_EQ (bar (6.0f, 6).getPixelAt (3, 3).getAlpha() == 0, palette.homeFlag) << theme;
        EXPECT_GT (full.getPixelAt (8, 5).getAlpha(), 0);
    }
    // Guards the loop above: if theme 7 lost its flag, the gap checks would still pass without
    // testing a segmented bar.
    EXPECT_TRUE (ui::themePalette (7).homeFlag);
}

TEST (ChromeWidgets, ForeignLookAndFeelDrawsNothingAndLogoIgnoresLeftClicks)
{
    KorvaneStereoOutputMeter meter;
    KorvaneOledDisplay oled;
    KorvaneLogoButton logo;
    // The list type is spelled out because the three pointers have different types, from which no
    // common element type could be deduced.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &meter, &oled, &logo })
    {
        c->setSize (190, 46);
        EXPECT_TRUE (kvane::test::sameImages (kvane::test::paintToImage (*c), juce::Image (juce::Image::ARGB, 190, 46, true)));
    }

    int opened = 0;
    logo.onClick = [&] { ++opened; };
    // A complete left click, press and then release with no button held, must not open anything.
    // The right button opens on the press, without waiting for a release.
    logo.mouseDown (kvane::test::mouseEvent (logo, { 20, 20 }));
    logo.mouseUp (kvane::test::mouseEvent (logo, { 20, 20 }, {}));
    EXPECT_EQ (opened, 0);
    logo.mouseDown (kvane::test::mouseEvent (logo, { 20, 20 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (opened, 1);
    // Shift+F10 is the usual keyboard way to a context menu, so it has to do the same as the right
    // click.
    EXPECT_TRUE (logo.keyPressed (juce::KeyPress (juce::KeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (opened, 2);
}

TEST (OledDisplay, QuietWavesStillSwingAroundTheMiddle)
{
    KorvaneLookAndFeel laf;
    KorvaneOledDisplay oled;
    oled.setLookAndFeel (&laf);
    oled.setSize (200, 50);
    const auto image = kvane::test::paintToImage (oled);
    // The wave crosses the column at the centre within 4 px of 46 % of the height.
    int lit = 0;
    // 46 % of the 50 px height is row 23, and x = 100 is the middle column. Any pixel there that
    // differs from the inset background counts as part of a wave.
    for (int y = 23 - 5; y <= 23 + 5; ++y)
        lit += image.getPixelAt (100, y) != laf.getPalette().inset ? 1 : 0;
    EXPECT_GT (lit, 0);
    oled.setLookAndFeel (nullptr);
}

// The refresh repaints the meter and the display only when a paint would show
// something new. Each step changes the state the step before left, starting
// from a paint; what it shows is compared with that paint.
TEST (StereoOutputMeter, AsksToRepaintOnlyForAChangeOfAPixelOrMore)
{
    KorvaneLookAndFeel laf;
    KorvaneStereoOutputMeter meter;
    meter.setLookAndFeel (&laf);
    meter.setSize (182, 46); // bars 152 px for 66 dB: 2.3 px a dB
    auto& m = meter.ballistics;
    EXPECT_TRUE (meter.showsChange()) << "never painted";
    m.levelDb = { -12.0f, -12.0f };
    m.peakDb = { -11.0f, -11.0f };
    m.lastUpdate = 1.0;
    kvane::test::paintToImage (meter);
    EXPECT_FALSE (meter.showsChange());

    // Steps build on each other, and paintAfter moves the reference. At 2.3 px a dB, 0.2 dB is
    // 0.46 px and stays unseen, while 0.45 dB is 1.04 px and shows. Two rows show although they
    // move less than a pixel: the peak going from -11.0 to -10.9 changes the text, and the last
    // 0.3 dB above the floor (0.69 px) leaves a visible sliver that must be erased.
    const struct
    {
        const char* what;
        std::function<void()> step;
        bool shows;
        bool paintAfter;
    } steps[] {
        { "a level trembling by 0.2 dB", [&] { m.levelDb[0] = -12.2f; }, false, false },
        { "back again", [&] { m.levelDb[0] = -12.0f; }, false, false },
        { "a level creeping past a pixel from the painted one", [&] { m.levelDb[1] = -12.45f; }, true, true },
        { "a peak mark moved less than a pixel (same readout)", [&] { m.peakDb[1] = -11.02f; }, false, false },
        { "the readout's tenth", [&] { m.peakDb[1] = -10.9f; }, true, true },
        { "the left peak goes below the scale", [&] { m.peakDb[0] = -61.0f; }, true, true },
        { "an overload latches", [&] { m.overload[1] = true; }, true, true },
        { "levels move under OVER within a pixel", [&] { m.levelDb = { -12.1f, -12.55f }; }, false, false },
        { "a level falls to within a pixel of the floor", [&] { m.levelDb[1] = -59.7f; }, true, true },
        { "and to the floor: the sliver left goes", [&] { m.levelDb[1] = -70.0f; }, true, true },
    };
    for (const auto& s : steps)
    {
        s.step();
        EXPECT_EQ (meter.showsChange(), s.shows) << s.what;
        if (s.paintAfter)
        {
            kvane::test::paintToImage (meter);
            // The paint must take over the new state as its reference, or the meter would ask for
            // repaints without end.
            EXPECT_FALSE (meter.showsChange()) << s.what << ", painted";
        }
    }
    meter.setLookAndFeel (nullptr);
}

TEST (OledDisplay, AsksToRepaintOnceTheWavesMoveHalfAPixel)
{
    KorvaneLookAndFeel laf;
    KorvaneOledDisplay display;
    display.setLookAndFeel (&laf);
    display.setSize (336, 46); // a phase step of 1 slides the waves by 19.5 px
    EXPECT_TRUE (display.showsChange()) << "never painted";
    display.amount = 0.6f;
    display.phase = 1.0f;
    kvane::test::paintToImage (display);
    EXPECT_FALSE (display.showsChange());

    display.phase = 1.02f; // 0.39 px
    EXPECT_FALSE (display.showsChange());
    display.phase = 1.03f; // 0.59 px from the painted waves
    EXPECT_TRUE (display.showsChange());
    // Makes phase 1.03 the new reference, so that the amount alone differs in the checks that
    // follow.
    kvane::test::paintToImage (display);
    display.amount = 0.66f; // 0.36 px taller
    EXPECT_FALSE (display.showsChange());
    display.amount = 0.7f; // 0.6 px taller
    EXPECT_TRUE (display.showsChange());
    display.setLookAndFeel (nullptr);
}
