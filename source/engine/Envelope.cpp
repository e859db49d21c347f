/*
 * Moves a level through attack, hold, decay, sustain and release. Each timed stage is a segment
 * with a start, a target, a length and a position in samples; entering a stage fills these in, and
 * finishing it enters the next. A stage of zero time is skipped within the same call, so one
 * note-on can go straight to sustain. Changes to settings or sample rate refit the segment that is
 * running, while later stages read the settings when they begin.
 */
#include "engine/Envelope.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
constexpr double minSampleRate = 1.0;
constexpr double maxSampleRate = 768000.0;
constexpr float maxSeconds = 60.0f;

// Non-finite values keep the stored one; the rest are clamped.
float validated (float incoming, float stored, float low, float high) noexcept
{
    return std::isfinite (incoming) ? std::clamp (incoming, low, high) : stored;
}
} // namespace

std::int32_t Envelope::lengthFor (float seconds) const noexcept
{
    // 0.005 s at 48 kHz is 240 samples. The minimum of 1 keeps segmentLength usable as a divisor.
    const long samples = std::lround (static_cast<double> (seconds) * sampleRate);
    return static_cast<std::int32_t> (std::max (1L, samples));
}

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

    // Has to come after the glide conversion, which needs the old rate, and before the rescale,
    // whose lengthFor call needs the new one.
    sampleRate = rate;
    rescaleRunningStage();
}

void Envelope::setSettings (const EnvelopeSettings& incoming) noexcept
{
    // The old values serve twice: as fallback for non-finite input and to detect what changed.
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

    // Only settings the current stage depends on count. Rescaling for the others would restart the
    // curve from the present level for no reason.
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

    // rescaleRunningStage leaves rampCurve alone, so a new curve reaches the running ramp here.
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
    // Position 300 of 1000 becomes 600 when the new length is 2000. Stopping at newLength - 1
    // leaves at least one step to reach the target.
    const auto newPosition = static_cast<std::int32_t> (
        std::clamp (std::lround (share * newLength), 0L, static_cast<long> (newLength - 1)));

    segmentTarget = target;
    segmentLength = newLength;
    segmentPosition = newPosition;
    // The origin marks where the remaining ramp begins, matching segmentStart, which is now the
    // present level.
    segmentOrigin = newPosition;
    segmentStart = level;
}

void Envelope::noteOn (bool retrigger) noexcept
{
    // Without retrigger the attack rises from the present level, so a note struck during a release
    // does not drop to 0 first.
    if (retrigger)
        level = 0.0f;

    enterAttack();
}

void Envelope::enterAttack() noexcept
{
    if (isZeroTime (settings.attackSeconds))
    {
        level = 1.0f;
        enterHold();
        return;
    }

    // The whole attack time, whatever level the ramp starts from.
    stage = attack;
    segmentStart = level;
    segmentTarget = 1.0f;
    segmentPosition = 0;
    segmentOrigin = 0;
    sustainGlideRemaining = 0;
    segmentLength = lengthFor (settings.attackSeconds);
    updateRampCurve();
}

void Envelope::enterHold() noexcept
{
    if (isZeroTime (settings.holdSeconds))
    {
        enterDecay();
        return;
    }

    stage = hold;
    segmentStart = level;
    segmentTarget = 1.0f;
    segmentPosition = 0;
    segmentOrigin = 0;
    segmentLength = lengthFor (settings.holdSeconds);
    updateRampCurve();
}

void Envelope::enterDecay() noexcept
{
    sustainGlideRemaining = 0;

    if (isZeroTime (settings.decaySeconds))
    {
        // With no decay the level takes the sustain value at once, and no segment is set up.
        level = settings.sustain;
        stage = sustainStage;
        segmentPosition = 0;
        segmentOrigin = 0;
        updateRampCurve();
        return;
    }

    stage = decay;
    segmentStart = level;
    segmentTarget = settings.sustain;
    segmentPosition = 0;
    segmentOrigin = 0;
    segmentLength = lengthFor (settings.decaySeconds);
    updateRampCurve();
}

void Envelope::noteOff() noexcept
{
    // Relies on the order of the stage values: anything before attack or after sustainStage
    // ignores a note-off.
    if (stage < attack || stage > sustainStage)
        return;

    segmentPosition = 0;
    segmentOrigin = 0;
    sustainGlideRemaining = 0;

    if (isZeroTime (settings.releaseSeconds))
    {
        goIdle();
        return;
    }

    stage = release;
    // The release starts from wherever the level is, even in mid-attack, and still takes the full
    // release time.
    segmentStart = level;
    segmentTarget = 0.0f;
    segmentLength = lengthFor (settings.releaseSeconds);
    updateRampCurve();
}

void Envelope::goIdle() noexcept
{
    stage = idle;
    level = 0.0f;
    segmentStart = 0.0f;
    segmentTarget = 1.0f;
    segmentPosition = 0;
    // A length of 1 rather than 0 keeps divisions by segmentLength valid.
    segmentLength = 1;
    segmentOrigin = 0;
    rampCurve = 0.0f;
}

void Envelope::reset() noexcept
{
    goIdle();
    sustainGlideRemaining = 0;
}

void Envelope::updateRampCurve() noexcept
{
    switch (stage)
    {
        case attack:  rampCurve = settings.attackCurve; break;
        case decay:   rampCurve = settings.decayCurve; break;
        case release: rampCurve = settings.releaseCurve; break;
        default:      rampCurve = 0.0f; break;
    }
}

// x^e for a positive curve (slow start, fast finish), 1 - (1 - x)^e for a
// negative one, with e = 1 + 5 |curve|.
float Envelope::bend (float x, float curve) noexcept
{
    // x has to lie in 0..1, as pow gives NaN for a negative base with a fractional exponent. At x
    // = 0.5 a curve of 0.5 has exponent 3.5 and gives about 0.088, and -0.5 gives about 0.912;
    // curve 0 takes the second form with exponent 1, which is x itself.
    const float exponent = 1.0f + 5.0f * std::abs (curve);
    return curve > 0.0f ? std::pow (x, exponent) : 1.0f - std::pow (1.0f - x, exponent);
}

float Envelope::stepHold() noexcept
{
    ++segmentPosition;
    level = 1.0f;
    if (segmentPosition >= segmentLength)
        enterDecay();
    // Reads level after enterDecay, which sets it to the sustain value when the decay time is
    // zero.
    return level;
}

float Envelope::stepSustain() noexcept
{
    if (sustainGlideRemaining > 0)
    {
        // Dividing by the steps left makes equal steps: from 0.8 to 0.4 with 4 left the level goes
        // 0.7, 0.6, 0.5, 0.4.
        level += (settings.sustain - level) / static_cast<float> (sustainGlideRemaining);
        --sustainGlideRemaining;
    }
    else
    {
        level = settings.sustain;
    }

    // A looping envelope spends one step in sustain, then rises again from
    // where it is, without dropping to 0.
    if (settings.loop)
        enterAttack();
    return level;
}

// The step on which a ramp reaches its length lands exactly on its target.
float Envelope::finishRamp() noexcept
{
    // Set before the stage changes, because the next segment starts from level. A following
    // zero-time stage may overwrite it, so the value returned can already be the sustain level.
    level = segmentTarget;

    if (stage == attack)
        enterHold();
    else if (stage == decay)
    {
        stage = sustainStage;
        sustainGlideRemaining = 0;
        updateRampCurve();
    }
    else
        goIdle();

    return level;
}

float Envelope::getStageProgress() const noexcept
{
    if (stage == idle)
        return 0.0f;
    if (stage == sustainStage)
        return 1.0f;
    // Position counts from the start of the stage, not from segmentOrigin, so a rescale keeps the
    // progress about where it was.
    return std::clamp (static_cast<float> (segmentPosition) / static_cast<float> (segmentLength), 0.0f, 1.0f);
}
} // namespace kvane
