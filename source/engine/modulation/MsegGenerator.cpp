#include "engine/modulation/MsegGenerator.h"
#include "engine/modulation/CurveBend.h"
#include "engine/modulation/RepeatedAddition.h"
#include "engine/modulation/ModulatorTempo.h"

#include "engine/SampleRates.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double minPointGap = 0.0005;

float clampedOrPrevious (float incoming, float previous, float low, float high) noexcept
{
    return std::isfinite (incoming) ? std::clamp (incoming, low, high) : previous;
}
} // namespace

MsegGenerator::MsegGenerator() noexcept
{
    updateIncrement();
    rebuildTimeTable();
}

void MsegGenerator::updateMarkerTimes() noexcept
{
    const int last = shape.pointCount - 1;
    loopStartTime = pointTimes[(size_t) std::clamp (shape.loopStart, 0, last)];
    loopEndTime = pointTimes[(size_t) std::clamp (shape.loopEnd, 0, last)];
    sustainTime = pointTimes[(size_t) std::clamp (shape.sustainPoint, 0, last)];
}

double MsegGenerator::beatsForSyncRate (int index) noexcept
{
    // "4 Bars", "2 Bars", "1 Bar", "1/2", "1/4", "1/8", "1/16", "1/8T",
    // "1/16T", "8 Bars", "16 Bars", "1/32", "1/64".
    static constexpr double beats[] { 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25, 1.0 / 3.0, 1.0 / 6.0,
                                      32.0, 64.0, 0.125, 0.0625 };
    constexpr int count = static_cast<int> (sizeof (beats) / sizeof (beats[0]));
    return index >= 0 && index < count ? beats[index] : 4.0;
}

void MsegGenerator::prepare (double newSampleRate) noexcept
{
    sampleRate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, 1.0, maxInternalSampleRate) : 44100.0;
    updateIncrement();
}

void MsegGenerator::setShape (const MsegShape& newShape) noexcept
{
    const MsegShape previous = shape;
    shape = newShape;
    auto& s = shape;

    s.mode = std::clamp (s.mode, 0, 2);
    s.rateMode = std::clamp (s.rateMode, 0, 1);
    s.durationSeconds = clampedOrPrevious (s.durationSeconds, previous.durationSeconds, 0.01f, 60.0f);
    s.pointCount = std::clamp (s.pointCount, 2, MsegShape::maxPoints);
    s.retriggerMode = std::clamp (s.retriggerMode, 0, 2);
    s.retriggerOnNote = s.retriggerMode == 1;

    const int n = s.pointCount;
    s.loopStart = std::clamp (s.loopStart, 0, n - 2);
    s.loopEnd = std::clamp (s.loopEnd, s.loopStart + 1, n - 1);
    s.sustainPoint = std::clamp (s.sustainPoint, 0, n - 2);

    for (size_t i = 0; i < s.points.size(); ++i)
        s.points[i] = clampedOrPrevious (s.points[i], previous.points[i], -1.0f, 1.0f);

    for (size_t i = 0; i < s.curves.size(); ++i)
    {
        s.curves[i] = clampedOrPrevious (s.curves[i], previous.curves[i], -1.0f, 1.0f);
        s.segmentTypes[i] = std::clamp (s.segmentTypes[i], 0, 2);
    }

    if (s.usePointTimes)
    {
        // Every point at least 0.0005 after its predecessor, leaving room for
        // the points after it; a time that cannot fit falls back to equal spacing.
        s.times[0] = 0.0f;
        s.times[(size_t) (n - 1)] = 1.0f;

        for (int k = 1; k <= n - 2; ++k)
        {
            const float evenTime = static_cast<float> (k) / static_cast<float> (n - 1);
            float& t = s.times[(size_t) k];

            if (! std::isfinite (t))
                t = evenTime;

            // In exact arithmetic upper >= lower always holds once the earlier
            // points were placed; the slack keeps a float rounding of the two
            // bounds from sending a crowded point back to equal spacing, which
            // would put it before its predecessor.
            const double lower = static_cast<double> (s.times[(size_t) (k - 1)]) + minPointGap;
            const double upper = 1.0 - static_cast<double> (n - k - 1) * minPointGap;
            if (upper >= lower - 1.0e-6)
                t = static_cast<float> (std::clamp (static_cast<double> (t), lower, std::max (lower, upper)));
            else
                t = evenTime;
        }
    }

    position = std::clamp (position, 0.0, 1.0);

    if (s.durationSeconds != previous.durationSeconds || s.rateMode != previous.rateMode
        || s.syncRate != previous.syncRate)
        updateIncrement();

    bool layoutChanged = s.pointCount != previous.pointCount || s.usePointTimes != previous.usePointTimes;
    if (! layoutChanged && s.usePointTimes)
        layoutChanged = s.times != previous.times;

    if (layoutChanged)
        rebuildTimeTable();
    else
        updateMarkerTimes(); // the loop and sustain points may have moved on their own
}

void MsegGenerator::updateIncrement() noexcept
{
    const double cycleSeconds = shape.rateMode == 1 ? beatsForSyncRate (shape.syncRate) * 60.0 / tempo
                                                    : static_cast<double> (shape.durationSeconds);
    cycleSamples = std::max (cycleSeconds, 0.001) * sampleRate;
    increment = 1.0 / cycleSamples;
}

void MsegGenerator::rebuildTimeTable() noexcept
{
    const int n = shape.pointCount;

    for (int i = 0; i < MsegShape::maxPoints; ++i)
    {
        const int j = std::min (i, n - 1);
        pointTimes[(size_t) i] = shape.usePointTimes
                                     ? std::clamp (static_cast<double> (shape.times[(size_t) j]), 0.0, 1.0)
                                     : static_cast<double> (j) / static_cast<double> (n - 1);
    }

    for (int k = 0; k < MsegShape::maxSegments; ++k)
        segmentLengths[(size_t) k] = std::max (pointTimes[(size_t) k + 1] - pointTimes[(size_t) k], 1.0e-6);

    updateMarkerTimes();
}

void MsegGenerator::getNextValues (float* values, int count) noexcept
{
    if (shape.mode != loop || shape.usePointTimes)
    {
        for (int j = 0; j < count; ++j)
            values[j] = getNextValue();
        return;
    }

    // A loop over evenly spaced points goes through its samples in runs that
    // stay in one segment and end at the wrap: the segment's ends, type and
    // curve are looked up once a run, the value of each sample worked out
    // as valueAt does. Within a run the position lies in [0, loop end), so
    // valueAt's guards against NaN and 1 hold without being asked.
    const double end = loopEndTime;

    int j = 0;
    while (j < count)
    {
        double x = position;
        if (! (x >= 0.0 && x < end))
        {
            values[j++] = getNextValue();
            continue;
        }

        const auto segment = (std::size_t) evenSegmentOf (x);
        const double start = pointTimes[segment], length = segmentLengths[segment];
        const float a = shape.points[segment], rise = shape.points[segment + 1] - a;
        const int type = shape.segmentTypes[segment];
        const float curve = shape.curves[segment];
        const bool bent = type == smooth && std::abs (curve) >= 1.0e-5f;
        // A curved segment finds its lane of bends once for the run.
        auto* const lane = bent ? curvebends::laneFor (curve, bendTag()) : nullptr;

        const int first = j;
        bool wrapped = false;
        do
        {
            float u = 0.0f;
            if (type != step)
            {
                u = static_cast<float> (std::clamp ((x - start) / length, 0.0, 1.0));
                if (bent)
                    u = curvebends::bend (lane, u, curve, bendSlotOf (x));
            }
            values[j++] = a + rise * u;

            x += increment;
            if (x >= end)
            {
                x = wrappedInLoop (x);
                wrapped = true;
            }
        } while (j < count && ! wrapped && (std::size_t) evenSegmentOf (x) == segment);
        position = x;

        if (shape.unipolar)
            for (int i = first; i < j; ++i)
                values[i] = unipolarOf (values[i]);
    }
}

void MsegGenerator::advanceBy (int samples) noexcept
{
    // The additions that neither wrap nor reach the limit are taken in whole
    // runs; each step at a wrap or the limit through advance(). A position
    // that reached its limit (the end, or the sustain point while held)
    // stays there.
    const bool holdsAtLimit = shape.mode != loop;
    const double limit = shape.mode == loop ? loopEndTime : (shape.mode == envelope && ! released ? sustainTime : 1.0);
    while (samples > 0 && ! (holdsAtLimit && position == limit))
    {
        samples -= addRepeatedly (position, increment, samples, limit);
        if (samples > 0)
        {
            advance();
            --samples;
        }
    }
}

void MsegGenerator::noteOn() noexcept
{
    released = false;
    if (shape.retriggerMode == 1)
        position = 0.0;
}

void MsegGenerator::retriggerFromTransport() noexcept
{
    released = false;
    if (shape.retriggerMode == 2)
        position = 0.0;
}

void MsegGenerator::reset() noexcept
{
    position = 0.0;
    released = false;
}
} // namespace kvane
