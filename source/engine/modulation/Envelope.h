#pragma once

#include "engine/modulation/CurveBend.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kvane
{
// What an owner hands to an envelope: times in seconds, sustain 0..1, curves
// -1..1 (0 linear, positive slow start, negative fast start).
struct EnvelopeSettings
{
    float attackSeconds = 0.01f;
    float decaySeconds = 0.15f;
    float sustain = 0.75f;
    float releaseSeconds = 0.25f;
    float holdSeconds = 0.0f;
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
    bool loop = false;
};

// Attack, hold, decay, sustain, release contour with a curve per ramp and an
// optional loop, one step per call. Settings and rate changes never restart a
// stage: they rescale it in place so the output stays continuous.
class Envelope
{
public:
    enum Stage : std::int32_t
    {
        idle = 0,
        attack = 1,
        hold = 2,
        decay = 3,
        sustainStage = 4,
        release = 5
    };

    void prepare (double newSampleRate) noexcept;
    void setSettings (const EnvelopeSettings& newSettings) noexcept;

    void noteOn (bool retrigger) noexcept;
    // Releases from the level the envelope stands at, on any step (a note
    // too short to be heard is made longer before it gets here).
    void noteOff() noexcept;
    void reset() noexcept;

    float getNextValue() noexcept;

    // Moves on as many steps as that many getNextValue() calls, for samples
    // nobody reads: a ramp, a hold or a plain sustain is crossed in one go
    // (a ramp's level depends on its position alone), so only stage changes,
    // sustain glides and loops cost a step each.
    void advanceBy (int samples) noexcept;

    // Up to count steps in one call: values[i] is what the (i + 1)-th
    // getNextValue() call would give. Stops after the step on which the
    // envelope falls idle and returns the steps taken, so the caller sees
    // where the sound ends.
    int getNextValues (float* values, int count) noexcept;
    // While a plain sustain holds (no glide to a new level, no loop), any
    // number of steps give its level: true takes them, held getting the
    // level getNextValues would give for each; false takes none.
    bool takeHeldSteps (float& held) noexcept
    {
        if (! (stage == sustainStage && sustainGlideRemaining == 0 && ! settings.loop))
            return false;
        level = settings.sustain;
        held = level;
        return true;
    }

    // The levels of the running ramp's next steps short of the one that ends
    // its stage, up to most of them, as that many getNextValue() calls would
    // give them, without taking them: 0 outside a ramp or on its last step.
    int rampLevelsAhead (float* values, int most) const noexcept;
    // Takes the next of those steps, whose level rampLevelsAhead gave.
    void takeRampStep (float stepLevel) noexcept
    {
        ++segmentPosition;
        level = stepLevel;
    }
    // Steps taken in the running stage (moves with every step of a ramp).
    std::int32_t getStagePosition() const noexcept { return segmentPosition; }

    float getLevel() const noexcept { return level; }
    int getStage() const noexcept { return stage; }
    float getStageProgress() const noexcept;
    bool isActive() const noexcept { return stage != idle; }
    bool isReleasing() const noexcept { return stage == release; }

    const EnvelopeSettings& getSettings() const noexcept { return settings; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    static bool isZeroTime (float seconds) noexcept { return seconds <= 1.0e-5f; }
    std::int32_t lengthFor (float seconds) const noexcept;

    void enterAttack() noexcept;
    void enterHold() noexcept;
    void enterDecay() noexcept;
    void goIdle() noexcept;
    void enterRelease() noexcept;
    void rescaleRunningStage() noexcept;
    void updateRampCurve() noexcept;

    // The steps that are not taken on most samples, out of line.
    float stepHold() noexcept;
    float stepSustain() noexcept;
    float finishRamp() noexcept;
    float rampLevel() const noexcept;
    template <typename Bend>
    float rampLevelWith (Bend bendAt) const noexcept { return rampLevelAt (segmentPosition, bendAt); }
    template <typename Bend>
    float rampLevelAt (std::int32_t position, Bend bendAt) const noexcept;
    // The bends of the running ramp are kept by its curve and its span of
    // steps, each at its step along the ramp.
    std::uint32_t rampTag() const noexcept { return static_cast<std::uint32_t> (segmentLength - segmentOrigin); }
    float bendAlone (float x, std::int32_t along) const noexcept
    {
        return curvebends::bendAlone (x, rampCurve, rampTag(), static_cast<std::uint32_t> (along));
    }

    double sampleRate = 44100.0;
    EnvelopeSettings settings;
    std::int32_t stage = idle;
    float level = 0.0f;
    float segmentStart = 0.0f;
    float segmentTarget = 1.0f;
    std::int32_t segmentPosition = 0;
    std::int32_t segmentLength = 1;
    std::int32_t segmentOrigin = 0;
    std::int32_t sustainGlideRemaining = 0;
    float rampCurve = 0.0f; // the curve of the running ramp (attack, decay or release)
};

inline std::int32_t Envelope::lengthFor (float seconds) const noexcept
{
    // lround (halves away from zero) for the non-negative products here, done
    // inline: the fraction x - trunc (x) is exact.
    const double x = static_cast<double> (seconds) * sampleRate;
    auto samples = static_cast<std::int64_t> (x);
    if (x - static_cast<double> (samples) >= 0.5)
        ++samples;
    return static_cast<std::int32_t> (std::max<std::int64_t> (1, samples));
}

inline void Envelope::noteOn (bool retrigger) noexcept
{
    if (retrigger)
        level = 0.0f;

    enterAttack();
}

inline void Envelope::enterAttack() noexcept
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

inline void Envelope::enterHold() noexcept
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

inline void Envelope::enterDecay() noexcept
{
    sustainGlideRemaining = 0;

    if (isZeroTime (settings.decaySeconds))
    {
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

inline void Envelope::noteOff() noexcept
{
    enterRelease();
}

inline void Envelope::enterRelease() noexcept
{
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
    segmentStart = level;
    segmentTarget = 0.0f;
    segmentLength = lengthFor (settings.releaseSeconds);
    updateRampCurve();
}

inline void Envelope::goIdle() noexcept
{
    stage = idle;
    level = 0.0f;
    segmentStart = 0.0f;
    segmentTarget = 1.0f;
    segmentPosition = 0;
    segmentLength = 1;
    segmentOrigin = 0;
    rampCurve = 0.0f;
}

inline void Envelope::reset() noexcept
{
    goIdle();
    sustainGlideRemaining = 0;
}

inline void Envelope::updateRampCurve() noexcept
{
    switch (stage)
    {
        case attack:  rampCurve = settings.attackCurve; break;
        case decay:   rampCurve = settings.decayCurve; break;
        case release: rampCurve = settings.releaseCurve; break;
        default:      rampCurve = 0.0f; break;
    }
}

inline float Envelope::stepHold() noexcept
{
    ++segmentPosition;
    level = 1.0f;
    if (segmentPosition >= segmentLength)
        enterDecay();
    return level;
}

inline float Envelope::stepSustain() noexcept
{
    if (sustainGlideRemaining > 0)
    {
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
inline float Envelope::finishRamp() noexcept
{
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

// Inline so the owner's sample loop carries the envelope in registers: idle,
// a plain sustain and a ramp step that does not end its stage cost a few
// operations; every stage change goes through the out-of-line helpers.
inline float Envelope::getNextValue() noexcept
{
    switch (stage)
    {
        case idle:
            return 0.0f;

        case sustainStage:
            if (sustainGlideRemaining == 0 && ! settings.loop)
            {
                level = settings.sustain;
                return level;
            }
            return stepSustain();

        case hold:
            return stepHold();

        default:
            break;
    }

    // Attack, decay and release ramps.
    if (++segmentPosition >= segmentLength)
        return finishRamp();

    level = rampLevel();
    return level;
}

// The level of a ramp at its present position, the bend of a curved one
// taken from bendAt (x, steps along the ramp).
template <typename Bend>
inline float Envelope::rampLevelAt (std::int32_t position, Bend bendAt) const noexcept
{
    const std::int32_t along = position - segmentOrigin;
    float x = static_cast<float> (along) / static_cast<float> (segmentLength - segmentOrigin);
    x = std::clamp (x, 0.0f, 1.0f);

    if (std::abs (rampCurve) > 1.0e-5f)
        x = bendAt (x, along);

    return segmentStart + (segmentTarget - segmentStart) * x;
}

// Inline, so that a caller outside a ramp (a sustain) pays only the question.
inline int Envelope::rampLevelsAhead (float* values, int most) const noexcept
{
    if (! ((stage == attack || stage == decay || stage == release) && segmentPosition + 1 < segmentLength))
        return 0;
    // rampLevelAt's steps with the ramp's terms held in registers (the stores
    // could otherwise be this envelope's own floats, which would be loaded
    // again after each), and the lane of bends found once for them all.
    const int steps = std::min (most, segmentLength - 1 - segmentPosition);
    const float start = segmentStart, span = segmentTarget - segmentStart, curve = rampCurve;
    const float length = static_cast<float> (segmentLength - segmentOrigin);
    const std::int32_t first = segmentPosition + 1 - segmentOrigin;
    const auto along = [&] (int s, std::int32_t& a)
    {
        a = first + s;
        return std::clamp (static_cast<float> (a) / length, 0.0f, 1.0f);
    };
    std::int32_t a = 0;
    if (! (std::abs (curve) > 1.0e-5f))
        for (int s = 0; s < steps; ++s)
            values[s] = start + span * along (s, a);
    else if (auto* const lane = curvebends::laneFor (curve, rampTag()))
        for (int s = 0; s < steps; ++s)
        {
            const float x = along (s, a);
            values[s] = start + span * lane->bend (x, static_cast<std::uint32_t> (a));
        }
    else
        for (int s = 0; s < steps; ++s)
            values[s] = start + span * curveBend (along (s, a), curve);
    return steps;
}

inline float Envelope::rampLevel() const noexcept
{
    return rampLevelWith ([this] (float x, std::int32_t along) { return bendAlone (x, along); });
}
} // namespace kvane
