// HOME's live SURFACE LAB: the output history taken one row per new snapshot
// and cleared 300 ms after the last one (or at once with visuals off), the
// live flag, the timer's pace by visual quality from creation on, and the cached source view
// redrawn only when one of its inputs changes.

#include "GallerySupport.h"
#include "TestHelpers.h"
#include "editor/home/live/SurfaceLiveTest.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
struct LiveFixture
{
    LiveFixture()
    {
        view = kvane::ui::createSurfaceLiveTest (processor);
        view->readSnapshot = [this] { return snapshot; };
        view->clock = [this] { return now; };
        processor.setUiVisualQuality (2);
    }
    // A published frame with voices: a sine of the given amplitude.
    void publish (float amplitude, int voices = 1)
    {
        ++snapshot.sequence;
        snapshot.activeVoiceCount = voices;
        snapshot.outputPeak = amplitude;
        for (int i = 0; i < 128; ++i)
            snapshot.scope[(size_t) i] = amplitude * std::sin (6.2831853f * (float) i / 128.0f);
    }
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        view->paintEntireComponent (g, false);
        return image;
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<kvane::ui::SurfaceLiveTest> view;
    kvane::SceneEvaluationState snapshot;
    double now = 10000.0;
};
} // namespace

TEST (SurfaceLiveView, OutputHistoryTakesNewFramesAndClearsWhenTheyStop)
{
    LiveFixture f;
    EXPECT_EQ (f.view->getComponentID(), "surface.liveTest.content");
    EXPECT_EQ (f.view->getBounds(), juce::Rectangle<int> (0, 0, 1040, 540));
    EXPECT_EQ (f.view->displayMode, 2);

    f.publish (0.5f);
    EXPECT_TRUE (f.view->tick());
    EXPECT_TRUE (f.view->isLive());
    EXPECT_FALSE (f.view->isHistoryCleared());
    EXPECT_FLOAT_EQ (f.view->getOutputHistory()[23][32], 0.5f);
    EXPECT_FLOAT_EQ (f.view->getOutputPeak(), 0.5f);
    EXPECT_NEAR (f.view->outputScale(), 0.9f / 0.5f, 1e-5f);

    // The same serial again is no new frame; a new one moves the rows down.
    f.now += 30.0;
    f.view->tick();
    EXPECT_FLOAT_EQ (f.view->getOutputHistory()[22][32], 0.0f);
    f.publish (0.25f);
    f.now += 30.0;
    f.view->tick();
    EXPECT_FLOAT_EQ (f.view->getOutputHistory()[22][32], 0.5f);
    EXPECT_FLOAT_EQ (f.view->getOutputHistory()[23][32], 0.25f);

    // 300 ms after the last new frame the view is static and the history empty.
    f.now += 300.0;
    f.view->tick();
    EXPECT_TRUE (f.view->isLive());
    EXPECT_FALSE (f.view->isHistoryCleared());
    f.now += 1.0;
    EXPECT_TRUE (f.view->tick());
    EXPECT_FALSE (f.view->isLive());
    EXPECT_TRUE (f.view->isHistoryCleared());
    EXPECT_EQ (f.view->getOutputPeak(), 0.0f);
    EXPECT_FLOAT_EQ (f.view->outputScale(), 8.0f); // silence draws at the largest scale
    EXPECT_FALSE (f.view->tick()); // nothing changed, no repaint
}

TEST (SurfaceLiveView, VisualsOffTakesNoFramesAndClearsAtOnce)
{
    LiveFixture f;
    f.publish (0.5f);
    f.view->tick();
    ASSERT_FALSE (f.view->isHistoryCleared());
    f.processor.setUiVisualQuality (0);
    f.publish (0.7f);
    EXPECT_TRUE (f.view->tick());
    EXPECT_TRUE (f.view->isHistoryCleared());
    EXPECT_FALSE (f.view->isLive());
    EXPECT_EQ (f.view->getOutputHistory()[23][32], 0.0f);

    // A snapshot that was never published (serial 0) is static too.
    LiveFixture g;
    g.snapshot.activeVoiceCount = 3;
    g.view->tick();
    EXPECT_FALSE (g.view->isLive());
}

TEST (SurfaceLiveView, TheTimerRunsFromCreationAtThePaceOfTheQuality)
{
    LiveFixture f;
    EXPECT_EQ (f.view->getTickIntervalMs(), 33) << "created ticking, before it is ever shown";
    juce::Component parent;
    parent.setVisible (true);
    parent.addChildComponent (*f.view);
    f.view->setVisible (true);
    const int intervals[] { 125, 67, 33, 17, 8 };
    for (int q = 0; q <= 4; ++q)
    {
        f.processor.setUiVisualQuality (q);
        f.view->tick();
        EXPECT_EQ (f.view->getTickIntervalMs(), intervals[q]) << q;
    }
    // Hidden, it keeps its pace (its ticks do nothing), so it needs no word
    // from whatever shows it again.
    f.view->setVisible (false);
    EXPECT_EQ (f.view->getTickIntervalMs(), 8);
}

TEST (SurfaceLiveView, TheSourceViewIsRenderedOnlyWhenItsInputsChange)
{
    LiveFixture f;
    f.view->displayMode = 0;
    f.view->tick();
    f.paint();
    const int first = f.view->getSourceRenderCount();
    EXPECT_EQ (first, 1);
    f.paint();
    EXPECT_FALSE (f.view->tick());
    f.paint();
    EXPECT_EQ (f.view->getSourceRenderCount(), 1); // the cached image

    kvane::test::setPlainValue (f.processor.getParameterTree(), "vectorX", 20.0f);
    EXPECT_TRUE (f.view->tick());
    f.paint();
    f.paint();
    EXPECT_EQ (f.view->getSourceRenderCount(), 2); // once for the move
}

TEST (SurfaceLiveView, PicturesLiveAndStatic)
{
    for (const int theme : kvane::test::galleryThemes)
    {
        LiveFixture f;
        KorvaneLookAndFeel lookAndFeel;
        lookAndFeel.setTheme (theme);
        f.view->setLookAndFeel (&lookAndFeel);
        for (int frame = 0; frame < 24; ++frame)
        {
            f.publish (0.2f + 0.03f * (float) frame);
            f.now += 30.0;
            f.view->tick();
        }
        kvane::test::writeGalleryPng (f.paint(), kvane::test::galleryName ("home-surface-live", theme));
        f.view->setLookAndFeel (nullptr);
    }
}
