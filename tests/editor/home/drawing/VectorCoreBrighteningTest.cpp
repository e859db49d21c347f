// The VECTOR CORE surface brightens with the playing voice only as far as the
// voice is heard: with the filters closed over every oscillator the pass is
// dimmer than with them open, by the oscillators' mean audibility; and the
// painted surface is brighter once the oscillators bypass the filters, at the
// same voice level, laid over a kept picture of the plot as a first paint
// lays it.

#include "../HomeTestSupport.h"
#include "PictureDifference.h"
#include "editor/home/drawing/VectorAtmosphere.h"
#include "editor/panels/PanelTestSupport.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace
{
// HOME shown over a processor that plays a held note; each call plays a few
// blocks and lets the page take the engine's new snapshot, as its timer does.
struct PlayingNote
{
    PlayingNote()
    {
        home.p.processor.setUiVisualQuality (2);
        home.p.processor.prepareToPlay (48000.0, 512);
        home.p.processor.getEngine().setUiSnapshotEnabled (true);
    }
    void play (float cutoffHz)
    {
        kvane::test::setPanelParameter (home.p.processor, "filterCutoffHz", cutoffHz);
        kvane::test::setPanelParameter (home.p.processor, "filter2CutoffHz", cutoffHz);
        kvane::test::playNotes (home.p.processor, { 60 }, 24);
        for (int tick = 0; tick < 6; ++tick)
        {
            kvane::test::playNotes (home.p.processor, {}, 2);
            home.dashboard.refreshTick (now += 33.0);
        }
    }
    float meanAudibility()
    {
        float sum = 0.0f;
        for (int n = 0; n < 4; ++n)
            sum += home.dashboard.getOscillatorAudibility (n);
        return sum / 4.0f;
    }

    kvane::test::ShownHome home;
    double now = 1000.0;
};

// The mean of red, green and blue over an area of a picture.
double meanLevel (const juce::Image& picture, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = picture.getPixelAt (x, y);
            sum += c.getRed() + c.getGreen() + c.getBlue();
        }
    return sum / (3.0 * area.getWidth() * area.getHeight());
}
} // namespace

TEST (VectorCoreBrightening, FollowsTheVoiceLevelWeighedByWhatIsHeard)
{
    PlayingNote playing;
    auto& d = playing.home.dashboard;
    EXPECT_EQ (d.getSurfaceBrightening(), 0.0f) << "silence";

    struct Case
    {
        const char* what;
        float cutoffHz;
    };
    const Case cases[] { { "filters open", 20000.0f }, { "filters closed", 20.0f } };
    float open = 0.0f;
    for (const auto& c : cases)
    {
        playing.play (c.cutoffHz);
        const float level = d.getRefreshState().glow;
        const float heard = playing.meanAudibility();
        ASSERT_TRUE (d.getRefreshState().live) << c.what;
        ASSERT_GT (level, 0.05f) << c.what;
        EXPECT_NEAR (d.getSurfaceBrightening(), std::min (0.75f, 0.75f * heard * level), 1e-6f) << c.what;
        if (c.cutoffHz > 1000.0f)
            open = d.getSurfaceBrightening() / level;
        else
        {
            EXPECT_LT (heard, 0.8f) << "closed filters hold the oscillators back";
            EXPECT_LT (d.getSurfaceBrightening() / level, open * 0.85f) << "a dimmer pass at the same voice level";
        }
    }
}

TEST (VectorCoreBrightening, ThePaintedSurfaceBrightensWithWhatIsHeard)
{
    // Filters closed over every oscillator; then, with the voice level as it
    // is, the oscillators routed past the filters: all of them heard.
    PlayingNote playing;
    auto& d = playing.home.dashboard;
    auto& processor = playing.home.p.processor;
    playing.play (20.0f);
    ASSERT_TRUE (d.getRefreshState().live);
    const float glow = d.getRefreshState().glow;
    ASSERT_GT (glow, 0.05f);
    const auto card = d.getLayout().vectorCoreCard();
    const auto routeAll = [&] (float route) {
        for (int n = 1; n <= 4; ++n)
            kvane::test::setPanelParameter (processor, "osc" + juce::String (n) + "FilterRoute", route);
    };

    const float filtered = d.getSurfaceBrightening();
    const auto throughFilters = kvane::test::paintToImage (d);
    routeAll (3.0f);
    ASSERT_EQ (d.getRefreshState().glow, glow) << "the same voice level";
    const float bypassed = d.getSurfaceBrightening();
    ASSERT_GT (bypassed, filtered + 0.05f);
    const auto pastFilters = kvane::test::paintToImage (d);
    EXPECT_GT (meanLevel (pastFilters, card), meanLevel (throughFilters, card) + 1.0) << filtered << " then " << bypassed;

    // Back through the filters: the same picture as before.
    routeAll (0.0f);
    const auto again = kvane::test::paintToImage (d);
    EXPECT_EQ (meanLevel (again, card), meanLevel (throughFilters, card));
}

namespace
{
// HOME on a held note, beside pages of the same sound refreshed with it at
// every tick and never painted before their one comparison: each shows what
// a page draws the first time it paints, with no kept picture.
struct PageAndFirstPaints
{
    explicit PageAndFirstPaints (size_t pages)
    {
        // The corner halos turn on a clock of their own.
        processor.setUiVectorAtmosphere (processor.getUiVectorAtmosphere() & ~2);
        for (size_t i = 0; i < pages; ++i)
        {
            firstPaints.push_back (std::make_unique<KorvaneDashboard> (processor, 0));
            firstPaints.back()->setSize (page.getWidth(), page.getHeight());
            firstPaints.back()->setVisible (true);
        }
        kvane::test::setPanelParameter (processor, "filterCutoffHz", 20.0f);
        kvane::test::setPanelParameter (processor, "filter2CutoffHz", 20.0f);
        kvane::test::playNotes (processor, { 60 }, 24);
        refresh (6);
    }
    // A few ticks of the refresh, two blocks of sound before each.
    void refresh (int ticks)
    {
        for (int tick = 0; tick < ticks; ++tick)
        {
            kvane::test::playNotes (processor, {}, 2);
            playing.now += 33.0;
            page.refreshTick (playing.now);
            for (auto& first : firstPaints)
                first->refreshTick (playing.now);
        }
    }
    int mistStep() const
    {
        return kvane::home::surfaceLayerKey (kvane::home::mistOpacity (false, page.getRefreshState().glow), 0.0f);
    }
    // The VECTOR CORE card as the page paints it now, and as first paint n does.
    std::pair<juce::Image, juce::Image> cardNowAndAtFirstPaint (size_t n)
    {
        const auto card = page.getLayout().vectorCoreCard();
        auto now = kvane::test::paintToImage (page).getClippedImage (card);
        EXPECT_EQ (firstPaints[n]->getSurfaceCache().renders, 0) << "page " << n << " was never painted";
        auto first = kvane::test::paintToImage (*firstPaints[n]).getClippedImage (card);
        EXPECT_EQ (firstPaints[n]->getSurfaceCache().composedFrame, 0u) << "a first paint draws the body directly";
        return { now, first };
    }

    PlayingNote playing;
    KorvaneDashboard& page = playing.home.dashboard;
    KorvaneAudioProcessor& processor = playing.home.p.processor;
    std::vector<std::unique_ptr<KorvaneDashboard>> firstPaints;
};

void routeEveryOscillator (KorvaneAudioProcessor& processor, float route)
{
    for (int n = 1; n <= 4; ++n)
        kvane::test::setPanelParameter (processor, "osc" + juce::String (n) + "FilterRoute", route);
}
} // namespace

TEST (VectorCoreBrightening, AKeptPlotShowsWhatAFirstPaintDrawsAsWhatIsHeardMoves)
{
    // While the mist rests on a step, the plot's body is copied from a kept
    // picture and the brightening pass, which moves with what is heard, is
    // laid over the copy. Frame after frame, with the filters closed, then
    // passed by, then closed again at one voice level, the plot shows what a
    // first paint of the same sound draws.
    struct Case
    {
        const char* what;
        float route; // every oscillator's filter route
    };
    const Case cases[] { { "through the filters", 0.0f }, { "past the filters", 3.0f }, { "through them again", 0.0f } };
    PageAndFirstPaints pages (std::size (cases));
    auto& d = pages.page;
    ASSERT_GT (d.getRefreshState().glow, 0.05f);
    kvane::test::paintToImage (d);
    kvane::test::paintToImage (d); // the level rests: its body is kept

    const auto& cache = d.getSurfaceCache();
    float lastBrightening = -1.0f;
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        routeEveryOscillator (pages.processor, c.route);
        ASSERT_GT (d.getSurfaceBrightening(), 0.001f) << c.what;
        ASSERT_NE (d.getSurfaceBrightening(), lastBrightening) << c.what;
        lastBrightening = d.getSurfaceBrightening();
        const auto copies = cache.composedFrame;
        const auto [kept, first] = pages.cardNowAndAtFirstPaint (i);
        ASSERT_EQ (cache.composedFrame, copies + 1) << c.what << ": the frame copied the kept body";
        EXPECT_EQ (kvane::test::largestDifference (kept, first), 0) << c.what;
    }
}

TEST (VectorCoreBrightening, AMistStepNotYetKeptIsDrawnAndKeptForItself)
{
    // The body is kept for each step of the mist the level rests on. Released,
    // the voice fades and its mist with it: on a step of its own, the plot
    // shows the mist of that step (drawn directly at first, then copied from
    // a picture of its own), not a picture kept for an earlier step.
    PageAndFirstPaints pages (2);
    auto& d = pages.page;
    const auto& cache = d.getSurfaceCache();
    kvane::test::paintToImage (d);
    kvane::test::paintToImage (d); // the body kept for the playing step
    const int playingStep = pages.mistStep();
    const int pictures = cache.renders;

    {
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer release;
        release.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        block.clear();
        pages.processor.processBlock (block, release);
    }
    for (int tick = 0; tick < 60 && std::abs (pages.mistStep() - playingStep) < 3; ++tick)
        pages.refresh (1);
    ASSERT_GE (std::abs (pages.mistStep() - playingStep), 3) << "the mist fades by a few steps";
    ASSERT_EQ (cache.renders, pictures) << "the same surface picture, the mist alone moved";

    for (size_t n = 0; n < 2; ++n)
    {
        const auto copies = cache.composedFrame;
        const auto [now, first] = pages.cardNowAndAtFirstPaint (n);
        EXPECT_EQ (cache.composedFrame, copies + (n == 0 ? 0u : 1u));
        EXPECT_EQ (kvane::test::largestDifference (now, first), 0) << (n == 0 ? "drawn directly" : "copied from its own picture");
        if (n == 0)
            kvane::test::paintToImage (d); // the step settles: kept
    }
}
