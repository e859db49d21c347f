// The dial's boxed read-out style and where the value bubble of a knob opens.

#include "ui/KorvaneDial.h"
#include "ui/KorvaneLookAndFeel.h"
#include "GallerySupport.h"
#include "UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct DialCase
{
    const char* name;
    int width, height, ordinal, maxKnob;
    bool boxed;
    juce::Rectangle<int> knob, readout, caption;
};
} // namespace

TEST (KorvaneDialReadout, BoxedStyleLaysOutCaptionKnobAndBox)
{
    const DialCase cases[] {
        // The plain style: the caption shares the 17 px read-out row under the knob.
        { "plain", 184, 125, 0, 82, false, { 51, 0, 82, 82 }, { 0, 82, 184, 17 }, {} },
        // Boxed: caption row of 16 px, the knob under it, a 20 px box at most 82 wide.
        { "boxed, the OUTPUT page's cell", 184, 125, 0, 82, true, { 51, 16, 82, 82 }, { 51, 98, 82, 20 }, { 0, 0, 184, 16 } },
        { "boxed, short: the knob shrinks", 178, 102, 0, 74, true, { 56, 16, 66, 66 }, { 48, 82, 82, 20 }, { 0, 0, 178, 16 } },
        { "boxed, narrow: the box takes the width", 60, 120, 0, 74, true, { 4, 16, 52, 52 }, { 0, 68, 60, 20 }, { 0, 0, 60, 16 } },
        { "boxed under a number badge", 100, 140, 3, 74, true, { 13, 29, 74, 74 }, { 9, 103, 82, 20 }, { 0, 13, 100, 16 } },
        { "boxed, too small for a knob", 40, 30, 0, 74, true, { 20, 16, 0, 0 }, { 0, 16, 40, 20 }, { 0, 0, 40, 16 } },
    };
    kvane::test::ParameterTreeFixture parameters;
    for (const auto& c : cases)
    {
        KorvaneDial dial;
        dial.bind (parameters.tree, "gain", "GAIN", "%", 0);
        dial.ordinal = c.ordinal;
        dial.maxKnobDiameter = c.maxKnob;
        dial.largeReadout = c.boxed;
        dial.setSize (c.width, c.height);
        EXPECT_EQ (dial.getSlider().getBounds(), c.knob) << c.name;
        EXPECT_EQ (dial.getValueEditor().getBounds(), c.readout) << c.name;
        EXPECT_EQ (dial.getCaptionArea(), c.caption) << c.name;
    }
}

TEST (KorvaneDialReadout, BoxShowsTheValueAndTheZeroText)
{
    // The box always shows the value (the plain style shows the caption there);
    // the value is what the pixels inside the box say, so compare two values.
    kvane::test::ParameterTreeFixture parameters;
    KorvaneLookAndFeel laf;
    KorvaneDial dial;
    dial.setLookAndFeel (&laf);
    dial.bind (parameters.tree, "amount", "AMOUNT", "", 0);
    dial.largeReadout = true;
    dial.zeroText = "Off";
    dial.setSize (100, 120);
    const auto box = dial.getValueEditor().getBounds();
    const auto boxPixels = [&] { return kvane::test::paintToImage (dial).getClippedImage (box.reduced (2)); };

    dial.getSlider().setValue (0.0);
    EXPECT_EQ (dial.readoutText(), "Off");
    const auto off = boxPixels();
    dial.getSlider().setValue (0.5);
    EXPECT_EQ (dial.readoutText(), "0.5");
    const auto half = boxPixels();
    EXPECT_FALSE (kvane::test::sameImages (off, half)) << "the box follows the value";

    // Typing into the box: the label's editor takes the box, the dial draws no value under it.
    dial.getValueEditor().showEditor();
    ASSERT_NE (dial.getValueEditor().getCurrentTextEditor(), nullptr);
    EXPECT_EQ (dial.getValueEditor().getCurrentTextEditor()->getBounds(), box.withZeroOrigin());
    dial.getValueEditor().hideEditor (true);
    dial.setLookAndFeel (nullptr);
}

TEST (KnobValuePopup, OpensInsideTheWindowAtItsScale)
{
    // A desktop window of its own shows its transparent corners black where
    // the desktop does not composite: the bubble is a child of the window's
    // scaled content instead, or of the top-level component when nothing scales.
    kvane::test::ParameterTreeFixture parameters;
    juce::Component window, content;
    window.setSize (800, 600);
    content.setBounds (0, 0, 800, 600);
    window.addAndMakeVisible (content);
    KorvaneDial dial;
    dial.bind (parameters.tree, "gain", "GAIN", "%", 0);
    dial.setBounds (300, 200, 100, 120);
    content.addAndMakeVisible (dial);
    content.setTransform (juce::AffineTransform::scale (1.5f)); // the editor's UI scale, set after the dial joined

    auto& knob = dial.getSlider();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto press = [&] (juce::Component& expectedParent, const char* what)
    {
        knob.mouseEnter (kvane::test::mouseEvent (knob, centre, {}));
        knob.mouseDown (kvane::test::mouseEvent (knob, centre, kvane::test::leftButton(), centre));
        auto* bubble = knob.getCurrentPopupDisplay();
        ASSERT_NE (bubble, nullptr) << what;
        EXPECT_FALSE (bubble->isOnDesktop()) << what;
        EXPECT_EQ (bubble->getParentComponent(), &expectedParent) << what;
        EXPECT_TRUE (expectedParent.getLocalBounds().contains (bubble->getBounds())) << what;
        knob.mouseUp (kvane::test::mouseEvent (knob, centre, {}, centre));
        EXPECT_EQ (knob.getCurrentPopupDisplay(), nullptr) << what;
    };
    press (content, "scaled content");

    content.setTransform ({}); // 100 %: nothing scales, the window holds it
    press (window, "unscaled window");

    // Moved to another window: the bubble follows it.
    juce::Component other;
    other.setSize (400, 400);
    dial.setBounds (100, 100, 100, 120);
    other.addAndMakeVisible (dial);
    press (other, "another window");
    other.removeChildComponent (&dial);
}

namespace
{
// Plain and boxed dials side by side, one showing "Off" at zero, one
// unbound, one narrow, and a knob held down with its value bubble open.
struct DialBoard : public juce::Component
{
    kvane::test::ParameterTreeFixture parameters;
    std::array<KorvaneDial, 6> dials;

    DialBoard()
    {
        setSize (640, 200);
        const struct
        {
            const char* id;
            const char* caption;
            const char* unit;
            bool boxed;
            juce::Rectangle<int> bounds;
        } rows[] {
            { "gain", "PLAIN", "%", false, { 10, 60, 100, 125 } },     { "gain", "BOXED", "%", true, { 120, 60, 100, 125 } },
            { "amount", "MONO BASS", "", true, { 230, 60, 100, 125 } }, { "missing", "UNBOUND", "", true, { 340, 60, 100, 125 } },
            { "attackMs", "ATTACK", "ms", true, { 450, 60, 60, 125 } }, { "lfo1RateHz", "RATE", "Hz", true, { 520, 60, 110, 125 } },
        };
        for (size_t i = 0; i < dials.size(); ++i)
        {
            auto& dial = dials[i];
            dial.bind (parameters.tree, rows[i].id, rows[i].caption, rows[i].unit, (int) i);
            dial.largeReadout = rows[i].boxed;
            dial.setBounds (rows[i].bounds);
            addAndMakeVisible (dial);
        }
        dials[2].zeroText = "Off";
        dials[1].getSlider().setValue (72.5);
        dials[4].getSlider().setValue (1250.0);
    }

    void paint (juce::Graphics& g) override
    {
        if (auto* laf = dynamic_cast<KorvaneLookAndFeel*> (&getLookAndFeel()))
            g.fillAll (laf->getPalette().surface);
    }
};
} // namespace

TEST (DialGallery, BoxedReadoutsAndTheValueBubbleInThreeThemes)
{
    KorvaneLookAndFeel laf;
    DialBoard board;
    board.setLookAndFeel (&laf);
    auto& knob = board.dials[5].getSlider();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    knob.mouseDown (kvane::test::mouseEvent (knob, centre, kvane::test::leftButton(), centre));
    auto* bubble = knob.getCurrentPopupDisplay();
    ASSERT_NE (bubble, nullptr);
    ASSERT_EQ (bubble->getParentComponent(), &board);

    for (const int theme : kvane::test::galleryThemes)
    {
        laf.setTheme (theme);
        board.sendLookAndFeelChange();
        const auto image = kvane::test::paintToImage (board);
        // The bubble is drawn with the board: every pixel around it is the board's own.
        EXPECT_EQ (image.getPixelAt (bubble->getX() + 1, bubble->getY() + 1).getAlpha(), 255) << theme;
        kvane::test::writeGalleryPng (image, "dial-readout-" + kvane::ui::themePalette (theme).id, "ui-gallery");
    }
    knob.mouseUp (kvane::test::mouseEvent (knob, centre, {}, centre));
    board.setLookAndFeel (nullptr);
}
