#pragma once

#include "engine/FmOperators.h"
#include "engine/OscillatorMath.h"

#include <algorithm>

namespace kvane
{
class WavetableBank;

// The per-oscillator engine choice as the parameter snapshot carries it (an
// oscillatorEngines entry).
struct OscillatorEngineSettings
{
    int engine = 0;        // 0 Wavetable, 1 Vintage, 2 Hard Digital, 3 Electric, 4 FM Operators
    int sourceShape = 0;   // 0 Saw, 1 Pulse, 2 Triangle, 3 Sine (engines 1 to 3)
    float character = 0.35f;
    float drift = 0.0f;    // cents, 0..12
};

// One band-limited oscillator, one sample per call. Engine 0 reads the bank's
// frames at the mip level that suits the pitch; engines 1 to 3 build a basic
// shape with polynomial step corrections; engine 4 is a four-operator phase
// modulation block. The bank is not owned: the holder keeps it alive.
class WavetableOscillator
{
public:
    enum Engine
    {
        wavetable = 0,
        vintage = 1,
        hardDigital = 2,
        electric = 3,
        fmOperators = 4
    };

    enum SourceShape
    {
        saw = 0,
        pulse = 1,
        triangleShape = 2,
        sineShape = 3
    };

    enum WarpMode
    {
        warpOff = 0,
        bendPlus = 1,
        bendMinus = 2,
        asym = 3,
        pwm = 4,
        fold = 5
    };

    void prepare (double newSampleRate, const WavetableBank* newBank) noexcept;
    void setFrequency (double hz) noexcept;
    void resetPhase (double startPhase) noexcept;
    void setEngineSettings (const OscillatorEngineSettings& settings, const FmSettings& fm) noexcept;
    void startNote (bool retrigger) noexcept;
    void releaseNote() noexcept;
    void reset() noexcept;

    float renderSample (float position, double phaseOffset, int warpMode, float warpAmount, float fmIndexOffset) noexcept;

    bool hasWrapped() const noexcept { return wrapped; }
    double getPhase() const noexcept { return phase; }
    double getFrequency() const noexcept { return frequency; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMipLevel() const noexcept { return mipLevel; }
    int getEngine() const noexcept { return engine; }
    int getFrameA() const noexcept { return frameA; }
    int getFrameB() const noexcept { return frameB; }
    float getFrameBlend() const noexcept { return frameBlend; }
    bool isNoteActive() const noexcept { return noteActive; }
    const WavetableBank* getBank() const noexcept { return bank; }
    const FmOperatorBlock& getFmBlock() const noexcept { return fm; }

    // The warp of a phase in [0, 1) by mode and amount (0..1).
    static double warpPhase (double p, int warpMode, float warpAmount) noexcept;

private:
    float readWavetable (double p, float position) noexcept;
    float renderShapedEngine (double p, double& increment, double phaseOffset, float fmIndexOffset) noexcept;
    float applyDeclick (float sample) noexcept;
    void selectFrames (float position) noexcept;

    const WavetableBank* bank = nullptr;
    double sampleRate = 44100.0;
    double frequency = 440.0;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    int mipLevel = 0;
    int levelInUse = 0;
    int frameA = 0, frameB = 0;
    int frameCount = 0;
    float frameBlend = 0.0f;
    int keyFrameCount = -1, keyMipLevel = -1;
    float keyPosition = 0.0f;
    bool selectionStale = true; // frame count or mip level moved since the last selection
    bool wrapped = false;
    int engine = wavetable;
    int sourceShape = saw;
    float character = 0.35f;
    float drift = 0.0f;
    FmOperatorBlock fm;
    bool noteActive = false;
    bool declickPending = false;
    float smoothedCharacter = 0.35f, smoothedDrift = 0.0f;
    float smoothing = 0.001f;
    float lastOutput = 0.0f;
    float declickOffset = 0.0f;
    double driftPhase1 = 0.0, driftPhase2 = 0.217;
    double driftIncrement1 = 0.137 / 44100.0, driftIncrement2 = 0.100147 / 44100.0;
    const float* tableA = nullptr;
    const float* tableB = nullptr;
};

// The per-sample path is inline so that a caller's loop keeps the oscillator's
// state in registers; everything that is not needed every sample (frame
// selection, the shaped engines, warps, the declick) stays out of line.
inline float WavetableOscillator::readWavetable (double p, float position) noexcept
{
    if (selectionStale || keyPosition != position)
        selectFrames (position);

    if (frameCount == 0)
        return 0.0f;

    const double x = p * 2048.0;
    // Phase exactly 1.0 (a wrap of a tiny negative value, or the fold warp)
    // reads index 2047 at fraction 1: the guard sample, equal to phase 0.
    const int i = std::min (static_cast<int> (x), 2047);
    const float f = static_cast<float> (x - i);

    const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
    if (frameCount < 2)
        return a;

    const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
    return a + (b - a) * frameBlend;
}

inline float WavetableOscillator::renderSample (float position, double phaseOffset, int warpMode, float warpAmount,
                                                float fmIndexOffset) noexcept
{
    double increment = phaseIncrement;
    float sample;

    if (engine == wavetable)
    {
        if (bank == nullptr)
            return 0.0f; // nothing advances

        double p = phase + phaseOffset;
        if (! (p >= 0.0 && p < 1.0))
            p = std::isfinite (p) ? oscmath::wrapUnit (p) : phase; // a non-finite offset counts as none

        if (warpMode != warpOff)
        {
            p = warpPhase (p, warpMode, warpAmount);
            if (! (p >= 0.0 && p < 1.0))
                p = oscmath::wrapUnit (p);
        }

        sample = readWavetable (p, position);
    }
    else
    {
        double p = phase + phaseOffset;
        if (! (p >= 0.0 && p < 1.0))
            p = std::isfinite (p) ? oscmath::wrapUnit (p) : phase;

        if (warpMode != warpOff && engine != fmOperators)
            p = warpPhase (p, warpMode, warpAmount);

        sample = renderShapedEngine (p, increment, std::isfinite (phaseOffset) ? phaseOffset : 0.0, fmIndexOffset);
    }

    if (declickPending || declickOffset != 0.0f)
        sample = applyDeclick (sample);

    lastOutput = sample;
    phase += increment;
    wrapped = phase >= 1.0;
    if (wrapped)
        phase = oscmath::wrapUnit (phase);

    return sample;
}
} // namespace kvane
