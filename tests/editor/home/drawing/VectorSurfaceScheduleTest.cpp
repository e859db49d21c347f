// When the VECTOR CORE surface picture is drawn again: a new sound at once, a
// moving value (the level pulse of a playing voice) in parts over the ticks,
// never as a whole picture in one frame; and a picture drawn in parts is the
// picture drawn at once.

#include "editor/home/drawing/VectorSurfaceSchedule.h"
#include "editor/home/drawing/VectorSurfaceSteps.h"

#include "../HomeTestSupport.h"
#include "editor/panels/PanelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using namespace kvane::home;

TEST (VectorSurfaceSchedule, AMovingValueNeverDrawsAWholePictureAndANewSoundDoesAtOnce)
{
    struct Case
    {
        const char* what;
        SurfaceRenderState state;
        SurfaceRender expected;
    };
    // A shown picture, finished at 1000 ms; the tick at 1010 ms, quality 4 (8 ms between pictures).
    SurfaceRenderState shown { true, false, true, false, SurfaceChange::none, 4, 1010.0, 1000.0 };
    const auto with = [&] (auto change) {
        auto s = shown;
        change (s);
        return s;
    };
    const Case cases[] {
        { "nothing changed", shown, SurfaceRender::keep },
        { "level pulse or playing position", with ([] (auto& s) { s.change = SurfaceChange::level; }), SurfaceRender::begin },
        { "level, a picture under way", with ([] (auto& s) { s.change = SurfaceChange::level; s.drawing = true; }), SurfaceRender::resume },
        { "level within the quality's least time", with ([] (auto& s) { s.change = SurfaceChange::level; s.nowMs = 1005.0; }), SurfaceRender::keep },
        { "level at quality 2 after 20 ms", with ([] (auto& s) { s.change = SurfaceChange::level; s.visualQuality = 2; s.nowMs = 1020.0; }),
          SurfaceRender::keep },
        { "level at quality 2 after 33 ms", with ([] (auto& s) { s.change = SurfaceChange::level; s.visualQuality = 2; s.nowMs = 1033.0; }),
          SurfaceRender::begin },
        { "level with visuals off", with ([] (auto& s) { s.change = SurfaceChange::level; s.visualQuality = 0; s.nowMs = 1000.0; }),
          SurfaceRender::begin },
        { "back to what the picture shows, a picture under way", with ([] (auto& s) { s.drawing = true; }), SurfaceRender::keep },
        { "view, style, table, size or mist (content)", with ([] (auto& s) { s.change = SurfaceChange::content; }), SurfaceRender::now },
        { "content while a picture is under way", with ([] (auto& s) { s.change = SurfaceChange::content; s.drawing = true; }), SurfaceRender::now },
        { "content within the least time", with ([] (auto& s) { s.change = SurfaceChange::content; s.nowMs = 1001.0; }), SurfaceRender::now },
        { "theme or shape edited (dirty)", with ([] (auto& s) { s.dirty = true; }), SurfaceRender::now },
        { "no picture yet", with ([] (auto& s) { s.havePicture = false; }), SurfaceRender::now },
        { "view switched to the surface, a level changed meanwhile", with ([] (auto& s) { s.change = SurfaceChange::level; s.shownBefore = false; }),
          SurfaceRender::now },
        { "view switched to the surface, nothing changed", with ([] (auto& s) { s.shownBefore = false; }), SurfaceRender::keep },
    };
    for (const auto& c : cases)
        EXPECT_EQ (decideSurfaceRender (c.state), c.expected) << c.what;

    // No level-only state draws a whole picture, whatever the clocks say.
    for (int quality = 0; quality <= 4; ++quality)
        for (const bool drawing : { false, true })
            for (const double now : { 990.0, 1000.0, 1004.0, 1100.0 })
                EXPECT_NE (decideSurfaceRender ({ true, false, true, drawing, SurfaceChange::level, quality, now, 1000.0 }), SurfaceRender::now);
}

TEST (VectorSurfaceSchedule, ATickDrawsWhatIsLeftOfItAfterThePagesPaint)
{
    struct Case
    {
        int quality;
        double paintMs, budgetMs;
    };
    const Case cases[] {
        { 4, 4.0, 2.4 },   // 80 % of 8 ms less the paint
        { 4, 0.0, 4.0 },   // at most half the tick
        { 4, 7.5, 1.0 },   // always a little, so a picture gets finished
        { 2, 6.0, 16.5 },  // 33 ms ticks: half of one
        { 0, 50.0, 50.0 }, // visuals off: 125 ms ticks
    };
    for (const auto& c : cases)
        EXPECT_NEAR (surfaceStepBudgetMs (c.quality, c.paintMs), c.budgetMs, 1.0e-9) << c.quality << " / " << c.paintMs;

    EXPECT_EQ (followPaintCost (3.0, 6.0), 6.0) << "a slower paint counts at once";
    EXPECT_NEAR (followPaintCost (6.0, 3.0), 5.7, 1.0e-9) << "a quicker one only slowly";
}

TEST (VectorSurfaceSchedule, PicturesOfMovingValuesTakeASmallShareOfTheThread)
{
    // A sound whose modulation never rests: every tick would begin or resume a
    // picture. Whatever a tick draws is paid from the credit; over ten seconds
    // of 33 ms ticks the pictures take their share and no more, however long
    // one piece of a picture takes.
    for (const double pieceMs : { 0.5, 3.0, 12.0 })
    {
        double credit = 0.0, spent = 0.0;
        for (int tick = 0; tick < 300; ++tick)
        {
            credit = topUpSurfaceCredit (credit, 33.0, 2);
            if (credit <= 0.0)
                continue;
            do // as a tick draws: the first piece in any case, more while they fit
            {
                credit -= pieceMs;
                spent += pieceMs;
            } while (credit >= pieceMs);
        }
        // Within a piece and the credit a tick may keep.
        EXPECT_NEAR (spent / (300.0 * 33.0), movingSurfaceShare, (pieceMs + 2.0 * movingSurfaceShare * 33.0) / (300.0 * 33.0)) << pieceMs;
    }
    // A still moment saves up no more than two ticks' worth.
    EXPECT_NEAR (topUpSurfaceCredit (0.0, 10000.0, 2), 2.0 * movingSurfaceShare * 33.0, 1.0e-9);
    EXPECT_NEAR (topUpSurfaceCredit (-5.0, 100.0, 2), -5.0 + movingSurfaceShare * 100.0, 1.0e-9) << "a debt is paid back over time";
}

juce::Image drawn (SurfaceDrawSteps& steps, size_t stepsPerCall, int* calls)
{
    juce::Image surface (juce::Image::ARGB, 120, 80, true, juce::SoftwareImageType());
    juce::Image mist (juce::Image::ARGB, 30, 20, true, juce::SoftwareImageType());
    size_t next = 0;
    *calls = 0;
    for (bool done = false; ! done; ++*calls)
    {
        juce::Graphics g (surface), m (mist);
        m.addTransform (juce::AffineTransform::scale (0.25f));
        size_t drawnThisCall = 1;
        done = steps.draw (g, m, next, [&] (size_t) { return drawnThisCall++ < stepsPerCall; });
    }
    // The mist's pixels join the comparison beside the surface's.
    juce::Image both (juce::Image::ARGB, 150, 80, true, juce::SoftwareImageType());
    juce::Graphics g (both);
    g.drawImageAt (surface, 0, 0);
    g.drawImageAt (mist, 120, 0);
    return both;
}

TEST (VectorSurfaceSteps, APictureDrawnInPartsIsThePictureDrawnAtOnce)
{
    SurfaceDrawSteps steps;
    SurfacePen pen (steps, SurfaceCanvas::surface), mist (steps, SurfaceCanvas::mist);
    for (int row = 0; row < 12; ++row)
    {
        juce::Path line;
        line.startNewSubPath (4.0f, 6.0f + 6.0f * (float) row);
        line.quadraticTo (60.0f, 2.0f * (float) row, 116.0f, 70.0f - 5.0f * (float) row);
        // Overlapping translucent strokes: their order shows in the pixels.
        pen.setGradientFill (juce::ColourGradient (juce::Colours::cyan.withAlpha (0.4f), 0.0f, 0.0f, juce::Colours::orange.withAlpha (0.7f), 120.0f,
                                                   0.0f, false));
        pen.strokePath (line, juce::PathStrokeType (3.0f + (float) (row % 3)));
        mist.setColour (juce::Colours::white.withAlpha (0.3f));
        mist.strokePath (line, juce::PathStrokeType (12.0f));
    }
    juce::Path blob;
    blob.addEllipse (30.0f, 20.0f, 50.0f, 30.0f);
    pen.setColour (juce::Colours::red.withAlpha (0.5f));
    pen.fillPath (blob);
    pen.strokePath (juce::Path(), juce::PathStrokeType (1.0f)); // nothing to draw: no step
    ASSERT_EQ (steps.size(), 25u);

    int calls = 0;
    const auto atOnce = drawn (steps, steps.size(), &calls);
    EXPECT_EQ (calls, 1);
    for (const size_t perCall : { (size_t) 1, (size_t) 4, (size_t) 7 })
    {
        const auto inParts = drawn (steps, perCall, &calls);
        EXPECT_EQ (calls, (int) ((steps.size() + perCall - 1) / perCall)) << "each call draws at least one step and no more than it may";
        int differing = 0;
        for (int y = 0; y < atOnce.getHeight(); ++y)
            for (int x = 0; x < atOnce.getWidth(); ++x)
                differing += atOnce.getPixelAt (x, y) != inParts.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << perCall << " steps a call";
    }
    EXPECT_GT (steps.lastCostMs (0), 0.0) << "a drawn step's time is kept for the next picture";
    steps.clear();
    EXPECT_GT (steps.lastCostMs (0), 0.0);
    EXPECT_EQ (steps.lastCostMs (99), 0.0);
}

// The mist is scaled to the plot a band of rows per part: the bands, uneven
// and in any split, make the image scaled at once.
TEST (VectorSurfaceSteps, AnImageScaledInBandsOfRowsIsTheImageScaledAtOnce)
{
    juce::Image source (juce::Image::ARGB, 37, 23, true, juce::SoftwareImageType());
    {
        juce::Graphics g (source);
        g.setGradientFill (juce::ColourGradient (juce::Colours::cyan.withAlpha (0.2f), 0.0f, 0.0f, juce::Colours::orange.withAlpha (0.9f), 37.0f, 23.0f,
                                                 false));
        g.fillEllipse (3.0f, 2.0f, 30.0f, 19.0f);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawLine (0.0f, 22.0f, 36.0f, 1.0f, 2.5f);
    }
    const auto atOnce = source.rescaled (149, 95, juce::Graphics::mediumResamplingQuality);
    for (const int band : { 1, 10, 32, 95 })
    {
        juce::Image inBands (juce::Image::ARGB, 149, 95, true, juce::SoftwareImageType());
        for (int row = 0; row < inBands.getHeight(); row += band)
            drawRescaledRows (source, inBands, row, std::min (row + band, inBands.getHeight()), juce::Graphics::mediumResamplingQuality);
        int differing = 0;
        for (int y = 0; y < atOnce.getHeight(); ++y)
            for (int x = 0; x < atOnce.getWidth(); ++x)
                differing += atOnce.getPixelAt (x, y) != inBands.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << band << " rows a band";
    }
}

juce::Image paintHome (KorvaneDashboard& dashboard)
{
    juce::Image image (juce::Image::ARGB, dashboard.getWidth(), dashboard.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    dashboard.paintEntireComponent (g, false);
    return image;
}

// HOME playing a held chord at quality 4 with the Durov Uver terrain, whose
// level pulse moves every tick: each tick plays a block, refreshes and paints.
TEST (VectorSurfaceSchedule, WhilePlayingTheLevelPulseIsDrawnInPartsAndANewSoundAtOnce)
{
    kvane::test::ShownHome home;
    auto& processor = home.p.processor;
    processor.setUiVisualQuality (4);
    processor.prepareToPlay (48000.0, 512);
    processor.getEngine().setUiSnapshotEnabled (true);
    home.dashboard.switchDurovUver();
    kvane::test::playNotes (processor, { 48, 55, 60, 64 }, 4);
    double now = 1000.0;
    const auto tick = [&] {
        kvane::test::playNotes (processor, {}, 1);
        home.dashboard.refreshTick (now += 8.0);
        paintHome (home.dashboard);
    };
    tick();
    const auto& cache = home.dashboard.getSurfaceCache();
    ASSERT_TRUE (home.dashboard.getRefreshState().live);
    ASSERT_EQ (cache.renders, 1);
    const float firstPulse = cache.inputs.levelPulse;

    // A piece of the picture is drawn per tick within a budget of real time,
    // so a loaded machine finishes fewer pictures in 120 ticks: tick on until
    // a few are done (bounded), since what is checked is how they are drawn.
    for (int i = 0; i < 120 || (cache.partRenders <= 3 && i < 2000); ++i)
        tick();
    EXPECT_GT (cache.partRenders, 3) << "the pulse keeps moving the terrain";
    EXPECT_EQ (cache.renders - cache.partRenders, 1) << "no tick drew a whole picture for the level alone";
    EXPECT_NE (cache.inputs.levelPulse, firstPulse) << "the picture follows the pulse";

    // A new sound shows in the very next frame, even with a picture under way.
    const int whole = cache.renders - cache.partRenders;
    home.p.setPlain ("osc2WavetablePosition", 80.0f);
    home.dashboard.refreshTick (now += 8.0);
    paintHome (home.dashboard);
    EXPECT_EQ (cache.renders - cache.partRenders, whole + 1);
    EXPECT_FLOAT_EQ (cache.inputs.displayedPositions[1], 0.8f);

    home.dashboard.setTheme (2);
    paintHome (home.dashboard);
    EXPECT_EQ (cache.renders - cache.partRenders, whole + 2) << "a theme recolours it at once";
}
} // namespace
