#pragma once

#include "engine/snapshot/EngineParametersScene.h"
#include "engine/modulation/RepeatedAddition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <xmmintrin.h>

namespace kvane
{
// The engine's one generator that moves the vector position by itself: every
// sample an X and a Y offset (each within -0.5..0.5 times its depth) along one
// of four paths, free-running in Hz or synced to the tempo.
//
// It runs whether enabled or not; switching it off only mutes its outputs, so
// switching it on again continues from the running position.
class VectorMotion
{
public:
    enum Shape : std::int32_t
    {
        orbit = 0,
        figureEight = 1,
        diamond = 2,
        randomSmooth = 3
    };

    struct Output
    {
        float x = 0.0f;
        float y = 0.0f;
        float phase = 0.0f;
    };

    VectorMotion() noexcept { updateIncrement(); }

    void prepare (double newSampleRate) noexcept;
    // Back to the start of the cycle and the initial random state.
    void reset() noexcept;
    // Copies and clamps the vector motion fields of a snapshot.
    void setSettings (const VectorMotionSettings& newSettings) noexcept;
    // The host hands the tempo on every block (inline, as it is nearly
    // always the same); the increment follows only a change (every other
    // input of it recomputes it when it changes).
    void setTempo (double bpm) noexcept
    {
        if (std::isnan (bpm))
            return;
        const double clamped = std::clamp (bpm, 20.0, 400.0);
        if (clamped == tempoBpm)
            return;
        tempoBpm = clamped;
        updateIncrement();
    }
    // Restarts the cycle on a note on when the retrigger mode asks for it.
    void retrigger() noexcept;

    // Advances one sample.
    Output tick() noexcept;

    // Switched off on a path other than the random one, a sample moves only
    // the cycle position: the outputs are 0 and nothing else carries state.
    // advanceMuted then moves on one sample exactly as tick does, leaving the
    // phase output to settleMuted, which makes the output the last tick would
    // have returned.
    bool isMuted() const noexcept { return ! settings.vectorMotionEnabled && settings.vectorMotionShape != randomSmooth; }
    void advanceMuted() noexcept
    {
        cyclePosition += increment;
        while (cyclePosition >= 1.0)
            cyclePosition -= 1.0;
        while (cyclePosition < 0.0)
            cyclePosition += 1.0;
    }
    // As many advanceMuted() calls; the additions between wraps are taken in
    // whole runs (RepeatedAddition.h).
    void advanceMutedBy (int samples) noexcept
    {
        while (samples > 0)
        {
            if (increment > 0.0 && cyclePosition >= 0.0)
                samples -= addRepeatedly (cyclePosition, increment, samples, 1.0);
            if (samples > 0)
            {
                advanceMuted();
                --samples;
            }
        }
    }
    const Output& settleMuted() noexcept;

    const Output& getOutput() const noexcept { return output; }
    double getTempo() const noexcept { return tempoBpm; }
    double getCyclePosition() const noexcept { return cyclePosition; }
    const VectorMotionSettings& getSettings() const noexcept { return settings; }

    // The length of one cycle in quarter notes for a sync rate index; 4 for
    // indexes outside the list.
    static double syncRateQuarterNotes (int index) noexcept;

private:
    static constexpr std::uint32_t initialSeed = 1562324423u;
    static constexpr float initialToX = -0.94773269f;
    static constexpr float initialToY = -0.27248609f;

    float nextRandom() noexcept;
    // The cycle moves by increment every sample; it follows the rate
    // settings, the tempo and the sample rate, none of which changes within
    // a block.
    void updateIncrement() noexcept;
    double phaseAt (double position) const noexcept;
    void drawRandomTarget() noexcept;

    double sampleRate = 44100.0;
    double tempoBpm = 120.0;
    VectorMotionSettings settings;
    Output output;
    double cyclePosition = 0.0;
    double increment = 0.0;
    std::uint32_t motionSeed = initialSeed;
    float randomFromX = 0.0f;
    float randomFromY = 0.0f;
    float randomToX = initialToX;
    float randomToY = initialToY;
};

// Gains of the four corner oscillators A (top left), B (top right), C (bottom
// left) and D (bottom right) for a vector position and an amount: amount 0
// leaves all four at 1, amount 1 is the equal-power crossfade of the default
// corners (the squares sum to 1). Pure; any thread. Inline: a voice whose
// vector position moves takes these on every internal sample, where a call
// of its own costs about as much as the gains.
inline std::array<float, 4> computeVectorCornerGains (float x, float y, float amount) noexcept
{
    // x, y and the amount side by side, each held to 0..1, and 0 for a value
    // that is not a number, so a bad input lands on a corner instead of
    // spreading through the gains: the minimum with 1 keeps a NaN, the
    // maximum with 0 then turns it to 0. A -0 comes out as +0, which gives
    // the same gains (a product of 0 counts as none, and 0 times the amount
    // adds nothing to 1).
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps (1.0f);
    const __m128 unit = _mm_max_ps (_mm_min_ps (one, _mm_setr_ps (x, y, amount, 0.0f)), zero);
    const __m128 xs = _mm_shuffle_ps (unit, unit, _MM_SHUFFLE (0, 0, 0, 0));
    const __m128 ys = _mm_shuffle_ps (unit, unit, _MM_SHUFFLE (1, 1, 1, 1));
    const __m128 a = _mm_shuffle_ps (unit, unit, _MM_SHUFFLE (2, 2, 2, 2));

    // The four corners side by side: (1 - x, x, 1 - x, x) times
    // (y, y, 1 - y, 1 - y). The lanes' square roots round as the scalar one
    // does; a product at or below 0 gives 0.
    const __m128 products = _mm_mul_ps (_mm_unpacklo_ps (_mm_sub_ps (one, xs), xs), _mm_movelh_ps (ys, _mm_sub_ps (one, ys)));
    const __m128 positive = _mm_cmpgt_ps (products, zero);
    const __m128 raw = _mm_and_ps (positive, _mm_sqrt_ps (_mm_and_ps (positive, products)));
    std::array<float, 4> gains;
    _mm_storeu_ps (gains.data(), _mm_add_ps (_mm_mul_ps (_mm_sub_ps (raw, one), a), one));
    return gains;
}
} // namespace kvane
