// HOME's card pictures: a card's layer is painted once per change of what it
// is drawn from (theme, language, pixel scale, size, the values it shows) and
// copied otherwise, and the copied page looks like the page drawn directly.

#include "editor/home/drawing/HomeCardPictures.h"
#include "ui/OscillatorCardTraces.h"

#include "../HomeTestSupport.h"
#include "PictureDifference.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using kvane::home::CardPictureKey;
using kvane::home::HomeCardPictures;

using kvane::test::largestDifference;
using kvane::test::pixelsDifferingBeyond;

juce::Image paintHome (KorvaneDashboard& home, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (home.getWidth() * scale), juce::roundToInt (home.getHeight() * scale), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    home.paintEntireComponent (g, false);
    return image;
}

bool sameInside (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    return largestDifference (a.getClippedImage (area), b.getClippedImage (area)) == 0;
}
} // namespace

TEST (HomeCardPictures, PaintsALayerOncePerChangeOfItsInputs)
{
    HomeCardPictures pictures;
    int layers = 0;
    const auto layer = [&] (juce::Graphics& g) {
        ++layers;
        g.setColour (juce::Colours::orange);
        g.fillRoundedRectangle (juce::Rectangle<float> (12.0f, 10.0f, 60.0f, 40.0f), 6.0f);
    };
    const juce::Rectangle<int> card (10, 10, 64, 44), other (90, 10, 64, 44);
    const auto dark = juce::Colour (0xff101418), light = juce::Colour (0xffe0e4e8);

    struct Step
    {
        const char* what;
        juce::Rectangle<int> card;
        const char* title;
        juce::Colour background;
        float scale;
        bool painted;
    };
    const Step steps[] {
        { "first time", card, "OSC A", dark, 1.0f, true },
        { "nothing changed", card, "OSC A", dark, 1.0f, false },
        { "another title", card, "OSC B", dark, 1.0f, true },
        { "another page background", card, "OSC B", light, 1.0f, true },
        { "another pixel scale", card, "OSC B", light, 1.5f, true },
        { "unchanged at that scale", card, "OSC B", light, 1.5f, false },
        { "a second card", other, "OSC B", light, 1.5f, true },
        { "the first card is still kept", card, "OSC B", light, 1.5f, false },
    };
    juce::Image screen (juce::Image::ARGB, 300, 150, true, juce::SoftwareImageType());
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const int before = layers;
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (step.scale));
        CardPictureKey key;
        key.add (juce::String (step.title));
        pictures.draw (g, step.card, step.background, key, layer);
        EXPECT_EQ (layers - before == 1, step.painted);
        EXPECT_EQ (pictures.getPaintCount(), layers);
    }
}

TEST (HomeCardPictures, ACopiedLayerMatchesTheLayerDrawnDirectly)
{
    const auto background = juce::Colour (0xff15191e);
    const juce::Rectangle<int> card (7, 5, 90, 50);
    const auto layer = [&] (juce::Graphics& g) {
        g.setGradientFill (juce::ColourGradient (juce::Colours::teal, 7.0f, 5.0f, juce::Colours::darkblue, 97.0f, 55.0f, false));
        g.fillRoundedRectangle (card.toFloat().reduced (0.5f), 7.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRect (juce::Rectangle<float> (7.5f, 55.0f, 89.0f, 2.5f)); // the shadow rows under the card
        g.setColour (juce::Colours::white);
        g.drawLine (10.0f, 40.0f, 90.0f, 12.0f, 1.3f);
    };
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        juce::Image copied (juce::Image::ARGB, 160, 100, true, juce::SoftwareImageType()), direct = copied.createCopy();
        HomeCardPictures pictures;
        for (auto* image : { &copied, &direct })
        {
            juce::Graphics g (*image);
            g.fillAll (background);
            g.addTransform (juce::AffineTransform::scale (scale));
            if (image == &copied)
                pictures.draw (g, card, background, {}, layer);
            else
                layer (g);
        }
        EXPECT_LE (largestDifference (copied, direct), 1);
    }
}

TEST (HomeCardPictures, KeepsStillTellsAMovingPartFromAStillOne)
{
    HomeCardPictures pictures;
    const auto inputs = [] (float v) {
        CardPictureKey key;
        key.add (v);
        return key;
    };
    EXPECT_TRUE (pictures.keepsStill (0, inputs (1.0f)));  // nothing to compare with: still
    EXPECT_TRUE (pictures.keepsStill (0, inputs (1.0f)));
    EXPECT_FALSE (pictures.keepsStill (0, inputs (2.0f))); // moved
    EXPECT_FALSE (pictures.keepsStill (0, inputs (3.0f)));
    EXPECT_TRUE (pictures.keepsStill (0, inputs (3.0f)));  // settled
    EXPECT_TRUE (pictures.keepsStill (1, inputs (9.0f)));  // parts are apart
    EXPECT_TRUE (pictures.keepsStill (0, inputs (3.0f)));
}

// A part asked to be held some calls keeps still only once its inputs have
// stayed the same that long; the moves of its last eight calls are counted.
TEST (HomeCardPictures, APartSettlesAfterTheCallsItIsAskedToHold)
{
    const auto inputs = [] (float v) {
        CardPictureKey key;
        key.add (v);
        return key;
    };
    struct Case
    {
        const char* what;
        std::vector<float> values; // one call each, the last one checked
        int heldCalls;
        bool still;
        int recentMoves;
    };
    const Case cases[] {
        { "first call", { 1 }, 4, true, 0 },
        { "never moved", { 1, 1, 1 }, 4, true, 0 },
        { "just moved", { 1, 2 }, 4, false, 1 },
        { "held three of four", { 1, 2, 2, 2, 2 }, 4, false, 1 },
        { "held four", { 1, 2, 2, 2, 2, 2 }, 4, true, 1 },
        { "held one, asked one", { 1, 2, 2 }, 1, true, 1 },
        { "moving every other call", { 1, 2, 2, 3, 3, 4, 4, 5, 5 }, 2, false, 4 },
        { "moves older than eight calls", { 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3 }, 8, true, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        HomeCardPictures pictures;
        bool still = false;
        for (float v : c.values)
            still = pictures.keepsStill (7, inputs (v), c.heldCalls);
        EXPECT_EQ (still, c.still);
        EXPECT_EQ (pictures.recentMoves (7), c.recentMoves);
        EXPECT_EQ (pictures.recentMoves (8), 0); // another part, never asked about
    }
}

// The page drawn from its pictures against the page drawn directly, in the
// states that change which cards and layers show.
TEST (HomeCardPictures, HomeLooksTheSameCopiedAsDrawnDirectly)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    struct State
    {
        const char* what;
        std::function<void()> apply;
        float scale;
    };
    const State states[] {
        { "default", [] {}, 1.0f },
        { "another theme", [&] { d.setTheme (5); }, 1.0f },
        { "scenes open, FX tab", [&] { d.setScenesOpen (true); d.setFxTabShown (true); }, 1.0f },
        { "at 150 %", [&] { d.setScenesOpen (false); d.setFxTabShown (false); }, 1.5f },
        { "an LFO shown, filter split", [&] {
              d.selectModulationSource (3);
              home.p.setPlain ("filter1CutoffSpread", 60.0f);
              d.refreshTick (1000.0);
          }, 1.0f },
        { "another page size", [&] { d.setSize (1380, 880); }, 1.0f },
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE (state.what);
        state.apply();
        d.getCardPictures().setEnabled (true);
        // The pictures are made; a part the change moved joins its card's
        // picture once it has held for eight frames.
        for (int frame = 0; frame < 8; ++frame)
            paintHome (d, state.scale);
        const auto copied = paintHome (d, state.scale);
        d.getCardPictures().setEnabled (false);
        const auto direct = paintHome (d, state.scale);
        // A picture draws its curves at other absolute coordinates, so the
        // flattening of a few small anti-aliased edges (the title dots) rounds
        // a little differently; everything else is the same pixel for pixel.
        EXPECT_LE (largestDifference (copied, direct), 8);
        EXPECT_LE (pixelsDifferingBeyond (copied, direct, 2), 40);
    }
    d.getCardPictures().setEnabled (true);
}

// A tick's frame repaints a few small areas of the page (a preview, a graph,
// the plot): the cards' pictures are copied only where that frame's clip
// shows, and there they look as the page drawn directly.
TEST (HomeCardPictures, AFrameOfSmallRepaintsLooksAsDrawnDirectly)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    const auto& layout = d.getLayout();
    juce::RectangleList<int> frame;
    for (int n = 0; n < 4; ++n)
        frame.add (kvane::ui::oscillatorPreviewArea (layout.oscillator (n)).withTrimmedLeft (n * 7));
    frame.add (layout.filter (0).reduced (20, 40));
    frame.add (layout.vectorCoreCard().reduced (60, 90));
    frame.add (layout.modulationCard().withTrimmedLeft (layout.modulationCard().getWidth() / 2).withHeight (30));
    frame.add ({ 3, 3, 9, 5 });
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        const auto paintFrame = [&] {
            juce::Image image (juce::Image::ARGB, juce::roundToInt (d.getWidth() * scale), juce::roundToInt (d.getHeight() * scale), true,
                               juce::SoftwareImageType());
            juce::Graphics g (image);
            g.fillAll (juce::Colours::magenta); // what the frame must leave as it was
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (frame);
            d.paintEntireComponent (g, false);
            return image;
        };
        d.getCardPictures().setEnabled (true);
        for (int n = 0; n < 8; ++n)
            paintHome (d, scale); // the pictures are made
        const auto copied = paintFrame();
        d.getCardPictures().setEnabled (false);
        const auto direct = paintFrame();
        EXPECT_LE (largestDifference (copied, direct), 8);
        EXPECT_LE (pixelsDifferingBeyond (copied, direct, 2), 40);
        // Outside the frame's areas nothing was painted.
        EXPECT_EQ (copied.getPixelAt (juce::roundToInt (20.0f * scale), juce::roundToInt (d.getHeight() * scale) - 3), juce::Colours::magenta);
    }
    d.getCardPictures().setEnabled (true);
}

// What makes HOME paint a card's picture again, and what does not.
TEST (HomeCardPictures, HomeRepaintsOnlyThePicturesWhoseInputsChanged)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    auto& pictures = d.getCardPictures();
    const auto& layout = d.getLayout();
    d.refreshTick (900.0);
    paintHome (d);
    auto last = paintHome (d);

    struct Change
    {
        const char* what;
        std::function<void()> apply;
        bool repainted;                    // some picture painted again
        juce::Rectangle<int> changedCard;  // a card whose pixels change (empty: none)
        juce::Rectangle<int> unchangedCard; // a card that stays exactly as it was
    };
    const Change changes[] {
        { "nothing", [] {}, false, {}, layout.filter (0) },
        { "filter 1 cutoff", [&] { home.p.setPlain ("filterCutoffHz", 400.0f); d.refreshTick (1000.0); }, true, layout.filter (0),
          layout.filter (1) },
        // A curve that moved is drawn over its card's picture; one frame
        // still is not enough to take it in (live values keep still between
        // blocks), but once it has held for eight it joins the picture, which
        // is painted that once.
        { "the cutoff keeps still for a frame", [&] { d.refreshTick (1033.0); }, false, {}, layout.filter (0) },
        { "the cutoff settles", [&] {
              for (int frame = 0; frame < 6; ++frame)
                  paintHome (d);
          }, true, {}, layout.filter (1) },
        { "nothing after that", [&] { d.refreshTick (1066.0); }, false, {}, layout.filter (0) },
        { "oscillator B's engine", [&] { home.p.setPlain ("osc2Engine", 1.0f); d.refreshTick (1100.0); }, true, layout.oscillator (1),
          layout.oscillator (0) },
        { "the theme", [&] { d.setTheme (3); }, true, layout.oscillator (0), {} },
        { "back to the first theme", [&] { d.setTheme (0); }, true, layout.oscillator (0), {} },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.apply();
        const int before = pictures.getPaintCount();
        const auto now = paintHome (d);
        EXPECT_EQ (pictures.getPaintCount() > before, change.repainted);
        if (! change.changedCard.isEmpty())
            EXPECT_FALSE (sameInside (last, now, change.changedCard));
        if (! change.unchangedCard.isEmpty())
            EXPECT_TRUE (sameInside (last, now, change.unchangedCard));
        last = now;
    }

    // Another page size moves the cards: each is painted again, once.
    d.setSize (1500, 915);
    const int beforeResize = pictures.getPaintCount();
    paintHome (d);
    const int resized = pictures.getPaintCount();
    EXPECT_GT (resized, beforeResize);
    paintHome (d);
    EXPECT_EQ (pictures.getPaintCount(), resized);

    // Another pixel scale paints every card again, once.
    const int before = pictures.getPaintCount();
    paintHome (d, 1.5f);
    const int atNewScale = pictures.getPaintCount();
    EXPECT_GT (atNewScale, before);
    paintHome (d, 1.5f);
    EXPECT_EQ (pictures.getPaintCount(), atNewScale);
}
