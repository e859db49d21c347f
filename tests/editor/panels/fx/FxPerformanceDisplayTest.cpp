// The FX performance display's curves, nodes, figures and read-out as plain
// functions: the EQ response, the band drag (no write while the pad has no
// display height), the echo, delay and buffer figures and the read-out line.

#include "editor/panels/fx/FxPerformanceDisplay.h"
#include "effects/ExtendedFxDescriptors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace fxd = kvane::editor::fx;

namespace
{
int subPathCount (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next();)
        n += it.elementType == juce::Path::Iterator::startNewSubPath ? 1 : 0;
    return n;
}

int pointCount (const juce::Path& path)
{
    int n = 0;
    for (juce::Path::Iterator it (path); it.next();)
        ++n;
    return n;
}

fxd::EqBands flatBands()
{
    fxd::EqBands b;
    for (auto& band : b)
        band = { 1000.0f, 0.0f, 1.0f, true };
    return b;
}
} // namespace

TEST (FxPerformanceDisplay, EqLevelFollowsActiveBandsAndLimits)
{
    auto bands = flatBands();
    bands[1] = { 1000.0f, 12.0f, 1.0f, true };
    EXPECT_NEAR (fxd::eqLevelDb (bands, 1000.0f, 48000.0), 12.0f, 0.01f);
    EXPECT_NEAR (fxd::eqLevelDb (bands, 20.0f, 48000.0), 0.0f, 0.2f);

    // An inactive band (switch off or bypassed by the mode) adds nothing.
    bands[1].active = false;
    EXPECT_NEAR (fxd::eqLevelDb (bands, 1000.0f, 48000.0), 0.0f, 1.0e-4f);

    // Two bands add in dB.
    bands[1] = { 1000.0f, 6.0f, 1.0f, true };
    bands[2] = { 1000.0f, 6.0f, 1.0f, true };
    EXPECT_NEAR (fxd::eqLevelDb (bands, 1000.0f, 48000.0), 12.0f, 0.01f);

    // A centre above 0.45 fs is drawn at 0.45 fs; no sample rate means 48 kHz.
    auto high = flatBands();
    high[0] = { 30000.0f, 9.0f, 2.0f, true };
    auto clamped = high;
    clamped[0].frequency = 0.45f * 48000.0f;
    for (const float f : { 5000.0f, 15000.0f, 21600.0f })
    {
        EXPECT_FLOAT_EQ (fxd::eqLevelDb (high, f, 48000.0), fxd::eqLevelDb (clamped, f, 48000.0));
        EXPECT_FLOAT_EQ (fxd::eqLevelDb (high, f, 0.0), fxd::eqLevelDb (high, f, 48000.0));
    }
}

TEST (FxPerformanceDisplay, EqCurveHasOnePointPerColumnAtTheLevel)
{
    // Every column lies at the level eqLevelDb gives there, whichever bands
    // count: a cut, a boost switched off, a centre above 0.45 fs, no sample rate.
    auto cut = flatBands();
    cut[3] = { 200.0f, -24.0f, 0.7f, true };
    auto off = cut;
    off[1] = { 2000.0f, 18.0f, 2.0f, false };
    auto high = off;
    high[0] = { 30000.0f, 9.0f, 2.0f, true };
    const struct
    {
        fxd::EqBands bands;
        double fs;
    } cases[] { { flatBands(), 44100.0 }, { cut, 44100.0 }, { off, 44100.0 }, { high, 48000.0 }, { high, 0.0 } };
    const juce::Rectangle<float> display { 0.0f, 35.0f, 300.0f, 120.0f };
    for (size_t c = 0; c < std::size (cases); ++c)
    {
        const auto curve = fxd::eqCurve (cases[c].bands, display, cases[c].fs);
        EXPECT_EQ (pointCount (curve), 300) << c;
        EXPECT_EQ (subPathCount (curve), 1) << c;
        int column = 0;
        for (juce::Path::Iterator it (curve); it.next(); ++column)
        {
            const auto f = (float) (20.0 * std::pow (1000.0, column / 299.0));
            ASSERT_NEAR (it.x1, (float) column, 1.0e-4f) << c;
            ASSERT_NEAR (it.y1, 95.0f - fxd::eqLevelDb (cases[c].bands, f, cases[c].fs) * 120.0f / 48.0f, 1.0e-3f)
                << c << " column " << column;
        }
    }
    // Flat bands lie on the middle line; a boost switched off changes nothing.
    const auto flat = fxd::eqCurve (flatBands(), display, 44100.0);
    for (juce::Path::Iterator it (flat); it.next();)
        ASSERT_NEAR (it.y1, 95.0f, 1.0e-3f);
    EXPECT_TRUE (fxd::eqCurve (off, display, 44100.0) == fxd::eqCurve (cut, display, 44100.0));
}

TEST (FxPerformanceDisplay, EqNodesAndBandPicking)
{
    // 20 Hz at the left edge, 20 kHz at the right, 0 dB mid-display, +-24 dB at its edges.
    struct Case { float f, g, x, y; } cases[] { { 20.0f, 0.0f, 0.0f, 95.0f }, { 10.0f, 24.0f, 0.0f, 35.0f },
                                                { 20000.0f, -24.0f, 600.0f, 155.0f }, { 632.456f, 12.0f, 300.0f, 65.0f } };
    for (const auto& c : cases)
    {
        const auto p = fxd::eqNodePosition (c.f, c.g, 600.0f, 155.0f);
        EXPECT_NEAR (p.x, c.x, 0.01f) << c.f;
        EXPECT_NEAR (p.y, c.y, 0.01f) << c.g;
    }
    const std::array<juce::Point<float>, 4> nodes { juce::Point<float> { 100, 80 }, { 100, 80 }, { 300, 80 }, { 500, 80 } };
    EXPECT_EQ (fxd::eqBandAt (nodes, { 110, 85 }), 0); // a tie goes to the lower band
    EXPECT_EQ (fxd::eqBandAt (nodes, { 290, 80 }), 2);
    EXPECT_EQ (fxd::eqBandAt (nodes, { 400, 80 }), -1); // 100 px from every node
    EXPECT_EQ (fxd::eqBandAt (nodes, { 335, 80 }), -1); // exactly 35 px is not nearer than 35
}

TEST (FxPerformanceDisplay, EqDragWritesNothingWithoutDisplayHeight)
{
    struct Case { float x, y, w, h; bool writes; float frequency, gain; } cases[] {
        { 0.0f, 95.0f, 600.0f, 155.0f, true, 20.0f, 0.0f },
        { 600.0f, 0.0f, 600.0f, 155.0f, true, 20000.0f, 24.0f },   // the very top: +24 dB
        { 900.0f, 500.0f, 600.0f, 155.0f, true, 20000.0f, -24.0f }, // beyond the edges: clamped
        { -5.0f, 35.0f, 0.0f, 155.0f, true, 20.0f, 24.0f },         // width taken as at least 1
        { 100.0f, 20.0f, 600.0f, 35.0f, false, 0.0f, 0.0f },        // 0 / 0 would be NaN
        { 100.0f, 10.0f, 600.0f, 20.0f, false, 0.0f, 0.0f },        // a negative divisor would invert
        { 100.0f, 10.0f, 600.0f, 0.0f, false, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto v = fxd::eqDragValues (c.x, c.y, c.w, c.h);
        ASSERT_EQ (v.has_value(), c.writes) << c.h;
        if (! c.writes)
            continue;
        EXPECT_NEAR (v->frequency, c.frequency, c.frequency * 1.0e-4f);
        EXPECT_NEAR (v->gainDb, c.gain, 1.0e-4f);
    }
}

TEST (FxPerformanceDisplay, EchoDelayAndBufferFigures)
{
    const juce::Rectangle<float> display { 0.0f, 35.0f, 1047.0f, 121.0f };
    // The width spans 4 s: above 2,000 ms only the first tap, at 363 ms or less all 11.
    struct Case { float ms; int taps; } cases[] { { 2001.0f, 1 }, { 2000.0f, 2 }, { 1000.0f, 4 }, { 364.0f, 10 }, { 363.0f, 11 }, { 20.0f, 11 } };
    for (const auto& c : cases)
        EXPECT_EQ (subPathCount (fxd::echoTaps (c.ms, 50.0f, display)), c.taps) << c.ms;

    // Eight delay taps falling by the feedback; feedback is held below 0.98.
    const auto taps = fxd::delayTaps (150.0f, display);
    EXPECT_EQ (subPathCount (taps), 8);
    EXPECT_LT (taps.getBounds().getY(), 35.0f + 8.0f + 1.0f);
    EXPECT_TRUE (fxd::delayTaps (50.0f, { 0, 35, 10, 5 }).getBounds().isFinite());

    // The buffer wave: a point per column, between the baseline and H above it.
    const auto wave = fxd::bufferWave (0.0f, display);
    EXPECT_EQ (pointCount (wave), 1047);
    EXPECT_LE (wave.getBounds().getBottom(), display.getBottom() - 8.0f + 0.01f);
    EXPECT_GE (wave.getBounds().getY(), display.getBottom() - 8.0f - (display.getHeight() - 32.0f) - 0.01f);
}

TEST (FxPerformanceDisplay, ReadoutLines)
{
    std::map<juce::String, float> values;
    const auto frame = [&values] (const juce::String& name) { return values.count (name) > 0 ? values[name] : 0.0f; };

    EXPECT_EQ (fxd::readoutText (0, frame, -72.0f, -72.0f), "INPUT / OUTPUT -72.0 / -72.0 dB");
    EXPECT_EQ (fxd::readoutText (9, frame, -6.26f, -3.0f), "INPUT / OUTPUT -6.3 / -3.0 dB");

    // Pitch: the mode, three parameters and the ratio of the transposition.
    values["PitchP1"] = 7.0f;
    const auto pitch = fxd::readoutText (16, frame, 0, 0);
    EXPECT_TRUE (pitch.startsWith ("Pitch Shift   ")) << pitch;
    EXPECT_TRUE (pitch.endsWith ("ratio 1.498")) << pitch;

    // A mode out of range never reaches beyond the mode names.
    values["EchoMode"] = 99.0f;
    const auto& echo = kvane::getExtendedFxDescriptor (15);
    EXPECT_TRUE (fxd::readoutText (15, frame, 0, 0).startsWith (juce::String (echo.modeNames[(size_t) echo.modeCount - 1]) + "   "));
    values["EchoMode"] = -3.0f;
    EXPECT_TRUE (fxd::readoutText (15, frame, 0, 0).startsWith (juce::String (echo.modeNames[0]) + "   "));
}
