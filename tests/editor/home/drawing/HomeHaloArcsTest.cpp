// The VECTOR CORE corners' halo arcs turn for ever with HOME's animation
// clock, and a corner is repainted only once its arcs moved half a device
// pixel along their ring. What a repainted corner shows must be what a paint
// of the whole page would show at that moment: the arcs are drawn at the
// clock's step, not at the exact clock between two steps.

#include "editor/ScreenOracle.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

TEST (HomeHaloArcs, ACornerRepaintedInPartShowsWhatAWholePaintWould)
{
    for (const float scale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        KorvaneAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.setUiVectorAtmosphere (7); // halos on, as a new sound has them
        kvane::test::PlayingProcessor sound (processor);
        kvane::test::KeptScreen screen (processor, 1.0f);
        if (! screen.isShowing())
            GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
        auto& editor = screen.editor();
        editor.applyUiScale (scale);
        editor.showPage (KorvaneAudioProcessorEditor::homePage);
        kvane::test::settle (screen, sound, 1.0);

        // HOME's ticks in steps of a frame: the clock moves between two
        // repaints of a corner on most of them.
        auto& home = *editor.getDashboard();
        double now = juce::Time::getMillisecondCounterHiRes() + 1000.0;
        int worst = 0;
        juce::String where;
        for (int frame = 0; frame < 24; ++frame)
        {
            home.refreshTick (now += 33.0);
            screen.paintAskedAreas();
            // The header's wave and the oscillator cards' moving traces run
            // on clocks of their own, with tests of their own.
            const auto d = screen.differenceFromWholePaint (
                { "chrome.oled", "home.osc1.preview", "home.osc2.preview", "home.osc3.preview", "home.osc4.preview" });
            if (d.pixels > worst)
            {
                worst = d.pixels;
                where = d.box.toString() + " (" + screen.describe (d.box) + ") at frame " + juce::String (frame);
            }
        }
        EXPECT_EQ (worst, 0) << where;
    }
}
