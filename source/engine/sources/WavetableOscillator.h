#pragma once

#include "engine/sources/FmOperators.h"
#include "engine/sources/OscillatorMath.h"
#include "engine/sources/UnisonLanes.h"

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
    static constexpr int framesStride = 11 * 2049; // floats from one frame to the next in a bank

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

    // True while the engine is not the Wavetable one: its samples read no
    // position, and renderShapedRun may stand in for renderSample.
    bool runsShapedEngine() const noexcept { return engine != wavetable; }
    // Exactly count calls of renderSample (any position, phase offset
    // phaseOffsets[t * offsetStride] or 0 where there are none, warpMode,
    // warpAmounts[t] or warpAmount where there are none, fmIndexOffset) in a
    // row, sample t into out[t * outStride], for an oscillator that runs a
    // shaped engine. The FM engine without drift hands the run to its
    // operators' run.
    void renderShapedRun (const float* phaseOffsets, int offsetStride, int warpMode, float warpAmount,
                          const float* warpAmounts, float fmIndexOffset, int count, float* out, int outStride) noexcept;

    // Exactly count calls of renderSample (position, 0.0, warpOff, 0.0f,
    // 0.0f) in a row, sample t into out[t] (the sub oscillator's samples).
    void renderPlainRun (float position, int count, float* out) noexcept;

    // True while a sample is the plain read of the bank's frames: the
    // Wavetable engine with frames and no engine-switch declick running. Its
    // running state is then only the phase (and the last output, which a
    // later engine switch declicks from).
    bool runsPlainWavetable() const noexcept
    {
        return engine == wavetable && bank != nullptr && frameCount > 0 && ! declickPending && declickOffset == 0.0f;
    }
    // Moves the phase on by one sample exactly as renderSample would, without
    // reading the tables; only for a copy that runs the plain read and whose
    // output nobody hears (its last output is left as it was).
    void advanceSilently() noexcept
    {
        phase += phaseIncrement;
        wrapped = phase >= 1.0;
        if (wrapped)
            phase = oscmath::wrapUnit (phase);
    }
    // count advanceSilently steps in one call: the same phase at the end.
    void advanceSilently (int count) noexcept
    {
        if (count <= 0)
            return;
        const double before = unisonlanes::stepPhase (phase, phaseIncrement, count);
        wrapped = before + phaseIncrement >= 1.0;
    }
    // For a holder that runs the plain read itself (several copies in vector
    // lanes): hands the copy the phase and last output it has reached, before
    // the copy renders a sample or changes engine.
    void setRunningState (double newPhase, float newLastOutput) noexcept
    {
        phase = newPhase;
        lastOutput = newLastOutput;
    }
    float getLastOutput() const noexcept { return lastOutput; }
    int getFrameCount() const noexcept { return frameCount; }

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

    // Frames A and B around a position (0-1 over the frames; NaN reads as 0)
    // in a bank of frameCount frames, and the blend between them.
    static void framesAround (int frameCount, float position, int& frameA, int& frameB, float& blend) noexcept;

    // The warp of a phase in [0, 1) by mode and amount (0..1).
    static double warpPhase (double p, int warpMode, float warpAmount) noexcept;

private:
    float renderSampleGeneral (float position, double phaseOffset, int warpMode, float warpAmount, float fmIndexOffset) noexcept;
    KVANE_FORCE_INLINE float renderShapedSample (double phaseOffset, int warpMode, float warpAmount, float fmIndexOffset) noexcept;
    // The start of a shaped run through the wide kernels, where they run and
    // the engine is Vintage, Hard Digital or Electric: how many samples it
    // rendered (0 where it does not apply).
    int renderShapedSpans (const float* phaseOffsets, int offsetStride, int warpMode, float warpAmount,
                           const float* warpAmounts, int count, float* out, int outStride) noexcept;
    void renderSteadyFmRun (const float* phaseOffsets, int offsetStride, float fmIndexOffset, int count, float* out,
                            int outStride) noexcept;
    float readWavetable (double p, float position) noexcept;
    void updateFastPath() noexcept;
    void moveFrameSelection (float position) noexcept;
    KVANE_FORCE_INLINE float renderShapedEngine (double p, double& increment, double phaseOffset, float fmIndexOffset) noexcept;
    float applyDeclick (float sample) noexcept;
    void finishRun (float* out, int count, int outStride) noexcept;
    KVANE_FORCE_INLINE float finishSample (float sample, double increment) noexcept;
    void selectFrames (float position) noexcept;
    void placeFrames (float position) noexcept;

    // What the inline path reads and writes on every sample comes first, so
    // a copy costs one or two cache lines rather than three when many voices
    // of unison copies run through the cache.
    double phase = 0.0;
    double phaseIncrement = 0.0;
    const float* tableA = nullptr;
    const float* tableB = nullptr;
    const float* levelBase = nullptr; // frame 0 at the level in use
    float frameBlend = 0.0f;
    float lastOutput = 0.0f;
    // The selection key: the mip level and position the frame selection was
    // made for. A new bank or level marks the selection stale instead of being
    // compared on every sample.
    float keyPosition = 0.0f;
    int frameCount = 0;
    int frameA = 0, frameB = 0;
    bool wavetableFastPath = false; // engine 0 with frames, a fresh selection and no declick running
    bool wrapped = false;
    bool selectionStale = true;

    const WavetableBank* bank = nullptr;
    double sampleRate = 44100.0;
    double frequency = 440.0;
    int mipLevel = 0;
    int levelInUse = 0;
    int keyMipLevel = -1;
    int engine = wavetable;
    int sourceShape = saw;
    float character = 0.35f;
    float drift = 0.0f;
    // A note start writes these beside the phase and the pitch above, and
    // sixteen notes at once start 512 copies whose lines come cold from
    // memory: the operators (which only FM reads) come after them, so a
    // copy's start touches three lines rather than five.
    bool noteActive = false;
    bool declickPending = false;
    float smoothedCharacter = 0.35f, smoothedDrift = 0.0f;
    float smoothing = 0.001f;
    float declickOffset = 0.0f;
    double driftPhase1 = 0.0, driftPhase2 = 0.217;
    double driftIncrement1 = 0.137 / 44100.0, driftIncrement2 = 0.100147 / 44100.0;
    FmOperatorBlock fm;
};

// A new position at an unchanged level and bank: the frame selection of
// Frames A and B around a position (0-1 over the frames; NaN reads as 0) and
// the blend between them.
inline void WavetableOscillator::placeFrames (float position) noexcept
{
    framesAround (frameCount, position, frameA, frameB, frameBlend);
}

inline void WavetableOscillator::framesAround (int frameCount, float position, int& frameA, int& frameB, float& blend) noexcept
{
    if (frameCount < 2)
    {
        frameA = frameB = 0;
        blend = 0.0f;
        return;
    }

    const int last = frameCount - 1;
    const float clamped = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);
    const float s = static_cast<float> (last) * clamped;
    frameA = std::clamp (static_cast<int> (s), 0, last);
    frameB = std::min (frameA + 1, last);
    blend = s - static_cast<float> (frameA);
}

// selectFrames without the level and bank bookkeeping, cheap enough for a
// position modulated on every sample.
inline void WavetableOscillator::moveFrameSelection (float position) noexcept
{
    if (frameCount >= 2)
    {
        placeFrames (position);
        tableA = levelBase + static_cast<std::ptrdiff_t> (frameA) * framesStride;
        tableB = levelBase + static_cast<std::ptrdiff_t> (frameB) * framesStride;
    }
    keyPosition = position;
}

// The common case, the Wavetable engine at an unchanged frame selection with
// no warp and no declick running, is inline so a caller's loop spends a few
// operations on it; every other case goes through the out-of-line general path,
// which gives the same result for this case too.
inline float WavetableOscillator::renderSample (float position, double phaseOffset, int warpMode, float warpAmount,
                                                float fmIndexOffset) noexcept
{
    if (! (wavetableFastPath && warpMode == warpOff))
        return renderSampleGeneral (position, phaseOffset, warpMode, warpAmount, fmIndexOffset);

    if (position != keyPosition)
        moveFrameSelection (position);

    double p = phase + phaseOffset;
    if (! (p >= 0.0 && p < 1.0))
        p = std::isfinite (p) ? oscmath::wrapUnit (p) : phase; // a non-finite offset counts as none

    const double x = p * 2048.0;
    // Phase exactly 1.0 (the wrap of a tiny negative value) reads index 2047
    // at fraction 1: the guard sample, equal to phase 0.
    const int i = std::min (static_cast<int> (x), 2047);
    const float f = static_cast<float> (x - i);

    // With one frame, table B is table A and the blend 0: b - a is exactly 0.
    const float a = tableA[i] + (tableA[i + 1] - tableA[i]) * f;
    const float b = tableB[i] + (tableB[i + 1] - tableB[i]) * f;
    const float sample = a + (b - a) * frameBlend;

    lastOutput = sample;
    phase += phaseIncrement;
    wrapped = phase >= 1.0;
    if (wrapped)
        phase = oscmath::wrapUnit (phase);

    return sample;
}
} // namespace kvane
