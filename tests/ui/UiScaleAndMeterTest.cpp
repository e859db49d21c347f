#include "ui/MeterBallistics.h"
#include "ui/UiScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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

TEST (UiScale, TheStandalonesFirstScaleIsTheLargestThatFits)
{
    struct Case
    {
        int width, height;
        float scale;
    };
    const Case cases[] = {
        { 1920, 1080 - 60, 1.0f }, { 2560, 1440 - 60, 1.25f }, { 3840, 2160, 1.5f }, { 1366, 768 - 60, 0.75f },
        { 800, 600, 0.75f }, { 1440, 900, 0.9f }, { 1439, 900, 0.75f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::ui::uiScales[(size_t) kvane::ui::largestFittingUiScaleIndex (c.width, c.height)], c.scale)
            << c.width << " x " << c.height;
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
