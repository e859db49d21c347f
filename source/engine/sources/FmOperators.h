#pragma once

#include "engine/modulation/Envelope.h"

#include <array>
#include <cstddef>

namespace kvane
{
// One operator of the "FM Operators" engine as the parameter snapshot carries it.
struct FmOperatorSettings
{
    float ratio = 1.0f;
    float level = 1.0f;
    float attackSeconds = 0.005f;
    float decaySeconds = 0.3f;
    float sustain = 0.75f;
    float releaseSeconds = 0.25f;
};

// The FM settings shared by every copy of an oscillator (the snapshot's
// fmAlgorithm, fmIndex, fmFeedback and fmOperators, operators A to D).
struct FmSettings
{
    int algorithm = 0;
    float index = 0.35f;
    float feedback = 0.0f;
    std::array<FmOperatorSettings, 4> operators {
        FmOperatorSettings { 1.0f, 1.0f, 0.005f, 0.3f, 0.75f, 0.25f },
        FmOperatorSettings { 2.0f, 0.7f, 0.005f, 0.3f, 0.25f, 0.25f },
        FmOperatorSettings { 3.0f, 0.45f, 0.005f, 0.2f, 0.1f, 0.2f },
        FmOperatorSettings { 1.0f, 0.35f, 0.005f, 0.2f, 0.0f, 0.2f }
    };
};

// How the four operators A (0) .. D (3) are wired. Operator i is modulated by
// (sum of modulators[i][j] x o_j, j > i) x modulationScale[i]; operator D is
// always modulated by its own previous output times the feedback. The output
// is (sum of outputs[j] x o_j) x outputScale. Weights are 0 or 1, so the sums
// are the plain sums of the wired operators.
struct FmAlgorithm
{
    const char* name;
    std::array<std::array<float, 4>, 3> modulators;
    std::array<float, 3> modulationScale;
    std::array<float, 4> outputs;
    float outputScale;
};

constexpr int numFmAlgorithms = 6;
extern const std::array<FmAlgorithm, numFmAlgorithms> fmAlgorithms;

// Four sine operators in phase modulation with per-operator envelopes, ratio
// and level smoothing, anti-alias fades and a DC blocker on the output.
class FmOperatorBlock
{
public:
    static constexpr int numOperators = 4;

    void prepare (double newSampleRate) noexcept;

    // Clamps and stores the targets; envelope times go to the operator envelopes.
    void applySettings (const FmSettings& settings) noexcept;

    // Jumps the smoothed values to their targets, clears the DC blocker and
    // restarts every operator envelope from 0.
    void start() noexcept;
    // A note-off for every operator envelope, from where each stands.
    void releaseEnvelopes() noexcept;
    void reset() noexcept;

    void setPhases (double phase) noexcept;
    void clearPreviousOutputs() noexcept;

    // One sample at note frequency F (Hz); the phase offset is added to every
    // operator, the index offset to the modulation index.
    float render (double noteFrequency, double phaseOffset, float indexOffset) noexcept;

    // Exactly count calls of render (noteFrequency, phaseOffsets[t] or 0 when
    // there are none, indexOffset) in a row, sample t into out[t * outStride].
    // Once the smoothed values have settled, each operator runs over the
    // whole run with the per-sample constants worked out once, and only
    // operator D's feedback stays sample by sample.
    void renderRun (double noteFrequency, const double* phaseOffsets, float indexOffset, int count, float* out,
                    int outStride) noexcept;

    float getPreviousOutput (int op) const noexcept { return previousOutputs[(std::size_t) op]; }
    const Envelope& getEnvelope (int op) const noexcept { return envelopes[(std::size_t) op]; }
    int getAlgorithm() const noexcept { return algorithm; }

private:
    bool holdsSteady (double noteFrequency) const noexcept;
    template <int algorithmIndex>
    void renderSteady (double noteFrequency, const double* phaseOffsets, float indexOffset, int count, float* out,
                       int outStride) noexcept;

    double sampleRate = 44100.0;
    float smoothing = 0.001f;
    float index = 0.0f, indexTarget = 0.35f;
    float feedback = 0.0f, feedbackTarget = 0.0f;
    int algorithm = 0;
    std::array<double, 4> phases {};
    std::array<float, 4> previousOutputs {};
    std::array<float, 4> ratios { 1.0f, 2.0f, 3.0f, 1.0f };
    std::array<float, 4> ratioTargets { 1.0f, 2.0f, 3.0f, 1.0f };
    std::array<float, 4> levels { 1.0f, 0.7f, 0.45f, 0.35f };
    std::array<float, 4> levelTargets { 1.0f, 0.7f, 0.45f, 0.35f };
    std::array<Envelope, 4> envelopes;
    bool frequencySeenValid = false;
    double frequencySeen = 0.0;
    std::array<float, 4> ratioSeen {};
    std::array<float, 4> outputGain {};
    std::array<float, 4> modulationDepth {};
    std::array<double, 4> operatorIncrement {};
    double dcCoefficient = 0.0;
    double dcState = 0.0;
};
} // namespace kvane
