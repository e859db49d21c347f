// HOME's analytic filter responses: the values a musician reads off the graph
// at the cutoff, the floor, the comb and formant shapes, and the curve's
// sanitising of raw parameter values.

#include "ui/FilterResponseModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using kvane::ui::EffectiveFilterType;

EffectiveFilterType type (int model, int response, bool steep = false)
{
    EffectiveFilterType t;
    t.family = model;
    t.response = response;
    t.steepSlope = steep;
    return t;
}

double db (double f, double cutoff, double resonance, const EffectiveFilterType& t, int vowelA = 0, int vowelB = 3,
           double morph = 0.0, double shift = 0.0)
{
    return kvane::ui::filterResponseDb (f, cutoff, resonance, t, vowelA, vowelB, morph, shift);
}
} // namespace

TEST (FilterResponseModel, ValuesAtTheCutoffAndTheFloor)
{
    const struct
    {
        const char* what;
        EffectiveFilterType filter;
        double frequency, resonance, expected;
    } cases[] = {
        { "clean LP at the cutoff", type (0, 0), 1000.0, 0.0, -6.0206 },
        { "clean LP 24 dB", type (0, 0, true), 1000.0, 0.0, -9.0309 },
        { "clean HP 24 dB", type (0, 1, true), 1000.0, 0.0, -9.0309 },
        { "ladder LP 24 dB", type (1, 0, true), 1000.0, 0.0, -9.0309 },
        { "OTA LP has no extra stage", type (2, 0, true), 1000.0, 0.0, -6.0206 },
        { "band-pass peaks at Q", type (4, 2), 1000.0, 1.0, 20.0 * std::log10 (20.0) },
        { "notch at the cutoff is the floor", type (0, 4), 1000.0, 0.5, -54.0 },
        { "far below a high-pass is the floor", type (0, 1), 20.0, 0.0, -54.0 },
        { "bypass clean", type (0, 3), 345.0, 0.8, 0.0 },
        { "bypass comb", type (3, 3), 345.0, 0.8, 0.0 },
        { "bypass formant", type (5, 3), 345.0, 0.8, 0.0 },
        { "comb at resonance 0 is flat", type (3, 0), 1234.0, 0.0, 0.0 },
        { "comb + at a multiple of the cutoff", type (3, 7), 2000.0, 0.0, 0.0 },
        { "comb + halfway between multiples", type (3, 7), 1500.0, 0.0, -54.0 },
        { "comb + a quarter past a multiple", type (3, 7), 1250.0, 0.0, 20.0 * std::log10 (0.5 * std::sqrt (2.0)) },
        { "comb - halfway between multiples", type (3, 8), 500.0, 0.0, 0.0 },
        { "comb - at a multiple is the floor", type (3, 8), 2000.0, 0.0, -54.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (db (c.frequency, 1000.0, c.resonance, c.filter), c.expected, 1e-3) << c.what;

    // Below 10 Hz (20 Hz for the comb) a cutoff acts as 10 Hz (20 Hz).
    EXPECT_EQ (db (100.0, 3.0, 0.3, type (0, 0)), db (100.0, 10.0, 0.3, type (0, 0)));
    EXPECT_EQ (db (100.0, 12.0, 0.3, type (3, 7)), db (100.0, 20.0, 0.3, type (3, 7)));
    EXPECT_NE (db (100.0, 12.0, 0.3, type (0, 0)), db (100.0, 20.0, 0.3, type (0, 0)));
}

TEST (FilterResponseModel, FormantsSitAtTheVowelAndMoveWithTheShift)
{
    const auto formant = type (5, 6);
    // Vowel A peaks near its three formants.
    for (const double centre : { 800.0, 1150.0, 2900.0 })
        EXPECT_GT (db (centre, 1000.0, 0.5, formant), db (centre * 0.85, 1000.0, 0.5, formant)) << centre;
    EXPECT_GT (db (800.0, 1000.0, 0.5, formant), db (1150.0, 1000.0, 0.5, formant));

    // +12 semitones doubles every formant: the shape moves up an octave exactly.
    for (const double f : { 150.0, 640.0, 2300.0 })
        EXPECT_NEAR (db (2.0 * f, 1000.0, 0.4, formant, 1, 4, 0.3, 12.0), db (f, 1000.0, 0.4, formant, 1, 4, 0.3, 0.0), 1e-9) << f;
    // The morph blends towards vowel B; out-of-range vowels are clamped.
    EXPECT_NEAR (db (700.0, 1000.0, 0.4, formant, 0, 3, 1.0), db (700.0, 1000.0, 0.4, formant, 3, 3, 0.0), 1e-9);
    EXPECT_EQ (db (700.0, 1000.0, 0.4, formant, 9, -2), db (700.0, 1000.0, 0.4, formant, 4, 0));
    // No formant sinks below 40 Hz: shifted ten octaves down, all three sit
    // there and at 40 Hz their peaks add up to the vowel's gains, 1 + 0.62 + 0.34.
    EXPECT_NEAR (db (40.0, 1000.0, 0.4, formant, 0, 3, 0.0, -120.0), 20.0 * std::log10 (1.96), 1e-9);
    // The cutoff plays no part in the formant model.
    EXPECT_EQ (db (700.0, 300.0, 0.4, formant), db (700.0, 9000.0, 0.4, formant));
}

TEST (FilterResponseModel, TheCurveSanitisesItsInputsAndSpansTheAxes)
{
    kvane::ui::FilterResponseInputs raw;
    raw.cutoff = std::numeric_limits<double>::quiet_NaN();
    raw.resonance = 7.0;
    raw.vowelMorph = -1.0;
    raw.formantShift = std::numeric_limits<double>::infinity();
    raw.filterType = type (0, 0);
    const auto curve = kvane::ui::computeFilterResponseCurve (raw);
    EXPECT_EQ (raw.cutoff, 18000.0);
    EXPECT_EQ (raw.resonance, 1.0);
    EXPECT_EQ (raw.vowelMorph, 0.0);
    EXPECT_EQ (raw.formantShift, 0.0);

    kvane::ui::FilterResponseInputs clean = raw;
    const auto same = kvane::ui::computeFilterResponseCurve (clean);
    for (int i = 0; i < kvane::ui::FilterResponseCurve::numPoints; ++i)
        EXPECT_EQ (curve.points[(size_t) i].dB, same.points[(size_t) i].dB) << i;

    // 20 Hz to 20 kHz; the level axis runs +36 dB (0) to -54 dB (1).
    EXPECT_EQ (curve.points.front().x, 0.0f);
    EXPECT_EQ (curve.points.back().x, 1.0f);
    EXPECT_NEAR (kvane::ui::responseFrequencyToX (20000.0), 1.0, 1e-12);
    EXPECT_EQ (kvane::ui::responseFrequencyToX (5.0), 0.0);
    EXPECT_EQ (kvane::ui::responseDbToY (-54.0), 1.0);
    EXPECT_EQ (kvane::ui::responseDbToY (36.0), 0.0);
    float peak = -54.0f;
    for (const auto& p : curve.points)
    {
        EXPECT_NEAR (p.y, kvane::ui::responseDbToY (p.dB), 1e-6);
        EXPECT_GE (p.dB, -54.0f);
        peak = std::max (peak, p.dB);
    }
    EXPECT_EQ (curve.peakDb, peak);

    // A notch exactly on a point reads the floor, drawn at the bottom.
    kvane::ui::FilterResponseInputs notch;
    notch.filterType = type (0, 4);
    notch.cutoff = 20.0 * std::pow (1000.0, 120.0 / 239.0);
    const auto notchCurve = kvane::ui::computeFilterResponseCurve (notch);
    EXPECT_EQ (notchCurve.points[120].dB, -54.0f);
    EXPECT_EQ (notchCurve.points[120].y, 1.0f);
}

TEST (FilterResponseModel, AStereoSpreadSplitsTheCutoffAroundItsCentre)
{
    const struct
    {
        const char* what;
        EffectiveFilterType filter;
        double cutoff, spread, left, right;
    } cases[] = {
        { "+24 st at 1 kHz", type (0, 0), 1000.0, 24.0, 500.0, 2000.0 },
        { "no spread", type (0, 0), 1000.0, 0.0, 1000.0, 1000.0 },
        { "clamped to +/-24", type (0, 0), 1000.0, 96.0, 500.0, 2000.0 },
        { "negative swaps the sides", type (0, 1), 1000.0, -24.0, 2000.0, 500.0 },
        { "kept inside 10-20,000 Hz", type (0, 0), 15000.0, 24.0, 7500.0, 20000.0 },
        { "formant draws one curve", type (5, 6), 1000.0, 24.0, 1000.0, 1000.0 },
        { "bypass draws one curve", type (0, 3), 1000.0, 24.0, 1000.0, 1000.0 },
        { "not finite counts as none", type (0, 0), 1000.0, std::numeric_limits<double>::quiet_NaN(), 1000.0, 1000.0 },
    };
    for (const auto& c : cases)
    {
        const auto cutoffs = kvane::ui::stereoFilterCutoffs (c.cutoff, c.spread, c.filter);
        EXPECT_NEAR (cutoffs.left, c.left, 1e-9) << c.what;
        EXPECT_NEAR (cutoffs.right, c.right, 1e-9) << c.what;
    }
}
