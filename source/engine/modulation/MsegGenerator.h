#pragma once

#include "engine/modulation/CurveBend.h"
#include "engine/modulation/ModulatorTempo.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace kvane
{
// A multi-segment shape as the engine's parameter snapshot carries it.
struct MsegShape
{
    static constexpr int maxPoints = 32;
    static constexpr int maxSegments = maxPoints - 1;

    int mode = 0;                 // 0 One Shot, 1 Loop, 2 Envelope
    int rateMode = 0;             // 0 free duration, 1 tempo sync
    int syncRate = 2;             // index into the sync rate table
    float durationSeconds = 2.0f; // cycle length when free
    bool retriggerOnNote = true;  // kept for the owner: retrigger mode 1
    int perVoice = 1;             // scope, used by the owner only
    int retriggerMode = 1;        // 0 free running, 1 note, 2 transport start
    bool unipolar = false;
    int pointCount = 8;
    bool usePointTimes = false;
    int loopStart = 0;
    int loopEnd = 7;
    int sustainPoint = 4;
    std::array<float, maxPoints> points { 0.0f, 1.0f, 0.6f, 0.2f, 0.75f, 0.35f, 0.55f, 0.0f };
    std::array<float, maxPoints> times {};
    std::array<float, maxSegments> curves {};
    std::array<int, maxSegments> segmentTypes {}; // 0 Smooth, 1 Linear, 2 Step
};

// Plays an MsegShape once, looped between two points, or held at a sustain
// point like an envelope. The time table and the increment are rebuilt only
// when the layout or timing changes, so the shape can be handed in per block.
class MsegGenerator
{
public:
    enum Mode
    {
        oneShot = 0,
        loop = 1,
        envelope = 2
    };

    enum SegmentType
    {
        smooth = 0,
        linear = 1,
        step = 2
    };

    MsegGenerator() noexcept;

    void prepare (double newSampleRate) noexcept;
    // Inline: the host hands the tempo on every block, nearly always the same.
    void setTempo (double bpm) noexcept
    {
        if (takeModulatorTempo (tempo, bpm))
            updateIncrement();
    }
    void setShape (const MsegShape& newShape) noexcept;

    void noteOn() noexcept;
    void noteOff() noexcept { released = true; }
    void retriggerFromTransport() noexcept;
    void reset() noexcept;

    float getNextValue() noexcept;
    // count steps in one call: values[i] is what the (i + 1)-th getNextValue()
    // call would give.
    void getNextValues (float* values, int count) noexcept;
    // Puts the position back where getPosition found it, for an owner that ran
    // the generator ahead and takes back the steps nobody used (the position
    // is all the stepping moves).
    void restorePosition (double earlier) noexcept { position = earlier; }

    // Moves on one sample exactly as getNextValue does, without working out
    // the value, for a sample nobody reads: the position alone carries state.
    void advance() noexcept;

    // Moves on as many samples as that many advance() calls; a position that
    // has come to rest (the end of a one-shot, the sustain point of a held
    // envelope) ends the walk at once.
    void advanceBy (int samples) noexcept;

    // The shape's value at a position 0..1, without polarity and without advancing.
    float valueAt (double position) const noexcept;

    // Beats per cycle of a sync rate index (4 for unknown indices).
    static double beatsForSyncRate (int index) noexcept;

    const MsegShape& getShape() const noexcept { return shape; }
    double getPosition() const noexcept { return position; }
    double getIncrement() const noexcept { return increment; }
    double getPointTime (int index) const noexcept { return pointTimes[(std::size_t) index]; }
    bool isReleased() const noexcept { return released; }

private:
    void updateIncrement() noexcept;
    void rebuildTimeTable() noexcept;
    void updateMarkerTimes() noexcept;
    // The bend at u of a curved segment, for the sample at position x.
    float bendAlone (float u, float curve, double x) const noexcept
    {
        return curvebends::bendAlone (u, curve, bendTag(), bendSlotOf (x));
    }
    // The place of position x's sample along the cycle: the slot of its bend
    // in the lane of the segment's curve, so consecutive samples take
    // consecutive slots. Truncated as the instruction does (no undefined
    // conversion of an out-of-range product).
    std::uint32_t bendSlotOf (double x) const noexcept
    {
        return static_cast<std::uint32_t> (_mm_cvttsd_si32 (_mm_set_sd (x * cycleSamples)));
    }
    // What tells this generator's lanes from others' at the same curve: the
    // rate and the layout of its points (the same position then lies at the
    // same place of the same segment).
    std::uint32_t bendTag() const noexcept
    {
        const auto layout = static_cast<std::uint32_t> (shape.pointCount * 2 + (shape.usePointTimes ? 1 : 0));
        return std::bit_cast<std::uint32_t> (static_cast<float> (cycleSamples)) + 0x9E3779B1u * layout;
    }
    // The segment of position x in [0, 1) over evenly spaced points.
    int evenSegmentOf (double x) const noexcept
    {
        // x is non-negative here, so truncation is floor.
        return std::clamp (static_cast<int> (static_cast<double> (shape.pointCount - 1) * std::min (x, 0.999999999)), 0,
                           shape.pointCount - 2);
    }
    // A loop's position x past its end, taken back into the loop.
    double wrappedInLoop (double x) const noexcept
    {
        const double b = loopStartTime;
        return std::fmod (x - b, std::max (loopEndTime - b, 1.0e-6)) + b;
    }
    // A bipolar value as a unipolar shape gives it.
    static float unipolarOf (float v) noexcept { return std::clamp ((v + 1.0f) * 0.5f, 0.0f, 1.0f); }

    double sampleRate = 44100.0;
    double tempo = 120.0;
    double position = 0.0;
    bool released = false;
    MsegShape shape;
    double increment = 0.0;
    double cycleSamples = 1.0; // samples per cycle, 1 / increment
    std::array<double, MsegShape::maxPoints> pointTimes {};
    std::array<double, MsegShape::maxSegments> segmentLengths {};
    // Times of the loop start, loop end and sustain points, looked up once per
    // shape rather than on every sample.
    double loopStartTime = 0.0, loopEndTime = 1.0, sustainTime = 0.5;
};

// Inline so the owner's sample loop carries the generator in registers; only
// curved segments leave the line (for powf).
inline float MsegGenerator::valueAt (double x) const noexcept
{
    const int n = shape.pointCount;
    x = std::isnan (x) ? 0.0 : std::clamp (x, 0.0, 1.0);

    if (x >= 1.0)
        return shape.points[(std::size_t) (n - 1)];

    int k;
    if (shape.usePointTimes)
    {
        k = n - 2;
        for (int candidate = 0; candidate <= n - 2; ++candidate)
        {
            if (x < pointTimes[(std::size_t) std::min (candidate + 1, n - 1)])
            {
                k = candidate;
                break;
            }
        }
    }
    else
        k = evenSegmentOf (x);

    const auto segment = (std::size_t) k;
    const double t = (x - pointTimes[segment]) / segmentLengths[segment];

    float u = 0.0f; // a Step segment holds point k's value
    if (shape.segmentTypes[segment] != step)
    {
        u = static_cast<float> (std::clamp (t, 0.0, 1.0));
        if (shape.segmentTypes[segment] == smooth)
        {
            const float c = shape.curves[segment]; // already limited to -1..1 by setShape
            if (std::abs (c) >= 1.0e-5f)
                u = bendAlone (u, c, x);
        }
    }

    const float a = shape.points[segment];
    const float b = shape.points[segment + 1];
    return a + (b - a) * u;
}

inline float MsegGenerator::getNextValue() noexcept
{
    float v = valueAt (position);
    advance();

    if (shape.unipolar)
        v = unipolarOf (v);

    return v;
}

inline void MsegGenerator::advance() noexcept
{
    if (shape.mode == envelope && ! released)
    {
        // Rise to the sustain point and hold there while the gate is held.
        const double s = sustainTime;
        position = position < s ? std::min (position + increment, s) : s;
    }
    else if (shape.mode == loop)
    {
        position += increment;
        if (position >= loopEndTime)
            position = wrappedInLoop (position);
    }
    else
    {
        position = std::min (position + increment, 1.0);
    }
}
} // namespace kvane
