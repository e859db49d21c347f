#pragma once

#include <algorithm>
#include <array>
#include <functional>

namespace kvane::ui
{
// What HOME's surface landscape and previews draw of the four oscillators: a
// 24-harmonic picture of each (sculpted) preview cycle, resynthesised softened
// (harmonic k weighted 1 / sqrt (k)), with a display gain that brings its peak
// to 0.85 and fades a nearly silent oscillator out.
struct OscillatorSpectrum
{
    static constexpr int harmonics = 24;
    std::array<float, harmonics> a {}; // cosine coefficients a1-a24
    std::array<float, harmonics> b {}; // sine coefficients b1-b24
    float rms = 0.0f;
    float gain = 1.0f;
};

// The Vector Sculpt weights in the order "Sharpen", "Round", "Flatten", "Invert".
using SculptWeights = std::array<float, 4>;

// The sculpt stage's shaping of one preview sample for an oscillator whose
// corner of the vector field has the given bilinear weight. Inline: a moving
// card shapes every point of its traces with it, every frame.
inline float applySculptPreview (float s, const SculptWeights& w, float cornerWeight) noexcept
{
    if (cornerWeight <= 0.0f || w[0] + w[1] + w[2] + w[3] <= 0.0f)
        return s;
    const float g = std::clamp (s, -1.0f, 1.0f);
    const float k = std::clamp (1.8f * g, -1.0f, 1.0f);
    return s
           + cornerWeight
                 * (w[0] * (g * g * g - s) + w[1] * (1.5f * g - 0.5f * g * g * g - s) + w[2] * (1.5f * k - 0.5f * k * k * k - s)
                    + w[3] * (-g - s));
}

// From 256 samples of one cycle (phase 0-1 in, sample out), sculpted.
OscillatorSpectrum analyseOscillatorSpectrum (const std::function<float (float phase)>& samplePreview, const SculptWeights& weights,
                                              float cornerWeight);

// The softened series at a phase 0-1 (without the display gain).
float evaluateOscillatorSpectrum (const OscillatorSpectrum& spectrum, float phase) noexcept;

// The surface's height profiles: 0 the base ridge, 1-5 the rows behind it
// (any other index reads as 0). Smooth through their points; flat beyond.
float surfaceBaseProfile (float x) noexcept;
float surfaceRidgeProfile (float x, int profile) noexcept;
} // namespace kvane::ui
