// A released note's glow falls away under what shows; the oscillator cards
// then rest where a freshly opened HOME draws them. The dashboard repaints
// only what it asks for, painted into a picture kept from the start as a
// window's back buffer is, in the sound's own time.

#include "../HomeTestSupport.h"

#include "editor/RepaintSpy.h"
#include "editor/panels/PanelTestSupport.h"
#include "ui/OscillatorCardTraces.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct KeptHome
{
    KeptHome()
    {
        kvane::test::prepareToPlayWithSnapshot (h.p.processor);
        // The corner halos turn for ever: a window with them never rests.
        h.p.processor.setUiVectorAtmosphere (h.p.processor.getUiVectorAtmosphere() & ~2);
        recorder = &kvane::test::recordRepaints (h.dashboard);
        // The cards mark when their traces started to rest by the real clock:
        // the refresh's clock starts there and runs on in the sound's time.
        now = juce::Time::getMillisecondCounterHiRes();
        h.dashboard.refreshTick (now);
        screen = kvane::test::paintToImage (h.dashboard);
        recorder->clear();
    }

    // One tick of the refresh after three blocks of sound (32 ms), with the
    // areas it asked for painted into the kept picture. Whether it asked.
    bool tick (juce::MidiBuffer midi = {})
    {
        juce::AudioBuffer<float> block (2, 512);
        for (int b = 0; b < 3; ++b)
        {
            block.clear();
            h.p.processor.processBlock (block, midi);
            midi.clear();
        }
        h.dashboard.refreshTick (now += 32.0);
        auto asked = recorder->take();
        asked.clipTo (h.dashboard.getLocalBounds());
        if (asked.isEmpty())
            return false;
        lastAsked = asked;
        juce::Graphics g (screen);
        g.reduceClipRegion (asked);
        h.dashboard.paintEntireComponent (g, true);
        return true;
    }

    kvane::test::ShownHome h;
    kvane::test::RepaintRecorder* recorder = nullptr;
    juce::Image screen;
    juce::RectangleList<int> lastAsked;
    double now = 0.0;
};

juce::Image previewOf (const juce::Image& picture, const KorvaneDashboard& d, int n)
{
    return picture.getClippedImage (kvane::ui::oscillatorPreviewArea (d.getLayout().oscillator (n))).createCopy();
}
} // namespace

TEST (OscillatorCardRest, AReleasedNoteLeavesTheTracesWhereAFreshHomeDrawsThem)
{
    KeptHome kept;
    auto& d = kept.h.dashboard;
    juce::MidiBuffer on, off;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    off.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    kept.tick (on);
    for (int t = 0; t < 30; ++t)
        kept.tick();
    ASSERT_GT (d.getRefreshState().glow, 0.1f) << "the held note lights the cards";
    kept.tick (off);
    // The release rings out and the glow falls away: a few seconds of ticks,
    // the last half second of them asking for nothing.
    int quietTicks = 0;
    for (int t = 0; t < 150; ++t)
        quietTicks = kept.tick() ? 0 : quietTicks + 1;
    ASSERT_EQ (d.getRefreshState().snapshot.activeVoiceCount, 0);
    EXPECT_GE (quietTicks, 16) << "still asking for " << kept.lastAsked.getBounds().toString();
    EXPECT_EQ (d.getRefreshState().glow, 0.0f) << "the glow ends where a fresh editor starts it";

    // What the kept picture shows is what the dashboard painted whole draws,
    // and what a fresh one on the same sound draws.
    const auto whole = kvane::test::paintToImage (d);
    KorvaneDashboard freshHome { kept.h.p.processor, 0 };
    freshHome.setSize (d.getWidth(), d.getHeight());
    freshHome.setVisible (true);
    freshHome.refreshTick (kept.now + 32.0);
    const auto afresh = kvane::test::paintToImage (freshHome);
    for (int n = 0; n < 4; ++n)
    {
        SCOPED_TRACE ("OSC " + std::to_string (n + 1));
        EXPECT_TRUE (kvane::test::sameImages (previewOf (kept.screen, d, n), previewOf (whole, d, n)));
        EXPECT_TRUE (kvane::test::sameImages (previewOf (kept.screen, d, n), previewOf (afresh, d, n)));
    }
}
