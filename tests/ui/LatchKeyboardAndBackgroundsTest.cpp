/*
 * Checks the latching on-screen keyboard, the accent colour chosen from a page title, and the
 * painting of the page background and the envelope activity strip. The keyboard tests call the key
 * hooks directly and read the outcome from the MidiKeyboardState that keyboard and latch share.
 * The painting tests render components into images and compare pixels, so they need no window.
 */
#include "processor/KorvaneKeyboardLatch.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLatchKeyboard.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/KorvanePageBackground.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

using kvane::KorvaneKeyboardLatch;

namespace
{
// The keyboard's key hooks, called as juce::MidiKeyboardComponent calls them
// from its mouse handlers (which need a desktop window to hit-test keys).
struct ProbeKeyboard : public KorvaneLatchKeyboard
{
    using KorvaneLatchKeyboard::KorvaneLatchKeyboard;
    using KorvaneLatchKeyboard::mouseDownOnKey;
    using KorvaneLatchKeyboard::mouseDraggedToKey;
};

// Wires one note state to a latch and a keyboard. The members depend on each other in declaration
// order: the latch refers to the state, and the keyboard to both.
struct LatchKeyboardFixture : public ::testing::Test
{
    juce::MidiKeyboardState state;
    KorvaneKeyboardLatch latch { state };
    ProbeKeyboard keyboard { state, latch };

    LatchKeyboardFixture()
    {
        // Registers the latch for note changes in the state, including those that do not come from
        // the keyboard.
        state.addListener (&latch);
        keyboard.setSize (700, 80);
    }
    ~LatchKeyboardFixture() override
    {
        // Held notes are released while the latch is still registered and the state still exists.
        latch.releaseAll();
        state.removeListener (&latch);
    }

    juce::MouseEvent press (int note, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Aims at the key's horizontal centre, 5 pixels above its lower edge, where black keys do
        // not cover a white one.
        const auto r = keyboard.getRectangleForKey (note);
        const juce::Point<float> p { r.getCentreX(), r.getBottom() - 5.0f };
        return kvane::test::mouseEvent (keyboard, p, mods, p);
    }

    // What the base does on mouse-down: it presses the key itself only when allowed.
    void click (int note, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        // Usable only where the hook returns false; the test without latching calls the hook
        // itself because it expects true.
        EXPECT_FALSE (keyboard.mouseDownOnKey (note, press (note, mods)));
    }
};
} // namespace

TEST_F (LatchKeyboardFixture, LatchedClicksStartAndStopNotesAndDragsPlayNothing)
{
    latch.setLatchMode (true);
    const int note = 60;
    click (note);
    EXPECT_TRUE (state.isNoteOn (1, note)); // sounding, and the base holds no key for the mouse
    click (note);
    EXPECT_FALSE (state.isNoteOn (1, note));
    // Notes 61 to 65 stand for a drag to the right after the latched note was stopped.
    for (int k = note + 1; k < note + 6; ++k)
        EXPECT_FALSE (keyboard.mouseDraggedToKey (k, press (k))) << k; // no glissando while latching
}

TEST_F (LatchKeyboardFixture, RightClickAndSoundingNotesAreNotLatched)
{
    latch.setLatchMode (true);
    const int note = 55;
    click (note, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (state.isNoteOn (1, note));

    state.noteOn (1, note, 0.8f); // from MIDI input
    click (note);
    // The note sounds whether or not the click latched it, so isNoteOn could not tell the
    // difference; the latch's own count can.
    EXPECT_EQ (latch.getNumHeldNotes(), 0);
    state.noteOff (1, note, 0.0f);
    EXPECT_FALSE (state.isNoteOn (1, note));
}

TEST_F (LatchKeyboardFixture, WithoutTheLatchTheBaseKeyboardPlays)
{
    // Latch mode is left at its initial setting here. True tells the base to press the key, but
    // its mouse handler is not running, so the state stays silent unless the latch plays the note
    // itself.
    EXPECT_TRUE (keyboard.mouseDownOnKey (53, press (53)));
    EXPECT_TRUE (keyboard.mouseDraggedToKey (54, press (54)));
    EXPECT_FALSE (state.isNoteOn (1, 53)); // the base plays it, not the latch
    EXPECT_EQ (keyboard.getComponentID(), "synth.keyboard");
}

TEST (PageAccent, RuleTable)
{
    // The lower-case "character" shows that titles need not be in capitals, and an empty title
    // still gets a colour, accent0.
    const auto p = kvane::ui::themePalette (0);
    const std::pair<const char*, juce::Colour> cases[] = {
        { "MODULATION", p.accent1 }, { "ARP / SEQ", p.accent3 }, { "character", p.accent3 },
        { "MSEG", p.accent6 },       { "MOD MATRIX", p.accent1 }, { "MACRO", p.accent5 },
        { "FX RACK", p.accent0 },    { "", p.accent0 },
    };
    for (const auto& [title, colour] : cases)
        EXPECT_EQ (kvane::ui::pageAccentColour (p, title), colour) << title;
}

TEST (Backgrounds, ZeroSizedSectionAndForeignLookAndFeel)
{
    KorvaneLookAndFeel laf;
    KorvanePageBackground page;
    page.setLookAndFeel (&laf);
    page.setSize (400, 300);
    page.setHeading ("FX RACK", "Effects");
    // The empty 0 by 0 section comes first, so painting has to get past it to reach the ordinary
    // one.
    page.setSections ({ { { 20, 80, 0, 0 }, "EMPTY", "", 2, false }, { { 20, 100, 200, 120 }, "CHAIN", "4 slots", 0, true } });
    const auto image = kvane::test::paintToImage (page);
    // Bottom row, left of both sections: an opaque pixel here means the backdrop fills the
    // component to its edge.
    EXPECT_EQ (image.getPixelAt (5, 299).getAlpha(), 255);
    page.setLookAndFeel (nullptr);

    KorvanePageBackground foreign; // paints nothing without the product's look-and-feel
    foreign.setSize (50, 50);
    // The reference image is created cleared, so equality means that not one pixel was painted.
    EXPECT_TRUE (kvane::test::sameImages (kvane::test::paintToImage (foreign), juce::Image (juce::Image::ARGB, 50, 50, true)));
    // Both start as true, so the call has to set them to false for the check to pass.
    bool self = true, children = true;
    page.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
}

TEST (EnvelopeActivity, OnlyTheCurrentStageIsLit)
{
    KorvaneLookAndFeel laf;
    KorvaneEnvelopeActivity strip;
    strip.setLookAndFeel (&laf);
    strip.setSize (250, 14);
    const auto idle = kvane::test::paintToImage (strip);
    // Set without active, to show that a stage number alone lights nothing.
    strip.stage = 3;
    EXPECT_TRUE (kvane::test::sameImages (idle, kvane::test::paintToImage (strip))); // not active: all dim
    strip.active = true;
    strip.progress = 0.5f;
    strip.level = 1.0f;
    const auto decay = kvane::test::paintToImage (strip);
    // Cells are 50 pixels wide and stages count from 1, so stage 3 begins at x = 100. The pixel at
    // (102, 13) is in the bottom row near the cell's left end, within the half that progress 0.5
    // underlines.
    EXPECT_EQ (decay.getPixelAt (2 * 50 + 2, 13), laf.findColour (juce::Slider::thumbColourId)); // progress underline
    // A pixel in the first cell must look as it did when idle.
    EXPECT_EQ (decay.getPixelAt (2, 7), idle.getPixelAt (2, 7));
    strip.setLookAndFeel (nullptr);
}
