// The VECTOR CORE corners' still layers, copied from see-through pictures:
// a layer is painted into its picture once its inputs hold still and again
// only when they change; copied over anything, it looks like the layer drawn
// directly; and on HOME, for the same ticked state, the corners drawn from
// their pictures look like the corners drawn directly, while the halo arcs
// still turn over them every frame.

#include "editor/home/drawing/VectorCornerPicture.h"

#include "../HomeTestSupport.h"
#include "PictureDifference.h"

#include "editor/home/drawing/VectorAtmosphere.h"
#include "editor/panels/PanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kvane::home::CardPictureKey;
using kvane::home::VectorCornerPicture;
using kvane::test::largestDifference;
using kvane::test::pixelsDifferingBeyond;

CardPictureKey keyOf (float value)
{
    CardPictureKey key;
    key.add (value);
    return key;
}

// A ring with a soft glow and a letter about a point off the pixel grid: the
// kind of layer a corner keeps.
void paintRing (juce::Graphics& g, juce::Point<float> c, juce::Colour colour)
{
    juce::ColourGradient glow (colour.withAlpha (0.3f), c, colour.withAlpha (0.0f), c.translated (20.0f, 0.0f), true);
    g.setGradientFill (glow);
    g.fillEllipse (c.x - 20.0f, c.y - 20.0f, 40.0f, 40.0f);
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillEllipse (c.x - 12.0f, c.y - 12.0f, 24.0f, 24.0f);
    g.setColour (colour);
    g.drawEllipse (c.x - 12.0f, c.y - 12.0f, 24.0f, 24.0f, 1.7f);
    g.setFont (juce::Font (15.0f));
    g.drawText ("A", juce::Rectangle<float> (24.0f, 24.0f).withCentre (c), juce::Justification::centred, false);
}

// A background with stripes and a gradient, so whatever shows through the
// picture's see-through parts differs from pixel to pixel.
void paintBackground (juce::Graphics& g, int width, int height)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), 0.0f, 0.0f, juce::Colour (0xff90a0b0), (float) width, (float) height, false));
    g.fillAll();
    g.setColour (juce::Colour (0x80ff8040));
    for (int x = 0; x < width; x += 7)
        g.fillRect (x, 0, 2, height);
}

juce::Rectangle<int> cornerArea (KorvaneDashboard& d)
{
    // The plot's top-left corner (A) and its surroundings, gain box included.
    const auto card = d.getLayout().vectorCoreCard();
    return { card.getX() + 10, card.getY() + 50, 120, 120 };
}

// HOME playing a held note at visual quality 2 with every atmosphere on: the
// glow follows the voice level and the halos turn with the page's clock.
struct PlayingHome
{
    PlayingHome()
    {
        kvane::test::prepareToPlayWithSnapshot (home.p.processor);
        home.p.processor.setUiVectorAtmosphere (7);
    }
    void tick (int blocks, double ms = 33.0)
    {
        kvane::test::playNotes (home.p.processor, {}, blocks);
        home.dashboard.refreshTick (now += ms);
    }
    juce::Image paint() { return kvane::test::paintToImage (home.dashboard); }
    int cornerPaints() const
    {
        int paints = 0;
        for (int k = 0; k < 4; ++k)
            for (int layer = 0; layer < 2; ++layer)
                paints += home.dashboard.getCornerPicture (k, layer).getPaintCount();
        return paints;
    }

    kvane::test::ShownHome home;
    double now = 1000.0;
};
} // namespace

TEST (VectorCornerPicture, PaintsItsPictureOnceTheLayerHoldsStill)
{
    VectorCornerPicture picture;
    int layers = 0;
    const auto layer = [&] (juce::Graphics& g) {
        ++layers;
        paintRing (g, { 40.3f, 30.6f }, juce::Colours::orange);
    };
    struct Step
    {
        const char* what;
        float key, scale;
        bool usePicture;
        int painted; // layers painted, into the screen or the picture
        int pictures; // pictures made so far
    };
    const Step steps[] {
        { "the first frame makes the picture", 1.0f, 1.0f, true, 1, 1 },
        { "still: copied", 1.0f, 1.0f, true, 0, 1 },
        { "moved: drawn directly", 2.0f, 1.0f, true, 1, 1 },
        { "moved again: drawn directly", 3.0f, 1.0f, true, 1, 1 },
        { "settled: made again", 3.0f, 1.0f, true, 1, 2 },
        { "another pixel scale", 3.0f, 1.5f, true, 1, 3 },
        { "still at that scale", 3.0f, 1.5f, true, 0, 3 },
        { "pictures off", 3.0f, 1.5f, false, 1, 3 },
        { "pictures on again: the kept picture", 3.0f, 1.5f, true, 0, 3 },
    };
    juce::Image screen (juce::Image::ARGB, 120, 90, true, juce::SoftwareImageType());
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        const int before = layers;
        juce::Graphics g (screen);
        g.addTransform (juce::AffineTransform::scale (step.scale));
        picture.draw (g, juce::Rectangle<float> (44.0f, 44.0f).withCentre ({ 40.3f, 30.6f }), keyOf (step.key), step.usePicture, layer);
        EXPECT_EQ (layers - before, step.painted);
        EXPECT_EQ (picture.getPaintCount(), step.pictures);
    }
}

TEST (VectorCornerPicture, ACopiedLayerLooksLikeTheLayerDrawnDirectly)
{
    for (const float scale : { 1.0f, 1.5f, 2.0f })
        for (const auto centre : { juce::Point<float> (40.0f, 30.0f), juce::Point<float> (40.3f, 30.6f) })
        {
            SCOPED_TRACE (juce::String (scale) + " at " + centre.toString());
            const int width = juce::roundToInt (100 * scale), height = juce::roundToInt (70 * scale);
            juce::Image copied (juce::Image::RGB, width, height, false, juce::SoftwareImageType()), direct = copied.createCopy();
            VectorCornerPicture picture;
            for (int frame = 0; frame < 2; ++frame) // the second frame copies the picture the first made
                for (auto* image : { &copied, &direct })
                {
                    juce::Graphics g (*image);
                    paintBackground (g, width, height);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    const auto layer = [&] (juce::Graphics& lg) { paintRing (lg, centre, juce::Colour (0xff40c0ff)); };
                    if (image == &copied)
                        picture.draw (g, juce::Rectangle<float> (44.0f, 44.0f).withCentre (centre), keyOf (0.0f), true, layer);
                    else
                        layer (g);
                }
            ASSERT_EQ (picture.getPaintCount(), 1);
            // Blending the layer in one go rounds a level apart from blending its shapes one by one.
            EXPECT_LE (largestDifference (copied, direct), 2);
        }
}

// Pictures on against pictures off, each time for the same ticked state: the
// halos turning, the voice level rising, the corners' colours, gains and style.
TEST (VectorCornerPicture, HomeCornersLookTheSameCopiedAsDrawnDirectly)
{
    PlayingHome playing;
    auto& d = playing.home.dashboard;
    auto& p = playing.home.p;
    struct State
    {
        const char* what;
        std::function<void()> apply;
    };
    const State states[] {
        { "at rest", [] {} },
        { "a note starts", [&] { kvane::test::playNotes (p.processor, { 60 }, 2); } },
        { "the note sounds on", [&] { playing.tick (4); } },
        { "another position: other gains", [&] { kvane::test::setPanelParameter (p.processor, "vectorX", 20.0f); } },
        { "the TONE bank: gains as weights", [&] { d.chooseSceneBank (1); } },
        { "another theme", [&] { d.setTheme (3); } },
        { "Durov Uver", [&] { d.switchDurovUver(); } },
        { "the ORBIT view", [&] { d.selectView (1); } },
    };
    for (const auto& state : states)
    {
        SCOPED_TRACE (state.what);
        state.apply();
        playing.tick (2);
        d.getCardPictures().setEnabled (true);
        playing.paint();
        playing.paint(); // the still layers' pictures are made
        const int made = playing.cornerPaints();
        const auto copied = playing.paint();
        EXPECT_EQ (playing.cornerPaints(), made) << "a frame with nothing changed copies every still layer";
        d.getCardPictures().setEnabled (false);
        const auto direct = playing.paint();
        const auto card = d.getLayout().vectorCoreCard();
        // Blending a layer in one go rounds a few levels apart from blending its shapes one by one.
        EXPECT_LE (largestDifference (copied.getClippedImage (card), direct.getClippedImage (card)), 8);
        EXPECT_LE (pixelsDifferingBeyond (copied.getClippedImage (card), direct.getClippedImage (card), 2), 40);
    }
    d.getCardPictures().setEnabled (true);
}

TEST (VectorCornerPicture, HalosTurnOverTheKeptPictures)
{
    PlayingHome playing;
    auto& d = playing.home.dashboard;
    playing.tick (1);
    playing.paint();
    playing.paint();
    const int made = playing.cornerPaints();
    ASSERT_GT (made, 0);
    auto last = playing.paint();
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE (frame);
        for (int step = 0; step < 4; ++step)
            playing.tick (1, 200.0); // the arcs turn a few pixels
        const auto now = playing.paint();
        EXPECT_EQ (playing.cornerPaints(), made) << "the arcs turn; the layers under and over them keep still";
        EXPECT_GT (pixelsDifferingBeyond (last.getClippedImage (cornerArea (d)), now.getClippedImage (cornerArea (d)), 8), 20)
            << "corner A's arcs moved";
        last = now;
    }
}

// A point's chosen colour is read once per change of the state tree or of
// the bank shown: choosing one, undoing it and showing another bank each
// recolour corner A at once, as a page made afresh over the same state draws it.
TEST (VectorCornerPicture, CornersFollowTheChosenPointColours)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    home.p.processor.setUiVectorAtmosphere (0); // nothing turning: two pages draw alike
    const auto area = cornerArea (d);
    const auto paintCorner = [&] (KorvaneDashboard& page) {
        kvane::test::paintToImage (page);
        return kvane::test::paintToImage (page).getClippedImage (area);
    };
    struct Step
    {
        const char* what;
        std::function<void()> apply;
        bool recoloured;
    };
    const Step steps[] {
        { "a colour chosen for A", [&] {
              d.getModel().selectedCorner = 0;
              d.getModel().setSceneMetadata ("colour", 4);
          }, true },
        { "nothing else", [] {}, false },
        { "undone", [&] { home.p.history.undo(); }, true },
        { "redone", [&] { home.p.history.redo(); }, true },
        { "another bank, where A has none", [&] { d.chooseSceneBank (2); }, true },
        { "back to the bank with it", [&] { d.chooseSceneBank (0); }, true },
    };
    auto last = paintCorner (d);
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        step.apply();
        const auto now = paintCorner (d);
        EXPECT_EQ (pixelsDifferingBeyond (last, now, 8) > 20, step.recoloured);
        KorvaneDashboard fresh (home.p.processor, 0);
        fresh.setSize (d.getWidth(), d.getHeight());
        fresh.setVisible (true);
        EXPECT_LE (pixelsDifferingBeyond (paintCorner (fresh), now, 2), 20) << "as a new page draws it";
        last = now;
    }
}
