#include "engine/modulation/Envelope.h"

#include "engine/SampleRates.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double minSampleRate = 1.0;
constexpr double maxSampleRate = maxInternalSampleRate;
constexpr float maxSeconds = 60.0f;

// Non-finite values keep the stored one; the rest are clamped.
float validated (float incoming, float stored, float low, float high) noexcept
{
    return std::isfinite (incoming) ? std::clamp (incoming, low, high) : stored;
}
} // namespace

void Envelope::prepare (double newSampleRate) noexcept
{
    const double rate = std::isfinite (newSampleRate) ? std::clamp (newSampleRate, minSampleRate, maxSampleRate)
                                                      : 44100.0;
    if (rate == sampleRate)
        return;

    // A running glide to a new sustain level keeps its share of time.
    if (sustainGlideRemaining > 0)
        sustainGlideRemaining = static_cast<std::int32_t> (
            std::max (1L, std::lround (static_cast<double> (sustainGlideRemaining) * rate / sampleRate)));

    sampleRate = rate;
    rescaleRunningStage();
}

void Envelope::setSettings (const EnvelopeSettings& incoming) noexcept
{
    const EnvelopeSettings previous = settings;

    settings.attackSeconds = validated (incoming.attackSeconds, previous.attackSeconds, 0.0f, maxSeconds);
    settings.decaySeconds = validated (incoming.decaySeconds, previous.decaySeconds, 0.0f, maxSeconds);
    settings.sustain = validated (incoming.sustain, previous.sustain, 0.0f, 1.0f);
    settings.releaseSeconds = validated (incoming.releaseSeconds, previous.releaseSeconds, 0.0f, maxSeconds);
    settings.holdSeconds = validated (incoming.holdSeconds, previous.holdSeconds, 0.0f, maxSeconds);
    settings.attackCurve = validated (incoming.attackCurve, previous.attackCurve, -1.0f, 1.0f);
    settings.decayCurve = validated (incoming.decayCurve, previous.decayCurve, -1.0f, 1.0f);
    settings.releaseCurve = validated (incoming.releaseCurve, previous.releaseCurve, -1.0f, 1.0f);
    settings.loop = incoming.loop;

    bool affectsRunningStage = false;
    switch (stage)
    {
        case attack:
            affectsRunningStage = settings.attackSeconds != previous.attackSeconds
                               || settings.attackCurve != previous.attackCurve;
            break;
        case hold:
            affectsRunningStage = settings.holdSeconds != previous.holdSeconds;
            break;
        case decay:
            affectsRunningStage = settings.decaySeconds != previous.decaySeconds
                               || settings.decayCurve != previous.decayCurve
                               || settings.sustain != previous.sustain;
            break;
        case release:
            affectsRunningStage = settings.releaseSeconds != previous.releaseSeconds
                               || settings.releaseCurve != previous.releaseCurve;
            break;
        case sustainStage:
            // A new sustain level is approached over 5 ms instead of jumping.
            if (settings.sustain != previous.sustain)
                sustainGlideRemaining = static_cast<std::int32_t> (std::max (1L, std::lround (sampleRate * 0.005)));
            break;
        default:
            break;
    }

    if (affectsRunningStage)
        rescaleRunningStage();

    updateRampCurve();
}

// Continues the running ramp from the present level to its target over the
// part of the (new) stage length that is left, with the curve spread over that
// remainder.
void Envelope::rescaleRunningStage() noexcept
{
    float seconds = 0.0f;
    float target = 0.0f;

    switch (stage)
    {
        case attack:  seconds = settings.attackSeconds;  target = 1.0f; break;
        case hold:    seconds = settings.holdSeconds;    target = 1.0f; break;
        case decay:   seconds = settings.decaySeconds;   target = settings.sustain; break;
        case release: seconds = settings.releaseSeconds; target = 0.0f; break;
        default: return;
    }

    const std::int32_t newLength = lengthFor (seconds);
    const double share = static_cast<double> (segmentPosition) / static_cast<double> (segmentLength);
    const auto newPosition = static_cast<std::int32_t> (
        std::clamp (std::lround (share * newLength), 0L, static_cast<long> (newLength - 1)));

    segmentTarget = target;
    segmentLength = newLength;
    segmentPosition = newPosition;
    segmentOrigin = newPosition;
    segmentStart = level;
}

int Envelope::getNextValues (float* values, int count) noexcept
{
    int i = 0;
    while (i < count)
    {
        // A plain sustain holds its level to the end of the call.
        if (stage == sustainStage && sustainGlideRemaining == 0 && ! settings.loop)
        {
            level = settings.sustain;
            for (; i < count; ++i)
                values[i] = level;
            return i;
        }

        // Ramp steps short of the one that ends the stage only move along it.
        if ((stage == attack || stage == decay || stage == release) && segmentPosition + 1 < segmentLength)
        {
            const int steps = std::min (count - i, segmentLength - 1 - segmentPosition);
            // A curved ramp finds its lane of bends once for the run.
            auto* const lane = std::abs (rampCurve) > 1.0e-5f ? curvebends::laneFor (rampCurve, rampTag()) : nullptr;
            const float curve = rampCurve;
            const auto bendAt = [lane, curve] (float x, std::int32_t along)
            { return curvebends::bend (lane, x, curve, static_cast<std::uint32_t> (along)); };
            for (int s = 0; s < steps; ++s)
            {
                ++segmentPosition;
                level = rampLevelWith (bendAt);
                values[i++] = level;
            }
            continue;
        }

        // Stage changes, hold and gliding or looping sustains take the single step.
        values[i++] = getNextValue();
        if (stage == idle)
            return i;
    }
    return i;
}

void Envelope::advanceBy (int samples) noexcept
{
    while (samples > 0)
    {
        switch (stage)
        {
            case idle:
                return;

            case sustainStage:
                if (sustainGlideRemaining == 0 && ! settings.loop)
                {
                    level = settings.sustain;
                    return;
                }
                stepSustain();
                --samples;
                break;

            case hold:
            {
                // Every step sets the level to 1; the step that reaches the
                // length enters the decay.
                const int steps = std::clamp (segmentLength - segmentPosition, 1, samples);
                segmentPosition += steps;
                level = 1.0f;
                if (segmentPosition >= segmentLength)
                    enterDecay();
                samples -= steps;
                break;
            }

            default:
            {
                // A ramp: the step on which the position reaches the length
                // finishes it; the ones before leave only their last level.
                const int toFinish = std::max (segmentLength - segmentPosition, 1);
                if (samples < toFinish)
                {
                    segmentPosition += samples;
                    level = rampLevel();
                    return;
                }
                segmentPosition += toFinish;
                finishRamp();
                samples -= toFinish;
                break;
            }
        }
    }
}

float Envelope::getStageProgress() const noexcept
{
    if (stage == idle)
        return 0.0f;
    if (stage == sustainStage)
        return 1.0f;
    return std::clamp (static_cast<float> (segmentPosition) / static_cast<float> (segmentLength), 0.0f, 1.0f);
}
} // namespace kvane
