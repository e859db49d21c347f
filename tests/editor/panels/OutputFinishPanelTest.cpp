// The OUTPUT page: the monitor's read-outs in each meter state, the tonal
// curve, the finish panel's switches and the life of the analysis and the
// mono monitor with the page's visibility.

#include "editor/panels/KorvaneOutputFinishPanel.h"
#include "editor/panels/OutputMonitorModel.h"
#include "editor/panels/PanelTestSupport.h"
#include "editor/RepaintSpy.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <type_traits>

namespace output = kvane::editor::output;

namespace
{
const juce::String minusInfinity = juce::String::fromUTF8 ("\xe2\x88\x92\xe2\x88\x9e");

kvane::ui::MeterBallistics meterAfter (std::initializer_list<std::array<float, 2>> readings)
{
    kvane::ui::MeterBallistics m;
    double t = 0.0;
    for (const auto& r : readings)
        m.update (r, t += 0.05);
    return m;
}
} // namespace

TEST (OutputMonitor, ReadoutsForEachMeterState)
{
    const struct
    {
        const char* name;
        kvane::ui::MeterBallistics meter;
        const char* left;
        const char* headroom;
        bool overload;
    } cases[] {
        { "silence", kvane::ui::MeterBallistics {}, "", "HEADROOM  -- / SILENCE", false },
        { "below the meter range", meterAfter ({ { 0.0001f, 0.0f } }), "< -60", "HEADROOM  -- / BELOW METER RANGE", false },
        { "exactly -60 dBFS", meterAfter ({ { 0.001f, 0.0f } }), "-60.0", "HEADROOM   60.0 dB", false },
        { "a peak of -6.2 dBFS", meterAfter ({ { 0.4898f, 0.1f } }), "-6.2", "HEADROOM   6.2 dB", false },
        // A level that rounds to zero reads 0.0 from either side, never -0.0.
        { "a peak of exactly 0 dBFS", meterAfter ({ { 1.0f, 0.1f } }), "0.0", "HEADROOM   0.0 dB", false },
        { "a peak of -0.04 dBFS", meterAfter ({ { 0.99540f, 0.1f } }), "0.0", "HEADROOM   0.0 dB", false },
        { "a peak of -0.052 dBFS", meterAfter ({ { 0.9940f, 0.1f } }), "-0.1", "HEADROOM   0.1 dB", false },
        { "an overload", meterAfter ({ { 1.5f, 0.0f }, { 0.0f, 0.0f } }), "3.5", "OVERLOAD / CLICK CLEAR PEAKS", true },
    };
    for (const auto& c : cases)
    {
        const auto expected = juce::String (c.left).isEmpty() ? minusInfinity : juce::String (c.left);
        EXPECT_EQ (output::peakText (c.meter, 0, minusInfinity), expected) << c.name;
        const auto line = output::headroomLine (c.meter);
        EXPECT_EQ (line.text, c.headroom) << c.name;
        EXPECT_EQ (line.overload, c.overload) << c.name;
    }
    EXPECT_EQ (output::rmsText (0.0f, minusInfinity), minusInfinity);
    EXPECT_EQ (output::rmsText (0.5f, minusInfinity), "-6.0");
    EXPECT_EQ (output::rmsText (1.0f, minusInfinity), "0.0");
    EXPECT_EQ (output::rmsText (0.9999f, minusInfinity), "0.0");
    // Below the meter's range an RMS reads as a peak does there, at its
    // edge and far below it alike.
    EXPECT_EQ (output::rmsText (0.001f, minusInfinity), "-60.0");
    EXPECT_EQ (output::rmsText (0.000999f, minusInfinity), "< -60");
    EXPECT_EQ (output::rmsText (1.0e-20f, minusInfinity), "< -60");
    EXPECT_FLOAT_EQ (output::barPosition (-60.0f), 0.0f);
    EXPECT_FLOAT_EQ (output::barPosition (12.0f), 1.0f);
    EXPECT_FLOAT_EQ (output::barPosition (0.0f), 60.0f / 66.0f);
    EXPECT_FALSE (output::hasSignal ({}));
    EXPECT_TRUE (output::hasSignal ({ 0.0f, 0.001f, 1.0f, 0.0f }));
}

TEST (OutputMonitor, EmbeddedTypefaceDrawsMinusAndInfinity)
{
    // The readouts write silence as U+2212 U+221E: the embedded face must
    // draw both; a face without them gets "-inf" instead of empty boxes.
    for (const int style : { juce::Font::plain, juce::Font::bold })
    {
        const auto font = kvane::ui::fontForLanguage (18.0f, style);
        EXPECT_TRUE (output::typefaceDrawsCharacter (font, 0x2212)) << style;
        EXPECT_TRUE (output::typefaceDrawsCharacter (font, 0x221E)) << style;
        EXPECT_FALSE (output::typefaceDrawsCharacter (font, 0xE123)) << "a private-use character is no glyph of it";
        EXPECT_EQ (output::minusInfinityFor (font), minusInfinity);
    }
}

TEST (OutputFinish, GainCompensationFrequencyLabelsAndCurve)
{
    EXPECT_EQ (output::gainCompensationText (false, 4.56f), "0.0 dB");
    EXPECT_EQ (output::gainCompensationText (true, -2.34f), "-2.3 dB");
    const std::pair<double, const char*> labels[] { { 20.0, "20 Hz" }, { 180.0, "180 Hz" }, { 6000.0, "6 kHz" }, { 20000.0, "20 kHz" } };
    for (const auto& [hz, text] : labels)
        EXPECT_EQ (output::frequencyLabel (hz), text);
    EXPECT_EQ (output::frequencyLabelX (20.0), 52);
    EXPECT_EQ (output::frequencyLabelX (20000.0), 876);
    EXPECT_EQ (output::frequencyLabelX (180.0), 22 + (int) (884.0 * std::log10 (9.0) / 3.0));

    const juce::Rectangle<float> r { 52.0f, 553.0f, 884.0f, 148.0f };
    const auto flat = output::finishCurve (0.0f, 0.0f, 0.0, r);
    ASSERT_EQ (flat.size(), 240u);
    for (const auto& p : flat)
        EXPECT_NEAR (p.y, r.getCentreY(), 1e-3f);
    // A sample rate of 0 is drawn as 48 kHz.
    const auto at0 = output::finishCurve (6.0f, -6.0f, 0.0, r);
    const auto at48 = output::finishCurve (6.0f, -6.0f, 48000.0, r);
    EXPECT_EQ (at0, at48);
    // BODY +6 lifts the low end about 6 dB; AIR -6 lowers the top.
    const float pxPerDb = r.getHeight() / 16.0f;
    EXPECT_NEAR ((r.getCentreY() - at48.front().y) / pxPerDb, 6.0f, 0.3f);
    EXPECT_LT ((r.getCentreY() - at48.back().y) / pxPerDb, -2.5f);
}

TEST (OutputFinish, ControlsBindToTheirParameters)
{
    KorvaneAudioProcessor processor;
    KorvaneOutputFinishPanel panel (processor);
    EXPECT_EQ (panel.getComponentID(), "output.page");
    EXPECT_EQ (panel.getSignalFlowVisual().getComponentID(), "output.signalFlow");
    EXPECT_EQ (panel.getSignalFlowVisual().getKind(), 2);
    const char* ids[] { "finishBody", "finishAir", "finishDensity", "finishWidth", "finishMonoBass", "finishMix", "finishTrim", "masterGain" };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_TRUE (panel.getDial (i).isBound()) << ids[i];
        EXPECT_EQ (panel.getDial (i).getSlider().getComponentID(), juce::String ("output.") + ids[i]);
    }
    kvane::test::setPanelParameter (processor, "finishMonoBass", 0.0f);
    EXPECT_EQ (panel.getDial (4).readoutText(), "Off");

    auto* enabled = processor.getParameterTree().getParameter ("finishEnabled");
    const bool before = enabled->getValue() > 0.5f;
    kvane::test::pressButton (panel.getFinishToggle());
    EXPECT_NE (enabled->getValue() > 0.5f, before);
    kvane::test::setPanelParameter (processor, "finishGainMatch", 0.0f);
    EXPECT_FALSE (panel.getGainMatchToggle().getToggleState());
}

TEST (OutputFinish, MonoMonitorAndAnalysisLiveOnlyWhileThePageShows)
{
    // The flags the audio thread reads are atomics, never plain bytes.
    static_assert (std::is_same_v<decltype (KorvaneAudioProcessor::monoCheckEnabled), std::atomic<bool>>);

    KorvaneAudioProcessor processor;
    juce::Component page;
    page.setVisible (true);
    KorvaneOutputFinishPanel panel (processor);
    page.addAndMakeVisible (panel);
    kvane::test::pressButton (panel.getMonoMonitorToggle());
    EXPECT_TRUE (processor.monoCheckEnabled.load());

    panel.meter.update ({ 1.2f, 0.5f }, 1.0);
    panel.analysisSequence = 4;
    kvane::test::pressButton (panel.getClearPeaksButton());
    EXPECT_FALSE (panel.meter.overload[0]);
    EXPECT_EQ (panel.meter.peakDb[0], -60.0f);

    // Another page: the mono monitor ends and stays off when OUTPUT returns.
    panel.setVisible (false);
    EXPECT_FALSE (processor.monoCheckEnabled.load());
    EXPECT_FALSE (panel.getMonoMonitorToggle().getToggleState());
    EXPECT_EQ (panel.analysisSequence, 0);
    panel.setVisible (true);
    EXPECT_FALSE (processor.monoCheckEnabled.load());

    // Hidden: the refresh leaves the meters alone.
    page.setVisible (false);
    panel.refreshMeters ({ 0.5f, 0.5f }, 2.0);
    EXPECT_EQ (panel.meter.lastUpdate, 1.0);
}

TEST (OutputFinish, ASteadyToneKeepsItsAnalysisShowing)
{
    // A 375 Hz sine at 48 kHz is four whole cycles a block: once the running
    // means settle, block after block publishes the very same values. Each
    // publication is still new, so the read-outs must hold the tone; only a
    // meter that stops publishing falls back to "no signal" after 0.3 s.
    KorvaneAudioProcessor processor;
    juce::Component page;
    page.setVisible (true);
    KorvaneOutputFinishPanel panel (processor);
    page.addAndMakeVisible (panel);
    auto& meter = processor.getOutputMeter();
    ASSERT_TRUE (meter.isEnabled());
    meter.reset (48000.0);

    constexpr int blockSize = 512;
    std::array<float, blockSize> tone {};
    for (int i = 0; i < blockSize; ++i)
        tone[(size_t) i] = 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 375.0 * i / 48000.0);

    int refreshes = 0, shown = 0;
    double now = 0.0;
    for (int block = 1; block <= 48000 * 12 / blockSize; ++block)
    {
        meter.process (tone.data(), tone.data(), blockSize);
        if (block % 3 != 0)
            continue; // the editor refreshes about every 32 ms
        now = block * blockSize / 48000.0;
        panel.refreshMeters ({ 0.5f, 0.5f }, now);
        if (now < 1.0)
            continue;
        ++refreshes;
        shown += output::hasSignal (panel.analysis) && panel.analysisSequence != 0 ? 1 : 0;
    }
    EXPECT_EQ (shown, refreshes);
    EXPECT_NEAR (panel.analysis.rmsLeft, 0.5f / std::sqrt (2.0f), 1.0e-3f);
    EXPECT_NEAR (panel.analysis.correlation, 1.0f, 1.0e-4f);

    // The host stops calling the processor: the values hold for 0.3 s, then go.
    panel.refreshMeters ({}, now + 0.25);
    EXPECT_TRUE (output::hasSignal (panel.analysis));
    panel.refreshMeters ({}, now + 0.35);
    EXPECT_FALSE (output::hasSignal (panel.analysis));
    EXPECT_EQ (panel.analysisSequence, 0);
    // The same publication read again is not new.
    panel.refreshMeters ({}, now + 0.4);
    EXPECT_FALSE (output::hasSignal (panel.analysis));
}

TEST (OutputFinish, AfterTheSoundStopsTheReadoutsComeToRest)
{
    // A tone, then silence the host keeps delivering: the running means decay
    // for more than a minute, and the RMS readouts must stop asking for
    // paint once they show no figure a user could tell from the next.
    KorvaneAudioProcessor processor;
    KorvaneOutputFinishPanel panel (processor);
    panel.setBounds (0, 0, 1600, 915);
    panel.setVisible (true);
    auto& meter = processor.getOutputMeter();
    meter.reset (48000.0);
    auto& repaints = kvane::test::recordRepaints (panel);

    constexpr int blockSize = 512;
    std::array<float, blockSize> tone {}, silence {};
    for (int i = 0; i < blockSize; ++i)
        tone[(size_t) i] = 0.7f * (float) std::sin (juce::MathConstants<double>::twoPi * 375.0 * i / 48000.0);
    double now = 0.0;
    const auto run = [&] (const std::array<float, blockSize>& samples, double seconds, float peak)
    {
        for (const double end = now + seconds; now < end; now += 3.0 * blockSize / 48000.0)
        {
            for (int b = 0; b < 3; ++b)
                meter.process (samples.data(), samples.data(), blockSize);
            panel.refreshMeters ({ peak, peak }, now);
        }
    };
    run (tone, 2.0, 0.7f);
    run (silence, 6.0, 0.0f);
    EXPECT_EQ (output::rmsText (panel.analysis.rmsLeft, "-inf"), "< -60");
    repaints.take();
    run (silence, 1.0, 0.0f);
    EXPECT_TRUE (repaints.take().isEmpty()) << "rms " << panel.analysis.rmsLeft;
    EXPECT_TRUE (output::hasSignal (panel.analysis)) << "the tail is still measured";
}

TEST (OutputFinish, WhatWasPublishedBeforeThePageShowedIsNoArrival)
{
    // The host stopped while a tone sounded: the page shown again, or a
    // fresh editor's page, must not read the last publication as a sound
    // playing; the host's next block is new again.
    KorvaneAudioProcessor processor;
    juce::Component page;
    page.setVisible (true);
    KorvaneOutputFinishPanel panel (processor);
    page.addAndMakeVisible (panel);
    auto& meter = processor.getOutputMeter();
    meter.reset (48000.0);
    std::array<float, 512> tone {};
    tone.fill (0.5f);
    for (int b = 0; b < 50; ++b)
        meter.process (tone.data(), tone.data(), (int) tone.size());
    panel.refreshMeters ({ 0.5f, 0.5f }, 1.0);
    ASSERT_TRUE (output::hasSignal (panel.analysis));

    KorvaneOutputFinishPanel fresh (processor);
    panel.setVisible (false);
    page.addAndMakeVisible (fresh);
    panel.setVisible (true);
    for (auto* shown : { &panel, &fresh })
    {
        ASSERT_TRUE (meter.isEnabled());
        shown->refreshMeters ({}, 2.0);
        EXPECT_FALSE (output::hasSignal (shown->analysis)) << (shown == &fresh ? "fresh" : "shown again");
        EXPECT_EQ (shown->analysisSequence, 0);
    }
    meter.process (tone.data(), tone.data(), (int) tone.size());
    for (auto* shown : { &panel, &fresh })
    {
        shown->refreshMeters ({ 0.5f, 0.5f }, 2.03);
        EXPECT_TRUE (output::hasSignal (shown->analysis)) << (shown == &fresh ? "fresh" : "shown again");
    }
}

TEST (OutputFinish, TheRefreshRepaintsOnlyTheReadoutsThatMoved)
{
    KorvaneAudioProcessor processor;
    KorvaneOutputFinishPanel panel (processor);
    panel.setBounds (0, 0, 1600, 915);
    panel.setVisible (true);
    auto& repaints = kvane::test::recordRepaints (panel);
    panel.refreshMeters ({ 0.0f, 0.0f }, 1.0);
    repaints.take();

    // Silence that stays silence: nothing moved, nothing is repainted.
    for (const double now : { 1.05, 1.1, 1.15 })
    {
        panel.refreshMeters ({ 0.0f, 0.0f }, now);
        EXPECT_TRUE (repaints.take().isEmpty()) << now;
    }

    // A peak on the left: its row and the headroom line, nothing of the right
    // row nor of the FINISH section, whose dials stay as they were.
    panel.refreshMeters ({ 0.5f, 0.0f }, 1.2);
    auto asked = repaints.take();
    EXPECT_FALSE (asked.isEmpty());
    EXPECT_TRUE (output::meterRowArea (0).getUnion ({ 1020, 403, 524, 30 }).contains (asked.getBounds())) << asked.getBounds().toString();
    EXPECT_FALSE (asked.intersectsRectangle ({ 1020, 280, 524, 100 })) << "the right row";

    // The level falls while the peak holds: the left row again, only it.
    panel.refreshMeters ({ 0.0f, 0.0f }, 1.25);
    asked = repaints.take();
    EXPECT_FALSE (asked.isEmpty());
    EXPECT_TRUE (output::meterRowArea (0).contains (asked.getBounds())) << asked.getBounds().toString();
}

namespace
{
// The panel as a window shows it: painted whole once, then, after each
// refresh, only the areas the refresh asked for are painted again over what
// the window held.
struct PanelOnScreen
{
    explicit PanelOnScreen (KorvaneAudioProcessor& processor) : panel (processor)
    {
        board.setLookAndFeel (&lookAndFeel);
        board.setBounds (0, 0, 1600, 915);
        board.setVisible (true);
        board.addAndMakeVisible (panel);
        panel.setBounds (board.getLocalBounds());
        repaints = &kvane::test::recordRepaints (panel);
        image = paintedWhole();
    }
    ~PanelOnScreen() { board.setLookAndFeel (nullptr); }

    juce::Image paintedWhole()
    {
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        panel.paintEntireComponent (g, true);
        return image;
    }
    void paintAsked()
    {
        const auto asked = repaints->take();
        for (const auto& area : asked)
            image.clear (area.getIntersection (image.getBounds()));
        juce::Graphics g (image);
        g.reduceClipRegion (asked);
        panel.paintEntireComponent (g, true);
    }
    void refresh (std::array<float, 2> levels, float correlation, double now)
    {
        panel.analysis = { 0.5f, 0.5f, correlation, 0.0f };
        panel.lastAnalysisTime = now;
        panel.refreshMeters (levels, now);
        paintAsked();
    }

    KorvaneLookAndFeel lookAndFeel;
    juce::Component board;
    KorvaneOutputFinishPanel panel;
    kvane::test::RepaintRecorder* repaints = nullptr;
    juce::Image image;
};

// The first place two pictures of the panel differ and its two colours, or nothing.
juce::String firstDifference (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return juce::String (x) + ", " + juce::String (y) + " " + a.getPixelAt (x, y).toString() + " " + b.getPixelAt (x, y).toString();
    return {};
}
} // namespace

TEST (OutputFinish, WhatTheRefreshRepaintsShowsEveryMarkWholeAtTheEndsOfItsRange)
{
    // A mark that moves is wiped where it was and drawn where it is, even at
    // the very ends of its track, where it reaches past the track itself.
    struct Move
    {
        const char* what;
        std::array<float, 2> levelsBefore, levelsAfter;
        float correlationBefore, correlationAfter;
    };
    const Move moves[] {
        { "correlation to +1", { 0.5f, 0.5f }, { 0.5f, 0.5f }, 0.0f, 1.0f },
        { "correlation from +1", { 0.5f, 0.5f }, { 0.5f, 0.5f }, 1.0f, 0.0f },
        { "correlation to -1", { 0.5f, 0.5f }, { 0.5f, 0.5f }, 0.0f, -1.0f },
        { "correlation from -1", { 0.5f, 0.5f }, { 0.5f, 0.5f }, -1.0f, 0.0f },
        { "correlation from -1 to +1", { 0.5f, 0.5f }, { 0.5f, 0.5f }, -1.0f, 1.0f },
        { "peaks over the top of the scale", { 0.01f, 0.01f }, { 2.0f, 2.0f }, 0.0f, 0.0f },
    };
    for (const auto& move : moves)
    {
        KorvaneAudioProcessor processor;
        PanelOnScreen screen (processor);
        screen.refresh (move.levelsBefore, move.correlationBefore, 1.0);
        screen.repaints->take();
        screen.image = screen.paintedWhole();

        screen.refresh (move.levelsAfter, move.correlationAfter, 1.05);
        EXPECT_EQ (firstDifference (screen.image, screen.paintedWhole()), juce::String()) << move.what;
    }
}
