// A layer that repeats along x, slid from one picture: shown at any phase it
// looks like the layer drawn at that phase, and it is painted again only when
// its key changes. On HOME, the oscillator cards' moving traces drawn this way
// look like the traces drawn directly.

#include "editor/home/drawing/SlidingPicture.h"

#include "../HomeTestSupport.h"

#include "editor/panels/PanelTestSupport.h"
#include "ui/OscillatorCardTraces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using kvane::home::CardPictureKey;
using kvane::home::SlidingPicture;

// Pixels of a and b inside area whose largest channel difference exceeds tolerance, and the largest difference.
std::pair<int, int> differences (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int count = 0, worst = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            worst = std::max (worst, d);
            if (d > tolerance)
                ++count;
        }
    return { count, worst };
}

// A sawtooth's soft layer (a wide glow and a faint line, as the traces'
// pictures hold), period 40 px, its cycles from firstX on.
void paintSaw (juce::Graphics& g, float firstX, int cycles)
{
    juce::Path saw;
    saw.startNewSubPath (firstX, 50.0f);
    for (int c = 0; c < cycles; ++c)
    {
        const float x = firstX + 40.0f * (float) c;
        saw.lineTo (x + 39.0f, 20.0f);
        saw.lineTo (x + 40.0f, 50.0f);
    }
    g.setColour (juce::Colours::orange.withAlpha (0.3f));
    g.strokePath (saw, juce::PathStrokeType (7.0f));
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.strokePath (saw, juce::PathStrokeType (0.8f));
}
} // namespace

TEST (SlidingPicture, ShowsTheLayerAtEachPhaseFromOnePicture)
{
    const juce::Rectangle<int> window (30, 5, 120, 60);
    const float startX = 30.0f, period = 40.0f;
    const auto background = juce::Colour (0xff101820);
    SlidingPicture picture;
    CardPictureKey key;
    key.add (1);
    // Phases that shift by whole pixels match (but for rounding); in between,
    // the picture sits within half a pixel of the layer, which moves the
    // pixels of a soft edge a little and no more.
    const struct
    {
        float scale;
        double phase;
        int worst;
    } cases[] { { 1.0f, 0.0, 2 }, { 1.0f, 0.25, 2 }, { 1.0f, 0.5, 2 }, { 1.0f, 1.75, 2 }, { 1.0f, -0.125, 2 },
                { 1.0f, 0.3137, 48 }, { 1.5f, 0.5, 2 }, { 1.5f, 0.61, 48 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("phase " + std::to_string (c.phase) + " at scale " + std::to_string (c.scale));
        const int size = juce::roundToInt (200.0f * c.scale);
        juce::Image slid (juce::Image::ARGB, size, size, true, juce::SoftwareImageType()), direct = slid.createCopy();
        for (auto* image : { &slid, &direct })
        {
            juce::Graphics g (*image);
            g.fillAll (background);
            g.addTransform (juce::AffineTransform::scale (c.scale));
            if (image == &slid)
                picture.draw (g, window, startX, period, c.phase, key, paintSaw);
            else
            {
                const double wrapped = c.phase - std::floor (c.phase);
                g.reduceClipRegion (window);
                paintSaw (g, startX - period * (float) (wrapped + 1.0), 6);
            }
        }
        EXPECT_LE (differences (slid, direct, slid.getBounds(), 255).second, c.worst);
    }
    // One picture per pixel scale: the phase alone never paints it again.
    EXPECT_EQ (picture.getPaintCount(), 2);
    juce::Image screen (juce::Image::ARGB, 200, 200, true, juce::SoftwareImageType());
    juce::Graphics g (screen);
    CardPictureKey other;
    other.add (2);
    picture.draw (g, window, startX, period, 0.1, other, paintSaw);
    EXPECT_EQ (picture.getPaintCount(), 3);
}

// The traces of a held chord: each tick moves their phase. Slid from their
// pictures they look like the traces drawn directly, and the pictures are not
// painted again while only the phase moves.
TEST (SlidingPicture, HomesMovingTracesLookAsDrawnDirectly)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    auto& processor = home.p.processor;
    kvane::test::prepareToPlayWithSnapshot (processor);
    kvane::test::playNotes (processor, { 48, 55, 60 }, 60); // past the attack: the glow holds still
    const auto paint = [&d] {
        juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        d.paintEntireComponent (g, false);
        return image;
    };
    double now = 1000.0;
    const auto tick = [&] {
        kvane::test::playNotes (processor, {}, 1);
        now += 33.0;
        d.refreshTick (now);
    };
    for (int settle = 0; settle < 40; ++settle)
    {
        tick();
        paint();
    }
    ASSERT_TRUE (d.getRefreshState().live);

    std::array<int, 4> paints {};
    for (int n = 0; n < 4; ++n)
        paints[(size_t) n] = d.getTracePicture (n).getPaintCount();
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE (frame);
        tick();
        const auto slid = paint(); // the phase moved: the traces slide over their cards' pictures
        d.getCardPictures().setEnabled (false);
        const auto direct = paint();
        d.getCardPictures().setEnabled (true);
        for (int n = 0; n < 4; ++n)
        {
            SCOPED_TRACE (n);
            const auto preview = kvane::ui::oscillatorPreviewArea (d.getLayout().oscillator (n));
            EXPECT_GT (d.getTracePicture (n).getPaintCount(), 0);
            // The slid glow lies within half a pixel of its place, its level on
            // a step of 1/64, and a steep edge between other sample points:
            // a few pixels of the soft layer differ a little. A picture slid
            // the wrong way, or by another amount, moves a fifth of them.
            const int pixels = preview.getWidth() * preview.getHeight();
            EXPECT_LE (differences (slid, direct, preview, 8).first, pixels / 25);
            EXPECT_LE (differences (slid, direct, preview, 2).first, pixels / 8);
        }
    }
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ (d.getTracePicture (n).getPaintCount(), paints[(size_t) n]) << n;
}

// A held chord whose table position creeps: the traces move by less than half
// a pixel and the cards keep their pictures, sliding them by the phase; a
// position moved by a visible step paints them again.
TEST (SlidingPicture, HomesTracesKeepTheirPictureWhileThePositionCreeps)
{
    kvane::test::ShownHome home;
    auto& d = home.dashboard;
    auto& processor = home.p.processor;
    auto* position = home.p.tree.getParameter ("wavetablePosition");
    ASSERT_NE (position, nullptr);
    position->setValueNotifyingHost (0.5f);
    kvane::test::prepareToPlayWithSnapshot (processor);
    kvane::test::playNotes (processor, { 48, 55, 60 }, 60);
    double now = 1000.0;
    const auto frames = [&] (int count) {
        for (int frame = 0; frame < count; ++frame)
        {
            kvane::test::playNotes (processor, {}, 1);
            now += 33.0;
            d.refreshTick (now);
            juce::Image image (juce::Image::ARGB, d.getWidth(), d.getHeight(), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            d.paintEntireComponent (g, false);
        }
    };
    frames (40);
    ASSERT_TRUE (d.getRefreshState().live);
    const int settled = d.getTracePicture (0).getPaintCount();
    ASSERT_GT (settled, 0);

    // A twentieth of a percent at a time, each held for a few frames.
    for (int nudge = 1; nudge <= 3; ++nudge)
    {
        position->setValueNotifyingHost (0.5f + 0.0005f * (float) nudge);
        frames (6);
    }
    EXPECT_EQ (d.getTracePicture (0).getPaintCount(), settled);

    position->setValueNotifyingHost (0.8f);
    frames (40);
    EXPECT_GT (d.getTracePicture (0).getPaintCount(), settled);
}
