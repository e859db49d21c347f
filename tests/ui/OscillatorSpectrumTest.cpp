// The numbers behind HOME's oscillator previews and surface landscape: the
// sculpt shaping, the softened 24-harmonic picture and the ridge profiles.

#include "ui/OscillatorSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.2831853f;
const kvane::ui::SculptWeights off {};
} // namespace

TEST (OscillatorSpectrum, SculptShapesOnlyWhereItIsOnAndWeighted)
{
    const kvane::ui::SculptWeights invert { 0.0f, 0.0f, 0.0f, 1.0f };
    const kvane::ui::SculptWeights halfSharpen { 0.5f, 0.0f, 0.0f, 0.0f };
    const struct
    {
        float sample;
        kvane::ui::SculptWeights weights;
        float corner, expected;
    } cases[] = {
        { 0.4f, off, 1.0f, 0.4f },               // sculpt off
        { 0.4f, invert, 0.0f, 0.4f },            // this oscillator's corner has no weight
        { 0.4f, invert, 1.0f, -0.4f },           // full Invert
        { 1.7f, invert, 1.0f, -1.0f },           // ... of the clamped sample
        { 0.5f, halfSharpen, 1.0f, 0.5f + 0.5f * (0.125f - 0.5f) },
        { 0.5f, invert, 0.25f, 0.5f + 0.25f * (-1.0f) },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (kvane::ui::applySculptPreview (c.sample, c.weights, c.corner), c.expected, 1e-6) << c.sample << " " << c.corner;
}

TEST (OscillatorSpectrum, ASineIsOneHarmonicAndSilenceHasNoGain)
{
    const auto sine = kvane::ui::analyseOscillatorSpectrum ([] (float p) { return std::sin (twoPi * p); }, off, 1.0f);
    EXPECT_NEAR (sine.a[0], 0.0f, 1e-4);
    EXPECT_NEAR (sine.b[0], 1.0f, 1e-4);
    for (int k = 1; k < kvane::ui::OscillatorSpectrum::harmonics; ++k)
        EXPECT_NEAR (std::hypot (sine.a[(size_t) k], sine.b[(size_t) k]), 0.0f, 1e-4) << k + 1;
    EXPECT_NEAR (sine.rms, std::sqrt (0.5f), 1e-4);
    EXPECT_NEAR (sine.gain, 0.85f, 1e-3);
    EXPECT_NEAR (kvane::ui::evaluateOscillatorSpectrum (sine, 0.25f), 1.0f, 1e-3);

    const auto silent = kvane::ui::analyseOscillatorSpectrum ([] (float) { return 0.0f; }, off, 1.0f);
    EXPECT_EQ (silent.gain, 0.0f);
    EXPECT_EQ (silent.rms, 0.0f);
    for (int k = 0; k < kvane::ui::OscillatorSpectrum::harmonics; ++k)
        EXPECT_EQ (silent.a[(size_t) k] + silent.b[(size_t) k], 0.0f);

    // Nearly silent fades out in proportion; the third harmonic is drawn softened.
    const auto quiet = kvane::ui::analyseOscillatorSpectrum ([] (float p) { return 0.003f * std::sin (3.0f * twoPi * p); }, off, 1.0f);
    EXPECT_NEAR (quiet.b[2], 0.003f, 1e-5);
    const float peak = 0.003f / std::sqrt (3.0f);
    EXPECT_NEAR (quiet.gain, std::min (0.85f / peak, 48.0f) * (quiet.rms / 0.015f), 1e-3); // the display gain is capped at 48
    EXPECT_LT (quiet.gain * peak, 0.85f * 0.2f);
}

TEST (OscillatorSpectrum, RidgeProfilesPassThroughTheirPointsAndAreFlatBeyond)
{
    const struct
    {
        float x;
        int profile;
        float expected;
    } cases[] = {
        { 0.48f, 1, 0.18f }, { 0.0f, 1, -0.025f }, { -0.3f, 1, -0.025f }, { 1.5f, 1, -0.08f }, { 1.5f, 5, -0.12f },
        { 0.595f, 0, 0.36f }, { 0.0f, 0, -0.018f }, { 2.0f, 0, -0.08f }, { 0.5f, 6, 0.0f }, { 0.5f, -1, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (kvane::ui::surfaceRidgeProfile (c.x, c.profile), c.expected, 1e-6) << c.x << " " << c.profile;
    EXPECT_EQ (kvane::ui::surfaceRidgeProfile (0.33f, 0), kvane::ui::surfaceBaseProfile (0.33f));

    // Between points the curve is continuous (no step at a point).
    for (const float x : { 0.23f, 0.53f, 0.86f })
        EXPECT_NEAR (kvane::ui::surfaceRidgeProfile (x - 1e-4f, 2), kvane::ui::surfaceRidgeProfile (x + 1e-4f, 2), 1e-3) << x;
}
