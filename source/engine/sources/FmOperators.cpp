#include "engine/sources/FmOperators.h"

#include "engine/sources/FmOperatorLanes.h"
#include "engine/sources/OscillatorMath.h"
#include "engine/sources/ShapedLanes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

namespace kvane
{
namespace
{
// Rows of modulators are for operators A, B, C (columns A..D); D always takes
// its own feedback. A constant expression here, so that each algorithm's
// chain is built with its wiring known.
constexpr std::array<FmAlgorithm, numFmAlgorithms> algorithmTable {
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
} // namespace

const std::array<FmAlgorithm, numFmAlgorithms> fmAlgorithms = algorithmTable;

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

namespace
{
// oscmath::sine of two phases side by side: each lane takes the scalar
// read's steps (round to nearest by the 1.5 x 2^52 shift, one step down where
// that lies above, the table index from the shifted bits), so each result is
// bit for bit the scalar one. Two operators that do not wait for each other
// share one pass.
KVANE_FORCE_INLINE void sinePair (double x0, double x1, float& s0, float& s1) noexcept
{
    const __m128d shift = _mm_set1_pd (6755399441055744.0); // 1.5 x 2^52
    const __m128d p = _mm_mul_pd (_mm_set_pd (x1, x0), _mm_set1_pd (static_cast<double> (oscmath::sineTableSize)));
    const __m128d shifted = _mm_add_pd (p, shift);
    const __m128d nearest = _mm_sub_pd (shifted, shift);
    const __m128d above = _mm_cmpgt_pd (nearest, p);
    const __m128d floorOfP = _mm_sub_pd (nearest, _mm_and_pd (above, _mm_set1_pd (1.0)));
    // bits - 1 where above: adding the all-ones mask.
    const __m128i index = _mm_and_si128 (_mm_add_epi64 (_mm_castpd_si128 (shifted), _mm_castpd_si128 (above)),
                                         _mm_set1_epi64x (oscmath::sineTableSize - 1));
    const auto i0 = static_cast<std::size_t> (_mm_cvtsi128_si64 (index));
    const auto i1 = static_cast<std::size_t> (_mm_cvtsi128_si64 (_mm_unpackhi_epi64 (index, index)));
    const float* table = oscmath::sineTable.data();
    const __m128 a = _mm_setr_ps (table[i0], table[i1], 0.0f, 0.0f);
    const __m128 b = _mm_setr_ps (table[i0 + 1], table[i1 + 1], 0.0f, 0.0f);
    const __m128 fraction = _mm_cvtpd_ps (_mm_sub_pd (p, floorOfP));
    const __m128 value = _mm_add_ps (a, _mm_mul_ps (_mm_sub_ps (b, a), fraction));
    s0 = _mm_cvtss_f32 (value);
    s1 = _mm_cvtss_f32 (_mm_shuffle_ps (value, value, 1));
}

// The chain D -> C -> B -> A of one sample for one algorithm. base holds each
// operator's phase plus the caller's offset, amount its modulation scale x
// index x depth, scale its envelope x level x anti-alias gain.
//
// Each modulation input is the sum of the wired outputs from the oldest to
// the newest. An unwired term is 0 x o, a zero that leaves such a sum as it
// is, and a sum of zeros moves the phase by nothing whatever its sign (the
// outputs are finite: a non-finite index, offset or frequency reaches every
// operator alike), so only the wired terms are added, in the same order. An
// operator that waits for no other this sample runs beside one that does not
// wait for it.
template <int algorithmIndex>
struct FmChain
{
    static constexpr const auto& m = algorithmTable[(std::size_t) algorithmIndex].modulators;
    static constexpr bool cFree = m[2][3] == 0.0f;
    static constexpr bool bFree = m[1][3] == 0.0f && m[1][2] == 0.0f;
    static constexpr bool aWaitsForBOnly = m[0][3] == 0.0f && m[0][2] == 0.0f;
    static constexpr bool aFree = aWaitsForBOnly && m[0][1] == 0.0f;

    KVANE_FORCE_INLINE static float into2 (float o3) noexcept { return m[2][3] != 0.0f ? o3 : 0.0f; }

    KVANE_FORCE_INLINE static float into1 (float o3, float o2) noexcept
    {
        if constexpr (m[1][3] != 0.0f && m[1][2] != 0.0f)
            return o3 + o2;
        else if constexpr (m[1][3] != 0.0f)
            return o3;
        else if constexpr (m[1][2] != 0.0f)
            return o2;
        else
            return 0.0f;
    }

    KVANE_FORCE_INLINE static float into0 (float o3, float o2, float o1) noexcept
    {
        float in = 0.0f;
        if constexpr (m[0][3] != 0.0f)
            in = o3;
        if constexpr (m[0][2] != 0.0f)
            in = m[0][3] != 0.0f ? in + o2 : o2;
        if constexpr (m[0][1] != 0.0f)
            in = (m[0][3] != 0.0f || m[0][2] != 0.0f) ? in + o1 : o1;
        return in;
    }

    const double* base;
    const float* amount;
    const float* scale;

    KVANE_FORCE_INLINE double phaseOf (int op, float modulation) const noexcept
    {
        return base[op] + static_cast<double> (modulation * amount[op]);
    }

    KVANE_FORCE_INLINE float one (int op, float modulation) const noexcept
    {
        return oscmath::sine (phaseOf (op, modulation)) * scale[op];
    }

    KVANE_FORCE_INLINE void two (int op0, float modulation0, int op1, float modulation1, float& out0, float& out1) const noexcept
    {
        sinePair (phaseOf (op0, modulation0), phaseOf (op1, modulation1), out0, out1);
        out0 *= scale[op0];
        out1 *= scale[op1];
    }

    KVANE_FORCE_INLINE void render (float feedbackInput, float* out) const noexcept
    {
        float o0 = 0.0f, o1 = 0.0f, o2 = 0.0f, o3 = 0.0f;
        if constexpr (cFree)
        {
            two (3, feedbackInput, 2, 0.0f, o3, o2);
            if constexpr (bFree && aFree)
            {
                two (1, 0.0f, 0, 0.0f, o1, o0);
            }
            else
            {
                o1 = one (1, into1 (o3, o2));
                o0 = one (0, into0 (o3, o2, o1));
            }
        }
        else if constexpr (bFree)
        {
            two (3, feedbackInput, 1, 0.0f, o3, o1);
            if constexpr (aWaitsForBOnly)
            {
                two (2, into2 (o3), 0, into0 (o3, 0.0f, o1), o2, o0);
            }
            else
            {
                o2 = one (2, into2 (o3));
                o0 = one (0, into0 (o3, o2, o1));
            }
        }
        else
        {
            o3 = one (3, feedbackInput);
            o2 = one (2, into2 (o3));
            o1 = one (1, into1 (o3, o2));
            o0 = one (0, into0 (o3, o2, o1));
        }

        out[0] = o0;
        out[1] = o1;
        out[2] = o2;
        out[3] = o3;
    }
};

// Per algorithm, the modulation scale of A, B, C and D (D's is 1).
constexpr std::array<std::array<float, 4>, numFmAlgorithms> modulationScales = []
{
    std::array<std::array<float, 4>, numFmAlgorithms> scales {};
    for (std::size_t a = 0; a < scales.size(); ++a)
        scales[a] = { algorithmTable[a].modulationScale[0], algorithmTable[a].modulationScale[1],
                      algorithmTable[a].modulationScale[2], 1.0f };
    return scales;
}();
} // namespace

float FmOperatorBlock::render (double noteFrequency, double phaseOffset, float indexOffset) noexcept
{
    const float c = smoothing;
    index += (indexTarget - index) * c;
    feedback += (feedbackTarget - feedback) * c;
    const float g = 0.75f * std::clamp (index + indexOffset, 0.0f, 1.0f);

    // The four operators' smoothed ratios and levels side by side: each lane
    // takes the scalar steps, r + (target - r) x c, in the same order.
    const __m128 cs = _mm_set1_ps (c);
    __m128 r = _mm_loadu_ps (ratios.data());
    r = _mm_add_ps (r, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (ratioTargets.data()), r), cs));
    _mm_storeu_ps (ratios.data(), r);
    __m128 l = _mm_loadu_ps (levels.data());
    l = _mm_add_ps (l, _mm_mul_ps (_mm_sub_ps (_mm_loadu_ps (levelTargets.data()), l), cs));
    _mm_storeu_ps (levels.data(), l);

    // The anti-alias coefficients depend only on the note frequency and each
    // operator's ratio, so they are recomputed only when one of those moved.
    const bool recomputeAll = ! frequencySeenValid || noteFrequency != frequencySeen;
    const int moved = recomputeAll ? 0xf : _mm_movemask_ps (_mm_cmpneq_ps (r, _mm_loadu_ps (ratioSeen.data())));
    if (moved != 0)
    {
        for (std::size_t op = 0; op < numOperators; ++op)
        {
            if ((moved & (1 << op)) == 0)
                continue;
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
    // times anti-alias gain, four lanes at a time.
    alignas (16) float modulationAmount[4];
    alignas (16) float outputScale[4];
    _mm_store_ps (modulationAmount,
                  _mm_mul_ps (_mm_mul_ps (_mm_loadu_ps (modulationScales[(std::size_t) algorithm].data()), _mm_set1_ps (g)),
                              _mm_loadu_ps (modulationDepth.data())));
    // The envelope values go into the vector from registers: four stores
    // read back as one load would wait for the stores to retire.
    const float envelopeA = envelopes[0].getNextValue();
    const float envelopeB = envelopes[1].getNextValue();
    const float envelopeC = envelopes[2].getNextValue();
    const float envelopeD = envelopes[3].getNextValue();
    const __m128 envelopeValues = _mm_setr_ps (envelopeA, envelopeB, envelopeC, envelopeD);
    _mm_store_ps (outputScale, _mm_mul_ps (_mm_mul_ps (envelopeValues, l), _mm_loadu_ps (outputGain.data())));

    // The phases the operators read (their phase plus the offset), then the
    // phases of the next sample; a phase that reached 1 wraps as a single
    // operator's would.
    alignas (16) double base[4];
    const __m128d offset = _mm_set1_pd (phaseOffset);
    const __m128d one = _mm_set1_pd (1.0);
    __m128d p01 = _mm_loadu_pd (phases.data());
    __m128d p23 = _mm_loadu_pd (phases.data() + 2);
    _mm_store_pd (base, _mm_add_pd (p01, offset));
    _mm_store_pd (base + 2, _mm_add_pd (p23, offset));
    p01 = _mm_add_pd (p01, _mm_loadu_pd (operatorIncrement.data()));
    p23 = _mm_add_pd (p23, _mm_loadu_pd (operatorIncrement.data() + 2));
    _mm_storeu_pd (phases.data(), p01);
    _mm_storeu_pd (phases.data() + 2, p23);
    const int wrapped = _mm_movemask_pd (_mm_cmpge_pd (p01, one)) | (_mm_movemask_pd (_mm_cmpge_pd (p23, one)) << 2);
    if (wrapped != 0)
        for (std::size_t op = 0; op < numOperators; ++op)
            if ((wrapped & (1 << op)) != 0)
                phases[op] = oscmath::wrapUnit (phases[op]);

    const float feedbackInput = previousOutputs[3] * feedback;
    float* out = previousOutputs.data();
    switch (algorithm)
    {
        case 0: FmChain<0> { base, modulationAmount, outputScale }.render (feedbackInput, out); break;
        case 1: FmChain<1> { base, modulationAmount, outputScale }.render (feedbackInput, out); break;
        case 2: FmChain<2> { base, modulationAmount, outputScale }.render (feedbackInput, out); break;
        case 3: FmChain<3> { base, modulationAmount, outputScale }.render (feedbackInput, out); break;
        case 4: FmChain<4> { base, modulationAmount, outputScale }.render (feedbackInput, out); break;
        default: FmChain<5> { base, modulationAmount, outputScale }.render (feedbackInput, out); break;
    }

    const auto& wiring = fmAlgorithms[(std::size_t) algorithm];
    const auto& o = previousOutputs;
    const auto& w = wiring.outputs;
    const float y = (((w[3] * o[3] + w[2] * o[2]) + w[1] * o[1]) + w[0] * o[0]) * wiring.outputScale;

    // One-pole DC blocker (5 Hz): feedback and asymmetric spectra leave an offset.
    dcState += (static_cast<double> (y) - dcState) * dcCoefficient;
    if (std::abs (dcState) < 1.0e-20)
        dcState = 0.0;

    return static_cast<float> (static_cast<double> (y) - dcState);
}

namespace
{
// The longest stretch the steady run works out at once (its arrays live on
// the stack).
constexpr int steadyChunk = 64;

// count envelope values, as that many getNextValue calls give them.
void takeEnvelope (Envelope& envelope, float* values, int count) noexcept
{
    for (int i = envelope.getNextValues (values, count); i < count; ++i)
        values[i] = envelope.getNextValue();
}

// One operator over a run whose modulation inputs are already known: each
// sample's sine of its base phase moved by input x amount, times its scale.
// The samples do not wait for each other, so they go two to a pass.
KVANE_FORCE_INLINE void operatorRun (const double* base, const float* input, float amount, const float* scale, float* out,
                                     int count) noexcept
{
    int t = 0;
    for (; t + 1 < count; t += 2)
    {
        sinePair (base[t] + static_cast<double> (input[t] * amount), base[t + 1] + static_cast<double> (input[t + 1] * amount),
                  out[t], out[t + 1]);
        out[t] *= scale[t];
        out[t + 1] *= scale[t + 1];
    }
    if (t < count)
        out[t] = oscmath::sine (base[t] + static_cast<double> (input[t] * amount)) * scale[t];
}
} // namespace

// A smoothing step that moves nothing moves nothing on every later sample
// either (each value is a function of itself and its target), and the
// anti-alias coefficients were made for these ratios at this frequency: the
// steady run's constants are then those of every sample it stands for.
bool FmOperatorBlock::holdsSteady (double noteFrequency) const noexcept
{
    if (! (frequencySeenValid && noteFrequency == frequencySeen))
        return false;
    const float c = smoothing;
    // Bits, not values: a -0 level steps to +0, which signs a silent output.
    const auto still = [c] (float value, float target)
    { return std::bit_cast<std::uint32_t> (value + (target - value) * c) == std::bit_cast<std::uint32_t> (value); };
    if (! (still (index, indexTarget) && still (feedback, feedbackTarget)))
        return false;
    for (std::size_t op = 0; op < numOperators; ++op)
        if (! (still (ratios[op], ratioTargets[op]) && still (levels[op], levelTargets[op]) && ratios[op] == ratioSeen[op]))
            return false;
    return true;
}

void FmOperatorBlock::renderRun (double noteFrequency, const double* phaseOffsets, float indexOffset, int count, float* out,
                                 int outStride) noexcept
{
    int t = 0;
    // Sample by sample while something glides or the frequency is new.
    for (; t < count && ! holdsSteady (noteFrequency); ++t)
        out[t * outStride] = render (noteFrequency, phaseOffsets != nullptr ? phaseOffsets[t] : 0.0, indexOffset);

    while (t < count)
    {
        const int length = std::min (count - t, steadyChunk);
        const double* offsets = phaseOffsets != nullptr ? phaseOffsets + t : nullptr;
        float* into = out + t * outStride;
        switch (algorithm)
        {
            case 0: renderSteady<0> (noteFrequency, offsets, indexOffset, length, into, outStride); break;
            case 1: renderSteady<1> (noteFrequency, offsets, indexOffset, length, into, outStride); break;
            case 2: renderSteady<2> (noteFrequency, offsets, indexOffset, length, into, outStride); break;
            case 3: renderSteady<3> (noteFrequency, offsets, indexOffset, length, into, outStride); break;
            case 4: renderSteady<4> (noteFrequency, offsets, indexOffset, length, into, outStride); break;
            default: renderSteady<5> (noteFrequency, offsets, indexOffset, length, into, outStride); break;
        }
        t += length;
    }
}

// render's steps for a run over which nothing is smoothed (see holdsSteady),
// reordered: first every sample's phases and output scales, then operator by
// operator, D to A, each over the whole run, as each waits only for the
// operators before it in the same sample; D waits for its own previous
// output only while the feedback is not 0 (an input of 0 x o moves the phase
// by nothing, as in the chain). Every value is made by the same operations
// in the same order as render makes it.
template <int algorithmIndex>
void FmOperatorBlock::renderSteady (double noteFrequency, const double* phaseOffsets, float indexOffset, int count,
                                    float* out, int outStride) noexcept
{
    using Chain = FmChain<algorithmIndex>;
    frequencySeen = noteFrequency;
    frequencySeenValid = true;

    const float g = 0.75f * std::clamp (index + indexOffset, 0.0f, 1.0f);
    const auto& scales = modulationScales[(std::size_t) algorithmIndex];

    alignas (16) double base[numOperators][steadyChunk];
    alignas (16) float scale[numOperators][steadyChunk];
    alignas (16) float input[numOperators][steadyChunk];
    alignas (16) float o[numOperators][steadyChunk];
    float amount[numOperators];
    for (std::size_t op = 0; op < numOperators; ++op)
    {
        amount[op] = (scales[op] * g) * modulationDepth[op];
        float* s = scale[op];
        takeEnvelope (envelopes[op], s, count);
        const float level = levels[op];
        const float gain = outputGain[op];
        for (int t = 0; t < count; ++t)
            s[t] = (s[t] * level) * gain;
    }
    // The four phases step side by side: each is its own chain of sums, and
    // one after another each would wait on its sum's latency every sample.
    double phase[numOperators] { phases[0], phases[1], phases[2], phases[3] };
    for (int t = 0; t < count; ++t)
    {
        const double offset = phaseOffsets != nullptr ? phaseOffsets[t] : 0.0;
        for (std::size_t op = 0; op < numOperators; ++op)
        {
            base[op][t] = phase[op] + offset;
            phase[op] += operatorIncrement[op];
            if (phase[op] >= 1.0)
                phase[op] = oscmath::wrapUnit (phase[op]);
        }
    }
    for (std::size_t op = 0; op < numOperators; ++op)
        phases[op] = phase[op];

    // Each operator's run four samples at a time where the AVX2 kernel runs.
    const auto wide = fmlanes::activeOperatorKernel();
    const float* slopes = shapedlanes::sineSlopes();
    const auto runOperator = [&] (int op)
    {
        if (wide != nullptr)
            wide (base[op], input[op], amount[op], scale[op], o[op], count, slopes);
        else
            operatorRun (base[op], input[op], amount[op], scale[op], o[op], count);
    };

    // D, on its own feedback.
    if (feedback == 0.0f)
    {
        std::fill_n (input[3], count, 0.0f);
        runOperator (3);
    }
    else
    {
        float previous = previousOutputs[3];
        for (int t = 0; t < count; ++t)
        {
            const float in = previous * feedback;
            previous = oscmath::sine (base[3][t] + static_cast<double> (in * amount[3])) * scale[3][t];
            o[3][t] = previous;
        }
    }
    for (int t = 0; t < count; ++t)
        input[2][t] = Chain::into2 (o[3][t]);
    runOperator (2);
    for (int t = 0; t < count; ++t)
        input[1][t] = Chain::into1 (o[3][t], o[2][t]);
    runOperator (1);
    for (int t = 0; t < count; ++t)
        input[0][t] = Chain::into0 (o[3][t], o[2][t], o[1][t]);
    runOperator (0);

    const auto& wiring = algorithmTable[(std::size_t) algorithmIndex];
    const auto& w = wiring.outputs;
    double dc = dcState;
    const double dcCoefficientHere = dcCoefficient;
    for (int t = 0; t < count; ++t)
    {
        const float y = (((w[3] * o[3][t] + w[2] * o[2][t]) + w[1] * o[1][t]) + w[0] * o[0][t]) * wiring.outputScale;
        dc += (static_cast<double> (y) - dc) * dcCoefficientHere;
        if (std::abs (dc) < 1.0e-20)
            dc = 0.0;
        out[t * outStride] = static_cast<float> (static_cast<double> (y) - dc);
    }
    dcState = dc;

    for (std::size_t op = 0; op < numOperators; ++op)
        previousOutputs[op] = o[op][count - 1];
}
} // namespace kvane
