#include "ui/ChromeWidgets.h"
#include "ui/MeterBallistics.h"
#include "ui/UiScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

TEST (UiScale, NearestScaleTiesGoToTheSmallerAndNonFiniteToNinety)
{
    struct Case
    {
        float requested;
        float scale;
    };
    const Case cases[] = {
        { 0.825f, 0.75f }, { 0.95f, 0.9f }, { 7.0f, 1.5f }, { std::numeric_limits<float>::quiet_NaN(), 0.9f },
        { std::numeric_limits<float>::infinity(), 0.9f }, { -3.0f, 0.75f }, { 1.0f, 1.0f }, { 1.12f, 1.0f },
        { 1.13f, 1.25f }, { 1.375f, 1.25f }, { 0.0f, 0.75f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::ui::uiScales[(size_t) kvane::ui::nearestUiScaleIndex (c.requested)], c.scale) << c.requested;
}

// The stand-alone's window in a screen's work area, with JUCE's document
// window frame (a 26-pixel title bar over a 1-pixel border).
TEST (UiScale, TheStandalonesWindowFitsTheWorkArea)
{
    const juce::BorderSize<int> frame { 27, 1, 1, 1 };
    const std::optional<juce::Point<int>> centred;
    struct Case
    {
        const char* screen;
        juce::Rectangle<int> workArea;
        float chosen;
        std::optional<juce::Point<int>> topLeft;
        float scale;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        // 1366 x 768: 75 % is 778 pixels high with its title bar; below it in whole percents.
        { "1366x768", { 0, 0, 1366, 768 }, 0.9f, centred, 0.74f, { 90, 0, 1186, 768 } },
        { "1366x768 first open", { 0, 0, 1366, 768 }, 1.5f, centred, 0.74f, { 90, 0, 1186, 768 } },
        { "1366x768 panel above", { 0, 27, 1366, 741 }, 0.75f, centred, 0.71f, { 114, 28, 1138, 738 } },
        { "1366x768 panel below", { 0, 0, 1366, 728 }, 0.75f, centred, 0.70f, { 122, 0, 1122, 728 } },
        { "1366x768 right of another", { 1920, 0, 1366, 768 }, 0.9f, centred, 0.74f, { 2010, 0, 1186, 768 } },
        // A remembered position is kept, moved only as far as needed.
        { "1366x768 remembered", { 0, 0, 1366, 768 }, 0.75f, juce::Point<int> (1000, 500), 0.74f, { 180, 0, 1186, 768 } },
        { "1920x1080 remembered", { 0, 0, 1920, 1040 }, 0.75f, juce::Point<int> (300, 100), 0.75f, { 300, 100, 1202, 778 } },
        // Where a choice fits: the chosen one, or the largest below it that fits.
        { "1920x1080 panel", { 0, 0, 1920, 1040 }, 0.9f, centred, 0.9f, { 239, 56, 1442, 928 } },
        { "1920x1080 panel first open", { 0, 0, 1920, 1040 }, 1.5f, centred, 1.0f, { 159, 6, 1602, 1028 } },
        { "2560x1440", { 0, 0, 2560, 1440 }, 1.5f, centred, 1.25f, { 279, 81, 2002, 1278 } },
        { "3840x2160", { 0, 0, 3840, 2160 }, 1.5f, centred, 1.5f, { 719, 316, 2402, 1528 } },
        { "1440x900", { 0, 0, 1440, 900 }, 1.0f, centred, 0.75f, { 119, 61, 1202, 778 } },
        // Too small even for half size: half size, its title bar on screen.
        { "800x600", { 0, 0, 800, 600 }, 0.9f, centred, 0.5f, { 0, 36, 802, 528 } },
    };
    for (const auto& c : cases)
    {
        const auto fit = kvane::ui::fitWindowToWorkArea (c.workArea, frame, c.chosen, c.topLeft);
        EXPECT_FLOAT_EQ (fit.scale, c.scale) << c.screen;
        EXPECT_EQ (fit.bounds, c.bounds) << c.screen;
        if (fit.scale >= kvane::ui::minimumWindowFitScale && c.workArea.getWidth() >= 1000)
            EXPECT_TRUE (c.workArea.contains (fit.bounds)) << c.screen;
    }
}

TEST (MeterBallistics, RiseFallHoldOverloadAndQuietWindows)
{
    kvane::ui::MeterBallistics m;
    m.update ({ 0.5f, 0.0f }, 10.0);
    EXPECT_NEAR (m.levelDb[0], -6.02f, 0.01f);
    EXPECT_NEAR (m.peakDb[0], -6.02f, 0.01f);
    EXPECT_EQ (m.levelDb[1], -60.0f);

    struct Step
    {
        double now;
        float level, peak;
    };
    // Silence after the peak: the level falls 24 dB/s, the peak holds for a
    // second, then falls 12 dB/s, never below the level.
    const Step steps[] = {
        { 10.5, -18.02f, -6.02f },
        { 11.0, -30.02f, -6.02f },
        { 11.5, -42.02f, -12.02f },
        { 12.0, -54.02f, -18.02f },
        { 13.0, -60.0f, -30.02f },
        { 16.0, -60.0f, -60.0f },
    };
    for (const auto& s : steps)
    {
        m.update ({ 0.0f, 0.0f }, s.now);
        EXPECT_NEAR (m.levelDb[0], s.level, 0.01f) << s.now;
        EXPECT_NEAR (m.peakDb[0], s.peak, 0.01f) << s.now;
    }

    m.update ({ 1.2f, std::numeric_limits<float>::quiet_NaN() }, 20.0);
    EXPECT_TRUE (m.overload[0]);
    EXPECT_FALSE (m.overload[1]) << "a reading that is not finite is silence";
    m.update ({ 0.0f, 0.0f }, 21.0);
    EXPECT_TRUE (m.overload[0]) << "the overload latches";

    kvane::ui::MeterBallistics quiet;
    quiet.update ({ 0.001f, 0.0005f }, 5.0);
    EXPECT_EQ (quiet.floorUntil[0], 6.0);
    EXPECT_EQ (quiet.quietUntil[1], 6.0);
    EXPECT_EQ (quiet.quietUntil[0], -1.0);
    EXPECT_EQ (quiet.levelDb[0], -60.0f) << "0.001 is the floor itself";
}

// After a reading, silence moves the meter for as long as secondsToFloor
// says and no longer: each reading below, read at the refresh's 30 Hz, last
// moves the meter within a tick of the end it gives, and from then on the
// meter rests at its floor.
TEST (MeterBallistics, SecondsToFloorIsWhenSilenceStopsMovingTheMeter)
{
    struct Reading
    {
        const char* what;
        std::array<float, 2> peaks;
    };
    const Reading readings[] {
        { "full scale", { 1.0f, 0.5f } },
        { "over, +6 dB", { 2.0f, 0.0f } },
        { "-20 dB on the right", { 0.0f, 0.1f } },
        { "quiet, below the range", { 0.0005f, 0.0f } },
        { "at the floor", { 0.001f, 0.001f } },
    };
    constexpr double tick = 1.0 / 30.0;
    for (const auto& r : readings)
    {
        kvane::ui::MeterBallistics m;
        const double start = 100.0;
        m.update (r.peaks, start);
        const double end = start + m.secondsToFloor (start);
        double lastMove = start;
        for (double now = start + tick; now < start + 20.0; now += tick)
        {
            const auto before = m;
            m.update ({ 0.0f, 0.0f }, now);
            if (before.levelDb != m.levelDb || before.peakDb != m.peakDb
                || kvane::ui::meterReadoutState (before, 0) != kvane::ui::meterReadoutState (m, 0)
                || kvane::ui::meterReadoutState (before, 1) != kvane::ui::meterReadoutState (m, 1))
                lastMove = now;
        }
        EXPECT_LE (lastMove, end + tick) << r.what;
        EXPECT_GT (lastMove, end - tick) << r.what;
        EXPECT_EQ (m.secondsToFloor (start + 20.0), 0.0) << r.what;
    }
}
