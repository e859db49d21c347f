// HOME's cards draw from the effective values the editor's refresh publishes
// (an envelope's times, a wavetable position as heard), and HOME's own refresh
// repaints the page when a parameter moves. The two refreshes run on timers of
// their own: when HOME's runs first after a change (a preset load, a host's
// move), the page is painted from the values published before it, and the
// publication that follows must bring its own repaint, or the cards keep the
// previous sound's picture while the sound plays on at rest.

#include "editor/ScreenOracle.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/PresetToolbar.h"
#include "editor/home/KorvaneDashboard.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
struct Change
{
    const char* what;
    std::function<void (KorvaneAudioProcessor&, KorvaneAudioProcessorEditor&)> make;
};

void set (KorvaneAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}
} // namespace

TEST (HomePicturesFollowEffectiveValues, ACardPaintedBeforeThePublicationIsPaintedAgainAfterIt)
{
    const Change changes[] {
        { "ENV 1's attack (the modulation card's envelope)", [] (auto& p, auto&) { set (p, "attackMs", 900.0f); } },
        { "OSC A's wavetable position (its traces)", [] (auto& p, auto&) { set (p, "wavetablePosition", 80.0f); } },
        { "a preset load", [] (auto&, auto& e) { e.getPresetToolbar().next.onClick(); } },
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        KorvaneAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        kvane::test::PlayingProcessor sound (processor);
        kvane::test::KeptScreen screen (processor, 1.0f);
        if (! screen.isShowing())
            GTEST_SKIP() << "needs an X display (run the tests under xvfb-run)";
        auto& editor = screen.editor();
        editor.applyUiScale (1.0f);
        editor.showPage (KorvaneAudioProcessorEditor::homePage);
        // At rest, the engine publishing its (silent) snapshot block after block.
        kvane::test::settle (screen, sound, 1.5);

        change.make (processor, editor);
        sound.render (0.02);
        auto& home = *editor.getDashboard();
        const auto now = juce::Time::getMillisecondCounterHiRes();
        home.refreshTick (now); // HOME's refresh first: the page repaints from the values published so far
        screen.paintAskedAreas();
        editor.runRefreshTick(); // the editor's publishes the new effective values
        screen.paintAskedAreas();
        home.refreshTick (now + 33.0);
        screen.paintAskedAreas();

        // The header display's wave runs with its own clock: left out.
        const auto d = screen.differenceFromWholePaint ({ "chrome.oled" });
        EXPECT_EQ (d.pixels, 0) << "in " << d.box.toString() << " (" << screen.describe (d.box) << ")";
    }
}
