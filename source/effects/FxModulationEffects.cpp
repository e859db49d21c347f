/*
 * Runs the chorus, dimension, flanger and phaser one stereo sample at a time. In each,
 * applySettings clamps the settings and hands them to ramps as targets, and process draws one
 * value from every ramp, so changes glide in. The first three read modulated taps from delay lines
 * before storing the new sample; the phaser sends the signal through a cascade of all-pass stages
 * instead. prepare must run before process, since it sets the sample rate and allocates the lines,
 * and it ends in reset, which clears the state and puts the ramps straight on the current
 * settings.
 */
#include "effects/FxModulationEffects.h"

#include "effects/FxDsp.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace kvane
{
// These limits also bound the delay a tap can ask for, so raising depthMs or delayMs means
// checking the line length chosen in prepare.
template <>
FxChorusSettings FxStereoModDelay<FxChorusSettings>::clamped (FxChorusSettings s) noexcept
{
    s.rateHz = std::clamp (s.rateHz, 0.01f, 8.0f);
    s.depthMs = std::clamp (s.depthMs, 0.0f, 20.0f);
    s.delayMs = std::clamp (s.delayMs, 1.0f, 35.0f);
    s.feedback = std::clamp (s.feedback, -0.8f, 0.8f);
    s.mix = std::clamp (s.mix, 0.0f, 1.0f);
    return s;
}

// The order here is the ramp order: process reads the same values back by index, so both must
// change together.
template <>
std::array<float, 5> FxStereoModDelay<FxChorusSettings>::targetsOf (const FxChorusSettings& s) noexcept
{
    return { s.rateHz, s.depthMs, s.delayMs, s.feedback, s.mix };
}

template <>
FxDimensionSettings FxStereoModDelay<FxDimensionSettings>::clamped (FxDimensionSettings s) noexcept
{
    s.rateHz = std::clamp (s.rateHz, 0.03f, 2.0f);
    s.depthMs = std::clamp (s.depthMs, 0.0f, 6.0f);
    s.delayMs = std::clamp (s.delayMs, 6.0f, 30.0f);
    s.width = std::clamp (s.width, 0.0f, 1.0f);
    s.mix = std::clamp (s.mix, 0.0f, 1.0f);
    return s;
}

// Index 3 carries width here, where the chorus has feedback.
template <>
std::array<float, 5> FxStereoModDelay<FxDimensionSettings>::targetsOf (const FxDimensionSettings& s) noexcept
{
    return { s.rateHz, s.depthMs, s.delayMs, s.width, s.mix };
}

template <typename Settings>
void FxStereoModDelay<Settings>::prepareLines (double newSampleRate, double maxSeconds, float rampSeconds) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    // The 8 extra samples leave room beyond the longest delay and keep the line from being empty
    // at a very low rate.
    const auto n = static_cast<std::size_t> (maxSeconds * sampleRate) + 8;
    leftLine.assign (n, 0.0f);
    rightLine.assign (n, 0.0f);
    for (auto& ramp : ramps)
        ramp.reset (sampleRate, rampSeconds);
    // Comes last, so that the ramps take the current settings as their values after their new
    // length is set, with no glide at the start.
    reset();
}

template <typename Settings>
void FxStereoModDelay<Settings>::applySettings (const Settings& newSettings) noexcept
{
    settings = clamped (newSettings);
    const auto targets = targetsOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setTargetValue (targets[i]);
}

template <typename Settings>
void FxStereoModDelay<Settings>::reset() noexcept
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    writePosition = 0;
    lfoPhase = 0.0;
    const auto targets = targetsOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setCurrentAndTargetValue (targets[i]);
}

// Positions count back from writePosition, the slot about to be overwritten, so process has to
// read before it stores and advances.
template <typename Settings>
float FxStereoModDelay<Settings>::readInterpolated (const std::vector<float>& line, float delaySamples) const noexcept
{
    return fxReadInterpolated (line, writePosition, delaySamples);
}

// The shared member bodies exist only in this file, so both versions are instantiated here, after
// the specialisations they use.
template class FxStereoModDelay<FxChorusSettings>;
template class FxStereoModDelay<FxDimensionSettings>;

void FxChorus::prepare (double newSampleRate) noexcept
{
    // The longest tap is 35 + 20 = 55 ms, which fits the 60 ms line: at 48 kHz, 2640 of 2888
    // samples.
    prepareLines (newSampleRate, 0.06, 0.030f);
}

void FxChorus::process (float& left, float& right) noexcept
{
    // While disabled, the input passes unchanged, and the ramps, LFO and lines stand still until
    // the effect is enabled again.
    if (! settings.enabled || leftLine.empty())
        return;

    const float rate = ramps[0].getNextValue();
    const float depth = ramps[1].getNextValue();
    const float delay = ramps[2].getNextValue();
    const float feedback = ramps[3].getNextValue();
    const float mix = ramps[4].getNextValue();

    const auto sL = static_cast<float> (fxSinCycles (lfoPhase));
    // The right LFO runs a quarter cycle ahead, so one channel is at the middle of its sweep when
    // the other is at an end.
    const auto sR = static_cast<float> (fxSinCycles (lfoPhase + 0.25));
    fxAdvancePhase (lfoPhase, rate, sampleRate);

    const auto samplesPerMs = static_cast<float> (sampleRate * 0.001);
    // The floor keeps the tap behind the write position: depth 20 and delay 1 would reach -19 ms,
    // which becomes 0.5 ms, or 24 samples at 48 kHz.
    const float tL = std::max (0.5f, depth * sL + delay) * samplesPerMs;
    const float tR = std::max (0.5f, depth * sR + delay) * samplesPerMs;
    const float wetL = readInterpolated (leftLine, tL);
    const float wetR = readInterpolated (rightLine, tR);

    // Stores the dry input plus feedback, so this must come before left and right are overwritten
    // with the mix. Feedback stays within 0.8 either way, so the repeats die out.
    leftLine[(std::size_t) writePosition] = left + feedback * wetL;
    rightLine[(std::size_t) writePosition] = right + feedback * wetR;
    if (++writePosition >= static_cast<int> (leftLine.size()))
        writePosition = 0;

    left = (1.0f - mix) * left + mix * wetL;
    right = (1.0f - mix) * right + mix * wetR;
}

void FxDimension::prepare (double newSampleRate) noexcept
{
    // The longest tap is 30 + 6 = 36 ms, inside the 50 ms line.
    prepareLines (newSampleRate, 0.05, 0.040f);
}

void FxDimension::process (float& left, float& right) noexcept
{
    if (! settings.enabled || leftLine.empty())
        return;

    const float rate = ramps[0].getNextValue();
    const float depth = ramps[1].getNextValue();
    const float delay = ramps[2].getNextValue();
    const float width = ramps[3].getNextValue();
    const float mix = ramps[4].getNextValue();

    std::array<float, 4> t;
    const auto samplesPerMs = static_cast<float> (sampleRate * 0.001);
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Four taps a quarter cycle apart; t[0] and t[2] are half a cycle apart, so their delays
        // move in opposite directions, as do those of t[1] and t[3].
        const auto s = static_cast<float> (fxSinCycles (lfoPhase + 0.25 * static_cast<double> (k)));
        t[k] = std::max (0.5f, depth * s + delay) * samplesPerMs;
    }
    fxAdvancePhase (lfoPhase, rate, sampleRate);

    const float a = readInterpolated (leftLine, t[0]);
    const float b = readInterpolated (rightLine, t[2]);
    const float c = readInterpolated (rightLine, t[1]);
    const float e = readInterpolated (leftLine, t[3]);

    // Only the dry input is stored: this effect has no feedback.
    leftLine[(std::size_t) writePosition] = left;
    rightLine[(std::size_t) writePosition] = right;
    if (++writePosition >= static_cast<int> (leftLine.size()))
        writePosition = 0;

    // p and q each average one tap from either line, so both outputs carry both input channels.
    const float p = (a + b) * 0.5f;
    const float q = (c + e) * 0.5f;
    const float mid = (p + q) * 0.5f;
    // The side gain runs from 0.35 at width 0 to 1.65 at width 1. At width 0.5 it is 1, and the
    // wet outputs are exactly p on the left and q on the right.
    const float side = (p - q) * 0.5f * (1.3f * width + 0.35f);
    left = mix * (mid + side) + (1.0f - mix) * left;
    right = mix * (mid - side) + (1.0f - mix) * right;
}

namespace
{
FxFlangerSettings clamped (FxFlangerSettings s) noexcept
{
    s.rateHz = std::clamp (s.rateHz, 0.01f, 8.0f);
    s.depthMs = std::clamp (s.depthMs, 0.0f, 8.0f);
    s.delayMs = std::clamp (s.delayMs, 0.1f, 12.0f);
    s.feedback = std::clamp (s.feedback, -0.95f, 0.95f);
    s.stereoPhase = std::clamp (s.stereoPhase, 0.0f, 1.0f);
    s.mix = std::clamp (s.mix, 0.0f, 1.0f);
    return s;
}

std::array<float, 6> targetsOf (const FxFlangerSettings& s) noexcept
{
    return { s.rateHz, s.depthMs, s.delayMs, s.feedback, s.stereoPhase, s.mix };
}

FxPhaserSettings clamped (FxPhaserSettings s) noexcept
{
    s.rateHz = std::clamp (s.rateHz, 0.01f, 8.0f);
    s.depth = std::clamp (s.depth, 0.0f, 1.0f);
    s.feedback = std::clamp (s.feedback, -0.9f, 0.9f);
    s.mix = std::clamp (s.mix, 0.0f, 1.0f);
    return s;
}

std::array<float, 4> targetsOf (const FxPhaserSettings& s) noexcept
{
    return { s.rateHz, s.depth, s.feedback, s.mix };
}
} // namespace

void FxFlanger::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    // The longest tap is 12 + 8 = 20 ms, inside the 25 ms line.
    const auto n = static_cast<std::size_t> (0.025 * sampleRate) + 8;
    leftLine.assign (n, 0.0f);
    rightLine.assign (n, 0.0f);
    for (auto& ramp : ramps)
        ramp.reset (sampleRate, 0.025f);
    reset();
}

void FxFlanger::applySettings (const FxFlangerSettings& newSettings) noexcept
{
    settings = clamped (newSettings);
    const auto targets = targetsOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setTargetValue (targets[i]);
}

void FxFlanger::reset() noexcept
{
    std::fill (leftLine.begin(), leftLine.end(), 0.0f);
    std::fill (rightLine.begin(), rightLine.end(), 0.0f);
    writePosition = 0;
    lfoPhase = 0.0;
    const auto targets = targetsOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setCurrentAndTargetValue (targets[i]);
}

float FxFlanger::readInterpolated (const std::vector<float>& line, float delaySamples) const noexcept
{
    return fxReadInterpolated (line, writePosition, delaySamples);
}

void FxFlanger::process (float& left, float& right) noexcept
{
    if (! settings.enabled || leftLine.empty())
        return;

    const float rate = ramps[0].getNextValue();
    const float depth = ramps[1].getNextValue();
    const float delay = ramps[2].getNextValue();
    const float feedback = ramps[3].getNextValue();
    const float stereoPhase = ramps[4].getNextValue();
    const float mix = ramps[5].getNextValue();

    // The LFO runs from 0 to 1, so depth only adds to the delay. With delay at least 0.1 ms, the
    // tap needs no floor as in the chorus.
    const auto lfoL = static_cast<float> (0.5 + 0.5 * fxSinCycles (lfoPhase));
    // A stereoPhase of 1 puts the right channel half a cycle away: one side is at its longest
    // delay while the other is at its shortest.
    const auto lfoR = static_cast<float> (0.5 + 0.5 * fxSinCycles (lfoPhase + 0.5 * stereoPhase));
    fxAdvancePhase (lfoPhase, rate, sampleRate);

    const auto samplesPerMs = static_cast<float> (sampleRate * 0.001);
    const float wetL = readInterpolated (leftLine, (depth * lfoL + delay) * samplesPerMs);
    const float wetR = readInterpolated (rightLine, (depth * lfoR + delay) * samplesPerMs);

    leftLine[(std::size_t) writePosition] = left + feedback * wetL;
    rightLine[(std::size_t) writePosition] = right + feedback * wetR;
    if (++writePosition >= static_cast<int> (leftLine.size()))
        writePosition = 0;

    left = (1.0f - mix) * left + mix * wetL;
    right = (1.0f - mix) * right + mix * wetR;
}

void FxPhaser::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (1.0, newSampleRate);
    for (auto& ramp : ramps)
        ramp.reset (sampleRate, 0.030f);
    reset();
}

void FxPhaser::applySettings (const FxPhaserSettings& newSettings) noexcept
{
    settings = clamped (newSettings);
    const auto targets = targetsOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setTargetValue (targets[i]);
}

void FxPhaser::reset() noexcept
{
    for (auto& row : stages)
        std::fill_n (row, 4, 0.0f);
    // The feedback samples belong to the filter state; left uncleared, they would feed old sound
    // into the emptied stages.
    lastLeft = lastRight = 0.0f;
    lfoPhase = 0.0;
    const auto targets = targetsOf (settings);
    for (std::size_t i = 0; i < ramps.size(); ++i)
        ramps[i].setCurrentAndTargetValue (targets[i]);
}

namespace
{
// fxSinCycles on two phases in cycles, 0 <= x < 2^31, lane by lane the same
// operations, so each lane is the scalar value bit for bit (for such x the
// truncation is the floor).
__m128d sinCyclesPair (__m128d x) noexcept
{
    x = _mm_sub_pd (x, _mm_cvtepi32_pd (_mm_cvttpd_epi32 (x)));
    const __m128d above = _mm_cmpgt_pd (x, _mm_set1_pd (0.75));
    // Both masks are taken before x changes, and they exclude each other, so a lane is folded at
    // most once.
    const __m128d middle = _mm_andnot_pd (above, _mm_cmpgt_pd (x, _mm_set1_pd (0.25)));
    x = _mm_or_pd (_mm_and_pd (above, _mm_sub_pd (x, _mm_set1_pd (1.0))), _mm_andnot_pd (above, x));
    // The folds bring x to within a quarter cycle of 0, where the short series is accurate. Phase
    // 0.9 becomes 0.9 - 1 = -0.1, and 0.6 becomes 0.5 - 0.6 = -0.1, each with the same sine as
    // before.
    x = _mm_or_pd (_mm_and_pd (middle, _mm_sub_pd (_mm_set1_pd (0.5), x)), _mm_andnot_pd (middle, x));
    const __m128d t = _mm_mul_pd (_mm_set1_pd (fxTwoPi), x);
    const __m128d t2 = _mm_mul_pd (t, t);
    const auto step = [t2] (double c, __m128d p) noexcept { return _mm_add_pd (_mm_set1_pd (c), _mm_mul_pd (t2, p)); };
    // The Taylor series of the sine up to t^13, evaluated from the highest term down in t squared;
    // the last multiplication by t makes the powers odd.
    __m128d p = step (-1.0 / 39916800.0, _mm_set1_pd (1.0 / 6227020800.0));
    p = step (1.0 / 362880.0, p);
    p = step (-1.0 / 5040.0, p);
    p = step (1.0 / 120.0, p);
    p = step (-1.0 / 6.0, p);
    p = step (1.0, p);
    return _mm_mul_pd (t, p);
}
} // namespace

// Both channels side by side: their LFO values, sweep coefficients and stage
// cascades are the same arithmetic on two lanes (the exponentials stay the
// library's, one per channel).
void FxPhaser::process (float& left, float& right) noexcept
{
    if (! settings.enabled)
        return;

    const float rate = ramps[0].getNextValue();
    const float depth = ramps[1].getNextValue();
    const float feedback = ramps[2].getNextValue();
    const float mix = ramps[3].getNextValue();

    const __m128d half = _mm_set1_pd (0.5);
    alignas (16) double lfo[2];
    _mm_store_pd (lfo, _mm_add_pd (half, _mm_mul_pd (half, sinCyclesPair (_mm_setr_pd (lfoPhase, lfoPhase + 0.18)))));
    fxAdvancePhase (lfoPhase, rate, sampleRate);

    // 220 x ratio^lfo, an exponential sweep from 220 Hz to the depth's top.
    if (! (depth == logRatioDepth))
    {
        logRatioDepth = depth;
        logRatio = std::log ((static_cast<double> (depth) * 3200.0 + 1600.0) / 220.0);
    }
    const double top = 0.4 * sampleRate;
    __m128d f = _mm_setr_pd (220.0 * std::exp (logRatio * lfo[0]), 220.0 * std::exp (logRatio * lfo[1]));
    const __m128d tooHigh = _mm_cmpgt_pd (f, _mm_set1_pd (top));
    const __m128d tooLow = _mm_cmplt_pd (f, _mm_set1_pd (20.0));
    f = _mm_or_pd (_mm_and_pd (tooLow, _mm_set1_pd (20.0)), _mm_andnot_pd (tooLow, f));
    // The upper limit is applied last and so wins. At 8 kHz it is 3200 Hz, which holds back a
    // full-depth sweep to 4800 Hz.
    f = _mm_or_pd (_mm_and_pd (tooHigh, _mm_set1_pd (top)), _mm_andnot_pd (tooHigh, f));
    // tan(pi f / rate) as a ratio of the series sine at a phase below 0.2
    // cycles, where the cosine stays well away from 0.
    const __m128d x = _mm_div_pd (_mm_mul_pd (half, f), _mm_set1_pd (sampleRate));
    // A quarter cycle added to the phase turns the sine into the cosine. For 4800 Hz at 48 kHz, x
    // is 0.05 cycles, t about 0.325 and a about 0.51.
    const __m128d t = _mm_div_pd (sinCyclesPair (x), sinCyclesPair (_mm_add_pd (x, _mm_set1_pd (0.25))));
    const __m128d one = _mm_set1_pd (1.0);
    const __m128 a = _mm_cvtpd_ps (_mm_div_pd (_mm_sub_pd (one, t), _mm_add_pd (one, t)));

    // The previous sample's cascade output is fed back into the input. Lanes 2 and 3 start at 0
    // and stay there.
    __m128 v = _mm_add_ps (_mm_setr_ps (left, right, 0.0f, 0.0f), _mm_mul_ps (_mm_set1_ps (feedback), _mm_setr_ps (lastLeft, lastRight, 0.0f, 0.0f)));
    for (auto& row : stages)
    {
        // An aligned load, so each row must lie on a 16-byte boundary.
        const __m128 s = _mm_load_ps (row);
        // One first-order all-pass per row: it keeps the level and shifts the phase by 90 degrees
        // at the sweep frequency. The row stores a * y + v for the next sample, and y feeds the
        // next stage.
        const __m128 y = _mm_sub_ps (s, _mm_mul_ps (a, v));
        _mm_store_ps (row, _mm_add_ps (_mm_mul_ps (a, y), v));
        v = y;
    }
    alignas (16) float last[4];
    _mm_store_ps (last, v);
    // Kept before mixing, so the feedback carries the pure cascade output whatever the mix is.
    lastLeft = last[0];
    lastRight = last[1];

    left = (1.0f - mix) * left + mix * lastLeft;
    right = (1.0f - mix) * right + mix * lastRight;
}
} // namespace kvane
