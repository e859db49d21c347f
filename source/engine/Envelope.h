#pragma once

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
    void noteOff() noexcept;
    void reset() noexcept;

    float getNextValue() noexcept;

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
    void rescaleRunningStage() noexcept;
    void updateRampCurve() noexcept;

    // The steps that are not taken on most samples, out of line.
    float stepHold() noexcept;
    float stepSustain() noexcept;
    float finishRamp() noexcept;
    static float bend (float x, float curve) noexcept;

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

    float x = static_cast<float> (segmentPosition - segmentOrigin) / static_cast<float> (segmentLength - segmentOrigin);
    x = std::clamp (x, 0.0f, 1.0f);

    if (std::abs (rampCurve) > 1.0e-5f)
        x = bend (x, rampCurve);

    level = segmentStart + (segmentTarget - segmentStart) * x;
    return level;
}
} // namespace kvane
