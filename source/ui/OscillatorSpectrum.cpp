/*
 * Breaks one sculpted preview cycle into cosine and sine harmonics, plays them back as a softened
 * curve, and supplies the height curves of a drawn surface. analyseOscillatorSpectrum stores the
 * coefficients before it sets the gain, because it calls evaluateOscillatorSpectrum on them to
 * find the peak. Evaluation leaves the gain out, so a caller that wants the display height
 * multiplies by it. The surface profiles stand apart from this and read fixed point tables through
 * hermiteProfile.
 */
#include "ui/OscillatorSpectrum.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr int analysisPoints = 256;

constexpr float baseX[] { 0.0f,   0.04f,  0.087f, 0.128f, 0.162f, 0.195f, 0.23f,  0.268f, 0.289f, 0.347f, 0.381f,
                          0.442f, 0.477f, 0.496f, 0.515f, 0.542f, 0.563f, 0.595f, 0.612f, 0.626f, 0.655f, 0.675f,
                          0.706f, 0.746f, 0.769f, 0.798f, 0.83f,  0.847f, 0.882f, 0.896f, 0.961f, 1.0f };
constexpr float baseHeight[] { -0.018f, -0.01f, 0.04f,  0.0f,   0.04f,  0.012f, 0.1f,   0.14f,  0.11f,   0.235f, 0.185f,
                               0.26f,   0.304f, 0.288f, 0.335f, 0.285f, 0.288f, 0.36f,  0.27f,  0.307f,  0.174f, 0.135f,
                               0.159f,  0.17f,  0.067f, 0.048f, 0.0f,   0.008f, -0.018f, 0.0f,  -0.067f, -0.08f };

constexpr float ridgeX[] { 0.0f,  0.06f, 0.12f, 0.18f, 0.23f, 0.28f, 0.33f, 0.38f, 0.43f, 0.48f,  0.53f, 0.58f,
                           0.62f, 0.66f, 0.70f, 0.74f, 0.78f, 0.82f, 0.86f, 0.90f, 0.94f, 0.975f, 1.0f };
constexpr float ridgeHeight[5][23] {
    { -0.025f, -0.015f, -0.025f, 0.015f, 0.02f, 0.09f, 0.035f, 0.16f, 0.09f, 0.18f, 0.23f, 0.13f,
      0.1f, 0.055f, 0.13f, 0.05f, 0.1f, 0.025f, -0.025f, -0.02f, -0.04f, -0.07f, -0.08f },
    { -0.075f, -0.06f, -0.1f, -0.045f, -0.055f, 0.005f, 0.065f, 0.105f, 0.075f, 0.135f, 0.075f, 0.03f,
      -0.03f, 0.075f, 0.005f, -0.03f, -0.05f, -0.03f, -0.065f, -0.055f, -0.075f, -0.1f, -0.11f },
    { -0.12f, -0.145f, -0.16f, -0.1f, -0.155f, -0.095f, -0.035f, -0.065f, -0.08f, -0.06f, -0.1f, -0.165f,
      -0.035f, -0.12f, -0.085f, -0.06f, -0.12f, -0.135f, -0.09f, -0.095f, -0.1f, -0.11f, -0.12f },
    { -0.155f, -0.195f, -0.175f, -0.22f, -0.2f, -0.245f, -0.18f, -0.145f, -0.21f, -0.155f, -0.205f, -0.28f,
      -0.205f, -0.14f, -0.16f, -0.2f, -0.15f, -0.165f, -0.145f, -0.125f, -0.13f, -0.125f, -0.12f },
    { -0.17f, -0.21f, -0.23f, -0.21f, -0.27f, -0.29f, -0.2f, -0.17f, -0.275f, -0.36f, -0.325f, -0.29f,
      -0.235f, -0.22f, -0.285f, -0.23f, -0.205f, -0.17f, -0.155f, -0.145f, -0.135f, -0.125f, -0.12f },
};

// A smooth curve through the points (cubic Hermite, tangents 0.32 of the
// neighbours' difference); flat at the last height beyond the end.
float hermiteProfile (float x, const float* xs, const float* hs, int n) noexcept
{
    // Finds the segment that holds x. The xs must rise strictly, or the division by the segment's
    // width could be by zero. An x before the first point gives t = 0 and so the first height.
    int i = 0;
    while (i <= n - 2 && xs[i + 1] < x)
        ++i;
    if (i > n - 2)
        return hs[n - 1];
    const float t = std::clamp ((x - xs[i]) / (xs[i + 1] - xs[i]), 0.0f, 1.0f);
    // A segment at either end has no outer neighbour and uses its own end point instead. The base
    // profile at x = 0.02 has t = 0.5, m0 = 0.00256 and m1 = 0.01856, which gives -0.016.
    const float m0 = 0.32f * (hs[i + 1] - hs[std::max (i - 1, 0)]);
    const float m1 = 0.32f * (hs[std::min (i + 2, n - 1)] - hs[i]);
    const float t2 = t * t, t3 = t2 * t;
    return (2.0f * t3 - 3.0f * t2 + 1.0f) * hs[i] + (t3 - 2.0f * t2 + t) * m0 + (-2.0f * t3 + 3.0f * t2) * hs[i + 1] + (t3 - t2) * m1;
}
} // namespace

OscillatorSpectrum analyseOscillatorSpectrum (const std::function<float (float)>& samplePreview, const SculptWeights& weights,
                                              float cornerWeight)
{
    OscillatorSpectrum spectrum;
    double power = 0.0;
    std::array<double, OscillatorSpectrum::harmonics> a {}, b {};
    for (int i = 0; i < analysisPoints; ++i)
    {
        const double p = i / (double) analysisPoints;
        const double s = applySculptPreview (samplePreview ((float) p), weights, cornerWeight);
        // Taken from the samples, so a constant offset counts in the rms although no harmonic
        // holds it.
        power += s * s / analysisPoints;
        for (int k = 1; k <= OscillatorSpectrum::harmonics; ++k)
        {
            // Dividing by 128, half the number of points, gives a cosine or sine of amplitude 1
            // the coefficient 1.
            a[(size_t) k - 1] += std::cos (twoPi * k * p) * s / 128.0;
            b[(size_t) k - 1] += std::sin (twoPi * k * p) * s / 128.0;
        }
    }
    for (size_t k = 0; k < a.size(); ++k)
    {
        spectrum.a[k] = (float) a[k];
        spectrum.b[k] = (float) b[k];
    }
    spectrum.rms = (float) std::sqrt (power);

    float peak = 0.0f;
    for (int j = 0; j < analysisPoints; ++j)
        peak = std::max (peak, std::abs (evaluateOscillatorSpectrum (spectrum, j / (float) analysisPoints)));
    // A peak of 0.5 gives a gain of 1.7. The limit of 48 stops tiny peaks from being blown up, an
    // rms below 0.015 scales the gain down in proportion (0.0075 halves it), and a peak of almost
    // nothing gives 0 without dividing.
    spectrum.gain = peak > 1e-5f ? std::min (0.85f / peak, 48.0f) * std::clamp (spectrum.rms / 0.015f, 0.0f, 1.0f) : 0.0f;
    return spectrum;
}

float evaluateOscillatorSpectrum (const OscillatorSpectrum& spectrum, float phase) noexcept
{
    double sum = 0.0;
    for (int k = 1; k <= OscillatorSpectrum::harmonics; ++k)
    {
        const double w = twoPi * k * phase;
        // The root softens the upper harmonics: the 4th keeps half its amplitude, the 16th a
        // quarter.
        sum += (spectrum.a[(size_t) k - 1] * std::cos (w) + spectrum.b[(size_t) k - 1] * std::sin (w)) / std::sqrt ((double) k);
    }
    return (float) sum;
}

// The 32 must equal the length of both base tables, as hermiteProfile cannot check it.
float surfaceBaseProfile (float x) noexcept { return hermiteProfile (x, baseX, baseHeight, 32); }

float surfaceRidgeProfile (float x, int profile) noexcept
{
    if (profile == 0)
        return surfaceBaseProfile (x);
    if (profile < 1 || profile > 5)
        return 0.0f;
    // Profiles count from 1 and rows from 0, so profile 5 reads the last row.
    return hermiteProfile (x, ridgeX, ridgeHeight[profile - 1], 23);
}
} // namespace kvane::ui
