#include "engine/sources/FmOperators.h"

#include "engine/sources/OscillatorMath.h"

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
float clampOr (float value, float low, float high, float fallback) noexcept
{
    return std::isfinite (value) ? std::clamp (value, low, high) : fallback;
}
} // namespace

void FmOperatorBlock::prepare (double newSampleRate) noexcept
{
    sampleRate = std::max (newSampleRate, 1.0);
    smoothing = static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.015)));
    dcCoefficient = 1.0 - std::exp (-10.0 * 3.14159265358979323846 / sampleRate);
    frequencySeenValid = false;

    for (auto& envelope : envelopes)
        envelope.prepare (sampleRate);
}

void FmOperatorBlock::applySettings (const FmSettings& settings) noexcept
{
    algorithm = std::clamp (settings.algorithm, 0, numFmAlgorithms - 1);
    indexTarget = clampOr (settings.index, 0.0f, 1.0f, 0.35f);
    feedbackTarget = clampOr (settings.feedback, 0.0f, 0.9f, 0.0f);

    for (size_t i = 0; i < numOperators; ++i)
    {
        const auto& op = settings.operators[i];
        ratioTargets[i] = clampOr (op.ratio, 0.125f, 16.0f, 1.0f);
        levelTargets[i] = clampOr (op.level, 0.0f, 1.0f, 0.0f);

        EnvelopeSettings env;
        env.attackSeconds = clampOr (op.attackSeconds, 0.001f, 10.0f, 0.005f);
        env.decaySeconds = clampOr (op.decaySeconds, 0.001f, 10.0f, 0.3f);
        env.sustain = clampOr (op.sustain, 0.0f, 1.0f, 0.75f);
        env.releaseSeconds = clampOr (op.releaseSeconds, 0.001f, 10.0f, 0.25f);
        envelopes[i].setSettings (env);
    }
}

void FmOperatorBlock::start() noexcept
{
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
    const float g = 0.75f * std::clamp (index + indexOffset, 0.0f, 1.0f);

    // The anti-alias coefficients depend only on the note frequency and each
    // operator's ratio, so they are recomputed only when one of those moved.
    const bool recomputeAll = ! frequencySeenValid || noteFrequency != frequencySeen;

    for (std::size_t op = 0; op < numOperators; ++op)
    {
        ratios[op] += (ratioTargets[op] - ratios[op]) * c;
        levels[op] += (levelTargets[op] - levels[op]) * c;

        if (recomputeAll || ratios[op] != ratioSeen[op])
        {
            // Output gain clamp ((0.48 rate - f) / (0.06 rate), 0, 1) and depth
            // clamp ((0.42 rate - f) / max (16 F, 1), 0, 1). Division is
            // monotonic, so a numerator at or above its denominator gives
            // exactly 1 and one at or below 0 exactly 0; only the fades divide.
            const double f = static_cast<double> (ratios[op]) * noteFrequency;
            const double gainNumerator = 0.48 * sampleRate - f;
            const double gainDenominator = 0.06 * sampleRate;
            outputGain[op] = gainNumerator >= gainDenominator ? 1.0f
                           : gainNumerator <= 0.0           ? 0.0f
                                                            : static_cast<float> (gainNumerator / gainDenominator);

            const double depthNumerator = 0.42 * sampleRate - f;
            const double depthDenominator = std::max (16.0 * noteFrequency, 1.0);
            modulationDepth[op] = depthNumerator >= depthDenominator ? 1.0f
                                : depthNumerator <= 0.0            ? 0.0f
                                                                   : static_cast<float> (depthNumerator / depthDenominator);

            operatorIncrement[op] = std::min (f / sampleRate, 0.49);
            ratioSeen[op] = ratios[op];
        }
    }

    frequencySeen = noteFrequency;
    frequencySeenValid = true;

    // Everything that does not depend on this sample's operator outputs is
    // computed first, so that the chain D -> C -> B -> A, where each phase
    // waits for the output before it, holds only that chain: per operator the
    // modulation scale times index times depth, and envelope times level
    // times anti-alias gain.
    const auto& wiring = fmAlgorithms[(std::size_t) algorithm];
    std::array<float, 4> modulationAmount;
    std::array<float, 4> outputScale;
    for (std::size_t op = 0; op < numOperators; ++op)
    {
        const float scale = op < 3 ? wiring.modulationScale[op] : 1.0f;
        modulationAmount[op] = scale * g * modulationDepth[op];
        outputScale[op] = envelopes[op].getNextValue() * levels[op] * outputGain[op];
    }

    auto runOperator = [&] (std::size_t op, float modulation)
    {
        const double x = (phases[op] + phaseOffset) + static_cast<double> (modulation * modulationAmount[op]);
        const float out = oscmath::sine (x) * outputScale[op];

        phases[op] += operatorIncrement[op];
        if (phases[op] >= 1.0)
            phases[op] = oscmath::wrapUnit (phases[op]);
        return out;
    };

    // Modulation sums run from the oldest output to the newest, so the
    // operator just computed enters last.
    const auto& m = wiring.modulators;
    const float o3 = runOperator (3, previousOutputs[3] * feedback);
    const float o2 = runOperator (2, m[2][3] * o3);
    const float o1 = runOperator (1, m[1][3] * o3 + m[1][2] * o2);
    const float o0 = runOperator (0, (m[0][3] * o3 + m[0][2] * o2) + m[0][1] * o1);

    previousOutputs = { o0, o1, o2, o3 };

    const auto& w = wiring.outputs;
    const float y = (((w[3] * o3 + w[2] * o2) + w[1] * o1) + w[0] * o0) * wiring.outputScale;

    // One-pole DC blocker (5 Hz): feedback and asymmetric spectra leave an offset.
    dcState += (static_cast<double> (y) - dcState) * dcCoefficient;
    if (std::abs (dcState) < 1.0e-20)
        dcState = 0.0;

    return static_cast<float> (static_cast<double> (y) - dcState);
}
} // namespace kvane
