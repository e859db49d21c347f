/*
 * Moves an X/Y offset along a path, one sample per tick, from a cycle position kept in 0..1. Rate,
 * tempo, direction and sample rate meet in one increment, which updateIncrement has to rebuild
 * after a change to any of them. The orbit, figure eight and diamond follow from the phase alone,
 * while the random path also carries its end points and seed from cycle to cycle.
 */
#include "engine/modulation/VectorMotion.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

double fraction (double v) noexcept
{
    // Floor rather than truncation, so a negative v also lands in the cycle: -0.25 gives 0.75.
    return v - std::floor (v);
}

// The triangle of the diamond path: -1 at 0 and 1, +1 at 0.5.
double triangle (double v) noexcept
{
    return 1.0 - 4.0 * std::abs (fraction (v) - 0.5);
}

// A setting that is not a number falls back to its default; anything else is
// held to its range.
float clampedOr (float value, float low, float high, float fallback) noexcept
{
    return std::isnan (value) ? fallback : std::clamp (value, low, high);
}

} // namespace

double VectorMotion::syncRateQuarterNotes (int index) noexcept
{
    constexpr double lengths[] { 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25, 1.0 / 3.0, 1.0 / 6.0 };
    return index >= 0 && index < 9 ? lengths[index] : 4.0;
}

void VectorMotion::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate >= 1.0 ? newSampleRate : 1.0; // NaN -> 1
    updateIncrement();
    reset();
}

void VectorMotion::reset() noexcept
{
    output = {};
    cyclePosition = 0.0;
    motionSeed = initialSeed;
    randomFromX = randomFromY = 0.0f;
    randomToX = initialToX;
    randomToY = initialToY;
}

void VectorMotion::setSettings (const VectorMotionSettings& s) noexcept
{
    const VectorMotionSettings defaults;
    // The copy brings the switches and indices over unchecked: an unknown sync rate later counts
    // as 4 quarter notes, an unknown shape leaves the position at 0.
    settings = s;
    settings.vectorMotionRateHz = clampedOr (s.vectorMotionRateHz, 0.01f, 20.0f, defaults.vectorMotionRateHz);
    settings.vectorMotionDepthX = clampedOr (s.vectorMotionDepthX, 0.0f, 1.0f, defaults.vectorMotionDepthX);
    settings.vectorMotionDepthY = clampedOr (s.vectorMotionDepthY, 0.0f, 1.0f, defaults.vectorMotionDepthY);

    float phase = std::isfinite (s.vectorMotionPhase) ? s.vectorMotionPhase - std::floor (s.vectorMotionPhase) : 0.0f;
    if (phase < 0.0f)
        phase += 1.0f;
    settings.vectorMotionPhase = phase;
    updateIncrement();
}

void VectorMotion::updateIncrement() noexcept
{
    const auto shape = settings.vectorMotionShape;
    // Run backwards, the random path would jump: the wrap lands near 1, where the new target is
    // already reached.
    const double direction = settings.vectorMotionDirection == 1 && shape != randomSmooth ? -1.0 : 1.0;
    // Cycles per second. Synced at 120 BPM with index 2: 2 quarter notes a second over 4 per cycle
    // gives 0.5.
    const double rate = settings.vectorMotionRateMode == 1
                            ? tempoBpm / 60.0 / syncRateQuarterNotes (settings.vectorMotionSyncRate)
                            : static_cast<double> (settings.vectorMotionRateHz);
    increment = rate * direction / sampleRate;
}

double VectorMotion::phaseAt (double position) const noexcept
{
    return fraction (static_cast<double> (settings.vectorMotionPhase) + position);
}

const VectorMotion::Output& VectorMotion::settleMuted() noexcept
{
    output.x = output.y = 0.0f;
    output.phase = static_cast<float> (phaseAt (cyclePosition));
    return output;
}

float VectorMotion::nextRandom() noexcept
{
    // Unsigned overflow wraps, so this is a linear congruential step modulo 2^32. The low 8 bits,
    // the least random ones, are dropped; the other 24 map 0 to -1 and 2^23 to 0, and 1 itself is
    // not reached.
    motionSeed = motionSeed * 1664525u + 1013904223u;
    return static_cast<float> ((motionSeed >> 8) * (1.0 / 16777216.0) * 2.0 - 1.0);
}

void VectorMotion::drawRandomTarget() noexcept
{
    randomToX = nextRandom();
    randomToY = nextRandom();
}

void VectorMotion::retrigger() noexcept
{
    if (settings.vectorMotionRetrigger != 1)
        return;

    // The seed runs on, so a retriggered random path leaves the centre for newly drawn points.
    cyclePosition = 0.0;
    if (settings.vectorMotionShape == randomSmooth)
    {
        randomFromX = randomFromY = 0.0f;
        drawRandomTarget();
    }
}

VectorMotion::Output VectorMotion::tick() noexcept
{
    const auto shape = settings.vectorMotionShape;
    cyclePosition += increment;
    bool wrapped = false;
    // A loop, as the increment may exceed 1: 20 Hz at a sample rate of 1 moves 20 cycles per
    // sample. Several wraps in one tick still draw one new target.
    while (cyclePosition >= 1.0)
    {
        cyclePosition -= 1.0;
        wrapped = true;
    }
    while (cyclePosition < 0.0)
    {
        cyclePosition += 1.0;
        wrapped = true;
    }

    const double u = phaseAt (cyclePosition);
    const double angle = twoPi * u;

    // Switched off, only the phase and the random path's state move on: the
    // position it would take is muted anyway.
    double x = 0.0, y = 0.0;
    switch (settings.vectorMotionEnabled || shape == randomSmooth ? shape : -1)
    {
        case orbit:
            x = std::cos (angle);
            y = std::sin (angle);
            break;
        case figureEight:
            x = std::sin (angle);
            y = std::sin (2.0 * angle);
            break;
        case diamond:
            x = triangle (u);
            // A quarter cycle ahead of x, which keeps |x| + |y| at 1: u = 0 gives (-1, 0), u =
            // 0.25 gives (0, 1).
            y = triangle (u + 0.25);
            break;
        case randomSmooth:
        {
            // The path glides between random points, one per cycle; the phase
            // offset only shifts the reported phase.
            if (wrapped)
            {
                // Starting from the old target keeps the path continuous across the wrap.
                randomFromX = randomToX;
                randomFromY = randomToY;
                drawRandomTarget();
            }
            const double s = std::clamp (cyclePosition, 0.0, 1.0);
            // Smoothstep: the slope is 0 at both ends, so the path slows into each point; s = 0.25
            // gives 2.5 * 0.0625 = 0.15625.
            const double e = (3.0 - 2.0 * s) * s * s;
            x = randomFromX + (randomToX - randomFromX) * e;
            y = randomFromY + (randomToY - randomFromY) * e;
            break;
        }
        default: break;
    }

    if (settings.vectorMotionEnabled)
    {
        output.x = static_cast<float> (x * settings.vectorMotionDepthX * 0.5);
        output.y = static_cast<float> (y * settings.vectorMotionDepthY * 0.5);
    }
    else
    {
        output.x = output.y = 0.0f;
    }
    output.phase = static_cast<float> (u);
    return output;
}
} // namespace kvane
