#pragma once

#include <array>

namespace kvane
{
// Default sound settings that the engine snapshot starts from and that the
// parameter layout turns into parameter defaults (fractions x 100, seconds x 1000).

struct FmOperatorDefault
{
    float ratio;
    float level;          // 0..1
    float attackSeconds;
    float decaySeconds;
    float sustain;        // 0..1
    float releaseSeconds;
};

/** Operators A-D of the four-operator FM engine. */
inline constexpr std::array<FmOperatorDefault, 4> fmOperatorDefaults { {
    { 1.0f, 1.0f, 0.005f, 0.3f, 0.75f, 0.25f },
    { 2.0f, 0.7f, 0.005f, 0.3f, 0.25f, 0.25f },
    { 3.0f, 0.45f, 0.005f, 0.2f, 0.1f, 0.2f },
    { 1.0f, 0.35f, 0.005f, 0.2f, 0.0f, 0.2f },
} };

struct ScenePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// Anchors 0-3 of a bank sit on the corners: top left, top right, bottom left, bottom right.
inline constexpr std::array<ScenePoint, 4> defaultSceneAnchors { { { 0.0f, 1.0f }, { 1.0f, 1.0f }, { 0.0f, 0.0f }, { 1.0f, 0.0f } } };

/** The four lane values of one scene point (A-D). */
using ScenePointValues = std::array<float, 4>;

/** TONE scene points A-D: wavetable position (0..1), cutoff (Hz), sculpt (0..1), drive (dB). */
inline constexpr std::array<ScenePointValues, 4> sceneToneDefaults { {
    { 0.15f, 18000.0f, 0.0f, 0.0f },
    { 0.65f, 8000.0f, 0.35f, 4.0f },
    { 0.45f, 2000.0f, 0.6f, 8.0f },
    { 0.9f, 12000.0f, 0.15f, 2.0f },
} };

/** FX scene points A-D: drive (dB), delay mix, reverb mix, chorus mix (0..1). */
inline constexpr std::array<ScenePointValues, 4> sceneFxDefaults { {
    { 0.0f, 0.08f, 0.12f, 0.1f },
    { 9.0f, 0.12f, 0.06f, 0.25f },
    { 14.0f, 0.28f, 0.16f, 0.1f },
    { 2.0f, 0.35f, 0.48f, 0.55f },
} };
} // namespace kvane
