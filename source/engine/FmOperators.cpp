/*
 * Renders a four-operator FM tone one sample at a time. applySettings only stores clamped targets
 * and envelope settings; start jumps to those targets for a new note, and render then glides
 * towards them on each call. Within a sample the operators run from D down to A, because the
 * wiring lets an operator be modulated only by later letters, whose outputs are ready by then. The
 * carriers are summed, scaled and freed of their offset. prepare supplies the coefficients that
 * the glides, the anti-alias gains and the offset filter depend on.
 */
#include "engine/FmOperators.h"

#include "engine/OscillatorMath.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
// Rows of modulators are for operators A, B, C (columns A..D); D always takes
// its own feedback.
const std::array<FmAlgorithm, numFmAlgorithms> fmAlgorithms {
    FmAlgorithm { "Serial D>C>B>A",
                  { { { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 0, 0, 0, 1 } } },
                  { 1.0f, 1.0f, 1.0f },
                  { 1, 0, 0, 0 }, 1.0f },
    FmAlgorithm { "D+B+C > A",
                  { { { 0, 1, 1, 1 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
                  { 0.57735026f, 1.0f, 1.0f },
                  { 1, 0, 0, 0 }, 1.0f },
    FmAlgorithm { "D>C / B>A",
                  { { { 0, 1, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 1 } } },
                  { 1.0f, 1.0f, 1.0f },
                  { 1, 0, 1, 0 }, 0.70710677f },
    FmAlgorithm { "D>C+B > A",
                  { { { 0, 1, 1, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 1 } } },
                  { 1.0f, 1.0f, 1.0f },
                  { 1, 0, 0, 0 }, 1.0f },
    FmAlgorithm { "D+C>B>A",
                  { { { 0, 1, 0, 0 }, { 0, 0, 1, 1 }, { 0, 0, 0, 0 } } },
                  { 1.0f, 1.0f, 1.0f },
                  { 1, 0, 0, 0 }, 1.0f },
    FmAlgorithm { "Four Carriers",
                  { { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } } },
                  { 1.0f, 1.0f, 1.0f },
                  { 1, 1, 1, 1 }, 0.5f },
};

namespace
{
// Infinities and NaN take the fallback instead of the nearest limit: an infinite ratio becomes 1,
// not 16.
float clampOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}
} // namespace

void FmOperatorBlock::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (newSampleRate, 1.0);
    // Per-sample share of a glide with a 15 ms time constant; at 48000 Hz it is about 0.00139.
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.015)));
    dcCoefficient = 1.0 - std::exp (-10.0 * 3.14159265358979323846 / sampleRate);
    // The cached gains and increments depend on the sample rate, so the next render must compute
    // them again.
    frequencySeenValid = false;

    for (auto& envelope : envelopes)
        envelope.prepare (sampleRate);
}

void FmOperatorBlock::applySettings (const FmSettings& settings) noexcept
{
    // The algorithm indexes fmAlgorithms directly in render, so it has to stay in range. Unlike
    // index, feedback, ratios and levels, it switches at once without a glide.
    algorithm = std::clamp (settings.algorithm, 0, numFmAlgorithms - 1);
    indexTarget = clampOr (settings.index, 0.0f, 1.0f, 0.35f);
    feedbackTarget = clampOr (settings.feedback, 0.0f, 0.9f, 0.0f);

    for (size_t i = 0; i < numOperators; ++i)
    {
        const auto& op = settings.operators[i];
        ratioTargets[i] = clampOr (op.ratio, 0.125f, 16.0f, 1.0f);
        levelTargets[i] = clampOr (op.level, 0.0f, 1.0f, 0.0f);

        EnvelopeSettings env;
        // The 1 ms floor lies above the 1.0e-5 s that Envelope counts as zero time.
        env.attackSeconds = clampOr (op.attackSeconds, 0.001f, 10.0f, 0.005f);
        env.decaySeconds = clampOr (op.decaySeconds, 0.001f, 10.0f, 0.3f);
        env.sustain = clampOr (op.sustain, 0.0f, 1.0f, 0.75f);
        env.releaseSeconds = clampOr (op.releaseSeconds, 0.001f, 10.0f, 0.25f);
        envelopes[i].setSettings (env);
    }
}

void FmOperatorBlock::start() noexcept
{
    // Jumping to the targets keeps a new note from gliding out of the previous note's settings.
    // Phases and previous outputs are left as they are; setPhases and clearPreviousOutputs change
    // those separately.
    index = indexTarget;
    feedback = feedbackTarget;
    ratios = ratioTargets;
    levels = levelTargets;
    dcState = 0.0;

    for (auto& envelope : envelopes)
        envelope.noteOn (true);
}

void FmOperatorBlock::releaseEnvelopes() noexcept
{
    for (auto& envelope : envelopes)
        envelope.noteOff();
}

void FmOperatorBlock::reset() noexcept
{
    // The smoothed values are not touched here; start sets them from the targets.
    phases.fill (0.0);
    previousOutputs.fill (0.0f);
    dcState = 0.0;

    for (auto& envelope : envelopes)
        envelope.reset();
}

void FmOperatorBlock::setPhases (double phase) noexcept
{
    phases.fill (phase);
}

void FmOperatorBlock::clearPreviousOutputs() noexcept
{
    previousOutputs.fill (0.0f);
}

float FmOperatorBlock::render (double noteFrequency, double phaseOffset, float indexOffset) noexcept
{
    const float c = smoothing;
    index += (indexTarget - index) * c;
    feedback += (feedbackTarget - feedback) * c;
    // The offset is added before the clamp, so modulation cannot push the depth past 0.75 cycle
    // per unit of modulator. An index of 0.35 with offset 0.25 gives 0.45.
    const float g = 0.75f * std::clamp (index + indexOffset, 0.0f, 1.0f);

    // The anti-alias coefficients depend only on the note frequency and each
    // operator's ratio, so they are recomputed only when one of those moved.
    const bool recomputeAll = ! frequencySeenValid || noteFrequency != frequencySeen;
    const auto& wiring = fmAlgorithms[(size_t) algorithm];

    std::array<float, 4> out {};

    for (int i = numOperators - 1; i >= 0; --i)
    {
        const auto op = (size_t) i;
        ratios[op] += (ratioTargets[op] - ratios[op]) * c;
        levels[op] += (levelTargets[op] - levels[op]) * c;

        // While a ratio glides this runs on each sample; once the float stops changing, the cached
        // values are reused.
        if (recomputeAll || ratios[op] != ratioSeen[op])
        {
            const double f = static_cast<double> (ratios[op]) * noteFrequency;
            // Fades an operator out as it nears half the sample rate: at 48000 Hz the gain is 1 up
            // to 20160 Hz, 0.5 at 21600 Hz and 0 from 23040 Hz.
            outputGain[op] = static_cast<float> (std::clamp ((0.48 * sampleRate - f) / (0.06 * sampleRate), 0.0, 1.0));
            // Leaves room for sidebands by reducing the modulation an operator receives. At 48000
            // Hz with a 1000 Hz note, ratio 8 gives (20160 - 8000) / 16000 = 0.76. The lower bound
            // of 1 keeps a zero note frequency from dividing by zero.
            modulationDepth[op] = static_cast<float> (
                std::clamp ((0.42 * sampleRate - f) / std::max (16.0 * noteFrequency, 1.0), 0.0, 1.0));
            operatorIncrement[op] = std::min (f / sampleRate, 0.49);
            ratioSeen[op] = ratios[op];
        }

        float m;
        if (i == numOperators - 1)
        {
            // D modulates itself with its output from the previous sample, since the current one
            // does not exist yet.
            m = previousOutputs[3] * feedback;
        }
        else
        {
            const auto& row = wiring.modulators[op];
            float sum = 0.0f;
            // Starting at op + 1 reads just the outputs already computed in this sample; a table
            // entry on or left of the diagonal would have no effect.
            for (size_t j = op + 1; j < numOperators; ++j)
                sum += row[j] * out[j];
            // Where three modulators feed A, the scale is 1/sqrt(3), so three outputs of 1 add up
            // to about 1.73 instead of 3.
            m = sum * wiring.modulationScale[op];
        }

        const double x = phases[op] + phaseOffset + static_cast<double> (g * m * modulationDepth[op]);
        out[op] = envelopes[op].getNextValue() * oscmath::sine (x) * levels[op] * outputGain[op];

        phases[op] += operatorIncrement[op];
        if (phases[op] >= 1.0)
            phases[op] = oscmath::wrapUnit (phases[op]);
    }

    frequencySeen = noteFrequency;
    frequencySeenValid = true;
    previousOutputs = out;

    float y = 0.0f;
    for (size_t j = 0; j < numOperators; ++j)
        y += wiring.outputs[j] * out[j];
    // The scale is 1/sqrt(number of carriers): 1 for one, 0.7071 for two, 0.5 for four.
    y *= wiring.outputScale;

    // One-pole DC blocker (5 Hz): feedback and asymmetric spectra leave an offset.
    dcState += (static_cast<double> (y) - dcState) * dcCoefficient;
    // Ends the decay towards silence at exact zero, before the state can reach slow denormal
    // values.
    if (std::abs (dcState) < 1.0e-20)
        dcState = 0.0;

    return static_cast<float> (static_cast<double> (y) - dcState);
}
} // namespace kvane
