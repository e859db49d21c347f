#include "engine/sources/FmOperators.h"
#include "engine/sources/OscillatorMath.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/sources/WavetableOscillator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
using kvane::FmOperatorBlock;
using kvane::FmSettings;
using kvane::WavetableOscillator;

constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586476925286766559;

// Envelopes that are at full level after 48 samples and stay there.
FmSettings flatSettings (int algorithm, float index, std::array<float, 4> levels, std::array<float, 4> ratios = { 1, 1, 1, 1 })
{
    FmSettings s;
    s.algorithm = algorithm;
    s.index = index;
    s.feedback = 0.0f;
    for (size_t i = 0; i < 4; ++i)
        s.operators[i] = { ratios[i], levels[i], 0.001f, 0.001f, 1.0f, 1.0f };
    return s;
}

struct Run
{
    std::vector<float> output;
    std::array<std::vector<float>, 4> operators;
};

Run runBlock (const FmSettings& settings, double frequency, int samples)
{
    FmOperatorBlock block;
    block.prepare (rate);
    block.applySettings (settings);
    block.start();

    Run run;
    for (int n = 0; n < samples; ++n)
    {
        run.output.push_back (block.render (frequency, 0.0, 0.0f));
        for (int op = 0; op < 4; ++op)
            run.operators[(size_t) op].push_back (block.getPreviousOutput (op));
    }
    return run;
}

double rms (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (size_t i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return std::sqrt (sum / (double) (v.size() - from));
}

struct AlgorithmCase
{
    const char* name;
    std::set<std::pair<int, int>> edges; // (modulator, modulated)
    std::array<float, 4> carrierWeight;
};

const AlgorithmCase algorithmCases[] {
    { "Serial D>C>B>A", { { 1, 0 }, { 2, 1 }, { 3, 2 } }, { 1, 0, 0, 0 } },
    { "D+B+C > A", { { 1, 0 }, { 2, 0 }, { 3, 0 } }, { 1, 0, 0, 0 } },
    { "D>C / B>A", { { 1, 0 }, { 3, 2 } }, { 0.70710677f, 0, 0.70710677f, 0 } },
    { "D>C+B > A", { { 1, 0 }, { 2, 0 }, { 3, 2 } }, { 1, 0, 0, 0 } },
    { "D+C>B>A", { { 1, 0 }, { 2, 1 }, { 3, 1 } }, { 1, 0, 0, 0 } },
    { "Four Carriers", {}, { 0.5f, 0.5f, 0.5f, 0.5f } },
};

TEST (FmOperators, AlgorithmTableWiresTheOperators)
{
    for (int algorithm = 0; algorithm < kvane::numFmAlgorithms; ++algorithm)
    {
        const auto& c = algorithmCases[algorithm];
        EXPECT_EQ (std::string (kvane::fmAlgorithms[(size_t) algorithm].name), c.name);

        // Operator j modulates operator i exactly when i's output changes with j's level.
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 4; ++j)
            {
                std::array<float, 4> both {}, alone {};
                both[(size_t) i] = alone[(size_t) i] = 1.0f;
                both[(size_t) j] = 1.0f;
                const auto withModulator = runBlock (flatSettings (algorithm, 1.0f, both, { 1, 2, 3, 1.5f }), 200.0, 400);
                const auto without = runBlock (flatSettings (algorithm, 1.0f, alone, { 1, 2, 3, 1.5f }), 200.0, 400);
                const bool modulated = withModulator.operators[(size_t) i] != without.operators[(size_t) i];
                EXPECT_EQ (modulated, c.edges.count ({ j, i }) == 1) << c.name << ": " << j << " -> " << i;
            }

        // With index 0 each operator alone is heard only when it is a carrier, at the algorithm's weight.
        for (int op = 0; op < 4; ++op)
        {
            std::array<float, 4> levels {};
            levels[(size_t) op] = 1.0f;
            const auto run = runBlock (flatSettings (algorithm, 0.0f, levels), 200.0, 4800);
            EXPECT_NEAR (rms (run.output, 480), c.carrierWeight[(size_t) op] / std::sqrt (2.0), 2.0e-3)
                << c.name << " operator " << op;
        }
    }
}

TEST (FmOperators, FeedbackBendsOnlyOperatorD)
{
    auto settings = flatSettings (0, 1.0f, { 0, 0, 0, 1 });
    const auto plain = runBlock (settings, 300.0, 600);
    settings.feedback = 0.9f;
    const auto fed = runBlock (settings, 300.0, 600);

    EXPECT_NE (plain.operators[3], fed.operators[3]);
    EXPECT_NEAR (rms (plain.operators[3], 100), 1.0 / std::sqrt (2.0), 1.0e-2);
}

TEST (FmOperators, FourCarriersWithoutModulationSumSines)
{
    const auto settings = flatSettings (5, 0.0f, { 1, 1, 1, 1 }, { 1, 2, 3, 4 });
    auto osc = WavetableOscillator();
    osc.prepare (rate, nullptr);
    kvane::OscillatorEngineSettings engine;
    engine.engine = WavetableOscillator::fmOperators;
    osc.setEngineSettings (engine, settings);
    // High enough that the 5 Hz DC blocker leaves the sines nearly untouched.
    osc.setFrequency (2000.0);
    osc.resetPhase (0.0);
    osc.startNote (true);

    for (int n = 0; n < 4800; ++n)
    {
        const float got = osc.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f);
        if (n < 96)
            continue; // envelopes still rising
        double expected = 0.0;
        for (int r = 1; r <= 4; ++r)
            expected += std::sin (twoPi * r * 2000.0 * n / rate);
        ASSERT_NEAR (got, 0.5 * expected, 3.0e-3) << n;
    }
}

TEST (FmOperators, OperatorsNearNyquistFadeOut)
{
    // At F = 1,500 Hz: ratio 16 is 24 kHz, above 0.48 fs (23,040 Hz): silent.
    const auto withD = runBlock (flatSettings (5, 0.0f, { 1, 0, 0, 1 }, { 1, 1, 1, 16 }), 1500.0, 2000);
    const auto withoutD = runBlock (flatSettings (5, 0.0f, { 1, 0, 0, 0 }, { 1, 1, 1, 16 }), 1500.0, 2000);
    EXPECT_EQ (withD.output, withoutD.output);
    EXPECT_EQ (rms (withD.operators[3], 0), 0.0);

    // Ratio 15 (22.5 kHz) lies in the fade: gain (23,040 - 22,500) / 2,880.
    const auto fading = runBlock (flatSettings (5, 0.0f, { 0, 0, 0, 1 }, { 1, 1, 1, 15 }), 1500.0, 4800);
    EXPECT_NEAR (rms (fading.operators[3], 480), 0.1875 / std::sqrt (2.0), 2.0e-3);

    // Modulation depth fades too: an operator above 0.42 fs is no longer modulated.
    // A at ratio 14 (21 kHz): depth (20,160 - 21,000) / 24,000 < 0, yet still audible.
    const auto modulated = runBlock (flatSettings (0, 1.0f, { 1, 1, 0, 0 }, { 14, 1, 1, 1 }), 1500.0, 400);
    const auto unmodulated = runBlock (flatSettings (0, 1.0f, { 1, 0, 0, 0 }, { 14, 1, 1, 1 }), 1500.0, 400);
    EXPECT_EQ (modulated.operators[0], unmodulated.operators[0]);
    EXPECT_GT (rms (modulated.operators[0], 100), 0.1);
}

TEST (FmOperators, IndexOffsetAddsToTheIndex)
{
    auto make = [] (float index)
    {
        WavetableOscillator osc;
        osc.prepare (rate, nullptr);
        kvane::OscillatorEngineSettings engine;
        engine.engine = WavetableOscillator::fmOperators;
        osc.setEngineSettings (engine, flatSettings (0, index, { 1, 1, 1, 1 }, { 1, 2, 3, 1 }));
        osc.setFrequency (220.0);
        osc.resetPhase (0.0);
        osc.startNote (true);
        return osc;
    };

    auto offset = make (1.0f);
    auto zero = make (0.0f);
    for (int n = 0; n < 512; ++n)
        ASSERT_EQ (offset.renderSample (0.0f, 0.0, 0, 0.0f, -1.0f), zero.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f)) << n;
}

TEST (FmOperators, OperatorEnvelopesFollowTheNote)
{
    WavetableOscillator osc;
    osc.prepare (rate, nullptr);
    kvane::OscillatorEngineSettings engine;
    engine.engine = WavetableOscillator::fmOperators;

    // Entering FM with no note held: the envelopes go straight to release and stay silent.
    osc.setEngineSettings (engine, FmSettings {});
    for (int op = 0; op < 4; ++op)
        EXPECT_TRUE (osc.getFmBlock().getEnvelope (op).isReleasing() || ! osc.getFmBlock().getEnvelope (op).isActive());

    osc.setFrequency (220.0);
    osc.startNote (true);
    for (int op = 0; op < 4; ++op)
        EXPECT_EQ (osc.getFmBlock().getEnvelope (op).getStage(), kvane::Envelope::attack);

    // A release before the first sample releases from where they stand.
    osc.releaseNote();
    for (int op = 0; op < 4; ++op)
        EXPECT_TRUE (osc.getFmBlock().getEnvelope (op).isReleasing());

    osc.reset();
    EXPECT_FALSE (osc.isNoteActive());
    for (int op = 0; op < 4; ++op)
        EXPECT_FALSE (osc.getFmBlock().getEnvelope (op).isActive());
}

TEST (FmOperators, SettingsAreClampedWithDefaultsForNonFiniteValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    FmSettings wild;
    wild.algorithm = 42;
    wild.index = nan;
    wild.feedback = 5.0f;
    for (auto& op : wild.operators)
        op = { nan, 1.0f, nan, nan, nan, nan };
    wild.operators[3].level = nan;

    FmSettings defaults;
    defaults.algorithm = 5;
    defaults.index = 0.35f;
    defaults.feedback = 0.9f;
    for (auto& op : defaults.operators)
        op = { 1.0f, 1.0f, 0.005f, 0.3f, 0.75f, 0.25f };
    defaults.operators[3].level = 0.0f;

    const auto a = runBlock (wild, 440.0, 256);
    const auto b = runBlock (defaults, 440.0, 256);
    EXPECT_EQ (a.output, b.output);

    FmOperatorBlock block;
    block.applySettings (wild);
    EXPECT_EQ (block.getAlgorithm(), 5);
    EXPECT_FLOAT_EQ (block.getEnvelope (0).getSettings().attackSeconds, 0.005f);
    EXPECT_FLOAT_EQ (block.getEnvelope (0).getSettings().releaseSeconds, 0.25f);
}

// The operators one after another exactly as the algorithm table reads
// (modulation sums over all four weights, oldest output first), below the
// anti-alias fades so that gain and depth are 1. The block runs the chain with
// the wiring fixed per algorithm and independent operators side by side; it
// must give the same bits.
struct PlainOperators
{
    double rate;
    float c;
    double dcCoefficient;
    float index, indexTarget, feedback, feedbackTarget;
    int algorithm;
    std::array<double, 4> phases;
    std::array<float, 4> ratios, ratioTargets, levels, levelTargets, previous {};
    double dcState = 0.0;

    PlainOperators (double sampleRate, const FmSettings& s, double phase)
        : rate (sampleRate),
          c (static_cast<float> (1.0 - std::exp (-1.0 / (sampleRate * 0.015)))),
          dcCoefficient (1.0 - std::exp (-10.0 * 3.14159265358979323846 / sampleRate)),
          index (s.index), indexTarget (s.index), feedback (s.feedback), feedbackTarget (s.feedback),
          algorithm (s.algorithm)
    {
        phases.fill (phase);
        for (size_t i = 0; i < 4; ++i)
            ratios[i] = ratioTargets[i] = s.operators[i].ratio, levels[i] = levelTargets[i] = s.operators[i].level;
    }

    void retarget (const FmSettings& s)
    {
        indexTarget = s.index;
        feedbackTarget = s.feedback;
        for (size_t i = 0; i < 4; ++i)
            ratioTargets[i] = s.operators[i].ratio, levelTargets[i] = s.operators[i].level;
    }

    float render (double frequency, double phaseOffset, float indexOffset, const std::array<float, 4>& envelope)
    {
        index += (indexTarget - index) * c;
        feedback += (feedbackTarget - feedback) * c;
        const float g = 0.75f * std::clamp (index + indexOffset, 0.0f, 1.0f);
        const auto& wiring = kvane::fmAlgorithms[(size_t) algorithm];
        std::array<float, 4> o {};
        for (int op = 3; op >= 0; --op)
        {
            const auto k = (size_t) op;
            ratios[k] += (ratioTargets[k] - ratios[k]) * c;
            levels[k] += (levelTargets[k] - levels[k]) * c;
            float modulation = previous[3] * feedback;
            if (op < 3)
            {
                modulation = 0.0f;
                for (int j = 3; j > op; --j)
                    modulation = j == 3 ? wiring.modulators[k][3] * o[3] : modulation + wiring.modulators[k][(size_t) j] * o[(size_t) j];
            }
            const float amount = (op < 3 ? wiring.modulationScale[k] : 1.0f) * g * 1.0f;
            const double x = (phases[k] + phaseOffset) + static_cast<double> (modulation * amount);
            o[k] = kvane::oscmath::sine (x) * (envelope[k] * levels[k] * 1.0f);
            phases[k] += std::min (static_cast<double> (ratios[k]) * frequency / rate, 0.49);
            if (phases[k] >= 1.0)
                phases[k] = kvane::oscmath::wrapUnit (phases[k]);
        }
        previous = o;
        const auto& w = wiring.outputs;
        const float y = (((w[3] * o[3] + w[2] * o[2]) + w[1] * o[1]) + w[0] * o[0]) * wiring.outputScale;
        dcState += (static_cast<double> (y) - dcState) * dcCoefficient;
        if (std::abs (dcState) < 1.0e-20)
            dcState = 0.0;
        return static_cast<float> (static_cast<double> (y) - dcState);
    }
};

TEST (FmOperators, ChainGivesThePlainOperatorsBitForBit)
{
    struct Case
    {
        const char* what;
        float feedback;
        bool glide;        // ratios, index and feedback move to new targets a third of the way in
        bool release;      // the envelopes are released half way
        bool offsets;      // a phase and index offset that change on every sample
    };
    const Case cases[] {
        { "steady", 0.0f, false, false, false },
        { "feedback", 0.8f, false, false, false },
        { "glides", 0.3f, true, false, false },
        { "release", 0.5f, false, true, false },
        { "offsets", 0.6f, true, true, true },
    };

    for (int algorithm = 0; algorithm < kvane::numFmAlgorithms; ++algorithm)
        for (const auto& k : cases)
        {
            FmSettings s;
            s.algorithm = algorithm;
            s.index = 0.8f;
            s.feedback = k.feedback;
            // Attack, decay, sustain and release all within the run, each operator its own.
            s.operators = { { { 1.0f, 1.0f, 0.002f, 0.01f, 0.6f, 0.004f }, { 2.01f, 0.7f, 0.001f, 0.02f, 0.2f, 0.01f },
                              { 3.0f, 0.45f, 0.003f, 0.005f, 0.0f, 0.02f }, { 5.02f, 0.9f, 0.001f, 0.03f, 0.35f, 0.003f } } };
            FmSettings moved = s;
            moved.index = 0.3f;
            moved.feedback = 0.9f;
            moved.operators[0].ratio = 0.5f;
            moved.operators[1].ratio = 4.0f;
            moved.operators[2].ratio = 7.5f;
            moved.operators[3].ratio = 1.25f;

            FmOperatorBlock block;
            block.prepare (rate);
            block.applySettings (s);
            block.setPhases (0.37);
            block.start();
            PlainOperators plain (rate, s, 0.37);

            constexpr int samples = 4800;
            for (int n = 0; n < samples; ++n)
            {
                if (k.glide && n == samples / 3)
                {
                    block.applySettings (moved);
                    plain.retarget (moved);
                }
                if (k.release && n == samples / 2)
                    block.releaseEnvelopes();
                const double offset = k.offsets ? 0.9 * std::sin (0.05 * n) : 0.0;
                const float indexOffset = k.offsets ? 0.6f * (float) std::cos (0.031 * n) : 0.0f;
                const float got = block.render (330.0, offset, indexOffset);

                std::array<float, 4> envelope;
                for (int op = 0; op < 4; ++op)
                {
                    const auto& e = block.getEnvelope (op);
                    envelope[(size_t) op] = e.isActive() ? e.getLevel() : 0.0f;
                }
                const float expected = plain.render (330.0, offset, indexOffset, envelope);
                ASSERT_EQ (got, expected) << kvane::fmAlgorithms[(size_t) algorithm].name << ", " << k.what << ", sample " << n;
                for (int op = 0; op < 4; ++op)
                    ASSERT_EQ (block.getPreviousOutput (op), plain.previous[(size_t) op])
                        << kvane::fmAlgorithms[(size_t) algorithm].name << ", " << k.what << ", operator " << op << ", sample " << n;
            }
        }
}

// renderRun against render called sample by sample, bit for bit: outputs,
// the operators' last outputs and envelope levels after every run. Runs of
// many lengths (past the steady stretch's length, and of one sample), with
// the settings, frequency, envelopes and offsets moving between them, so
// that runs start both gliding and steady.
TEST (FmOperators, RunGivesTheSamplesOneByOneBitForBit)
{
    struct Case
    {
        const char* what;
        float feedback;
        bool glide;     // new targets (index, feedback, ratios, levels) every few runs
        bool release;   // the envelopes released, and later restarted
        bool offsets;   // phase offsets on every sample, index offsets per run
        bool sweep;     // a new frequency every other run, some with operators in the anti-alias fades
    };
    const Case cases[] {
        { "steady", 0.0f, false, false, false, false },
        { "feedback", 0.7f, false, false, false, false },
        { "glides", 0.3f, true, false, false, false },
        { "glides into no feedback", 0.0f, true, true, false, false },
        { "release", 0.5f, false, true, false, false },
        { "offsets", 0.6f, false, false, true, false },
        { "sweep", 0.2f, false, true, true, true },
    };
    const int runLengths[] { 64, 1, 200, 7, 65, 128, 2, 33 };
    const auto bitsOf = [] (float v) { return std::bit_cast<std::uint32_t> (v); };

    // On every kernel kind the CPU runs: the operators' runs go four samples
    // at a time where the AVX2 kind is in use.
    struct KindRestored
    {
        kvane::unisonlanes::KernelKind before = kvane::unisonlanes::activeKernelKind();
        ~KindRestored() { kvane::unisonlanes::useKernel (before); }
    } restore;
    for (const auto kind : { kvane::unisonlanes::KernelKind::scalar, kvane::unisonlanes::KernelKind::avx2 })
    {
        if (! kvane::unisonlanes::useKernel (kind))
            continue;
        for (int algorithm = 0; algorithm < kvane::numFmAlgorithms; ++algorithm)
            for (const auto& k : cases)
            {
                SCOPED_TRACE (std::string (kvane::fmAlgorithms[(size_t) algorithm].name) + ", " + k.what + ", kind "
                              + std::to_string ((int) kind));
                FmSettings s;
                s.algorithm = algorithm;
                s.index = 0.6f;
                s.feedback = k.feedback;
                s.operators = { { { 1.0f, 1.0f, 0.002f, 0.01f, 0.6f, 0.004f }, { 2.01f, 0.7f, 0.001f, 0.02f, 0.2f, 0.01f },
                                  { 3.0f, 0.45f, 0.003f, 0.005f, 0.0f, 0.02f }, { 5.02f, 0.9f, 0.001f, 0.03f, 0.35f, 0.003f } } };

                FmOperatorBlock byRun, bySample;
                for (auto* b : { &byRun, &bySample })
                {
                    b->prepare (rate);
                    b->applySettings (s);
                    b->setPhases (0.61);
                    b->start();
                }

                double frequency = 330.0;
                std::vector<float> run, single;
                std::vector<double> offsets;
                for (int step = 0; step < 48; ++step)
                {
                    const int count = runLengths[step % 8];
                    if (k.glide && step % 6 == 3)
                    {
                        FmSettings moved = s;
                        moved.index = step % 12 == 3 ? 0.2f : 0.9f;
                        moved.feedback = step % 12 == 3 ? 0.0f : k.feedback + 0.1f;
                        moved.operators[1].ratio = step % 12 == 3 ? 4.0f : 1.5f;
                        moved.operators[3].level = step % 12 == 3 ? 0.3f : 1.0f;
                        for (auto* b : { &byRun, &bySample })
                            b->applySettings (moved);
                    }
                    if (k.release && step % 16 == 8)
                        for (auto* b : { &byRun, &bySample })
                            b->releaseEnvelopes();
                    if (k.release && step % 16 == 12)
                        for (auto* b : { &byRun, &bySample })
                            b->start();
                    if (k.sweep && step % 2 == 1)
                        frequency = step % 8 == 1 ? 4300.0 + 37.0 * step : 110.0 + 13.0 * step;

                    const float indexOffset = k.offsets ? 0.3f * (float) std::sin (0.7 * step) : 0.0f;
                    offsets.resize ((size_t) count);
                    for (int t = 0; t < count; ++t)
                        offsets[(size_t) t] = 1.7 * std::sin (0.05 * (step * 97 + t)) - 0.2;
                    const double* given = k.offsets ? offsets.data() : nullptr;

                    // Every other sample of the output, as a copy among others writes it.
                    run.assign ((size_t) count * 2, -5.0f);
                    single.assign ((size_t) count * 2, -5.0f);
                    byRun.renderRun (frequency, given, indexOffset, count, run.data(), 2);
                    for (int t = 0; t < count; ++t)
                        single[(size_t) t * 2] = bySample.render (frequency, given != nullptr ? given[t] : 0.0, indexOffset);

                    for (size_t i = 0; i < run.size(); ++i)
                        ASSERT_EQ (bitsOf (run[i]), bitsOf (single[i])) << "step " << step << ", sample " << i / 2;
                    for (int op = 0; op < 4; ++op)
                    {
                        ASSERT_EQ (bitsOf (byRun.getPreviousOutput (op)), bitsOf (bySample.getPreviousOutput (op)))
                            << "step " << step << ", operator " << op;
                        ASSERT_EQ (bitsOf (byRun.getEnvelope (op).getLevel()), bitsOf (bySample.getEnvelope (op).getLevel()))
                            << "step " << step << ", operator " << op;
                    }
                }
            }
    }
}

// A note that starts on another engine leaves the operators as the last FM
// note left them; taking FM up later must start them from the oscillator's
// phase of that moment all the same. Two oscillators whose FM notes left
// their operators at different phases and outputs, then a note on the
// Vintage engine from the same phase, give the same FM once they take it up
// (the engine switches' declicks, which start from different last outputs,
// have faded to far below what different operator phases would give).
TEST (FmOperators, FmTakenUpAfterANoteOnAnotherEngineStartsFromThePhase)
{
    const auto render = [] (double firstNotePhase)
    {
        WavetableOscillator osc;
        osc.prepare (rate, nullptr);
        osc.setFrequency (220.0);
        kvane::OscillatorEngineSettings engine;
        engine.engine = WavetableOscillator::fmOperators;
        const auto settings = flatSettings (0, 2.0f, { 1.0f, 0.8f, 0.6f, 0.4f }, { 1.0f, 2.0f, 3.0f, 1.5f });
        osc.setEngineSettings (engine, settings);
        osc.resetPhase (firstNotePhase);
        osc.startNote (true);
        for (int n = 0; n < 700; ++n)
            osc.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f);

        engine.engine = WavetableOscillator::vintage;
        osc.setEngineSettings (engine, settings);
        osc.resetPhase (0.4);
        osc.startNote (true);
        for (int n = 0; n < 4800; ++n)
            osc.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f);

        engine.engine = WavetableOscillator::fmOperators;
        osc.setEngineSettings (engine, settings);
        std::vector<float> out;
        for (int n = 0; n < 512; ++n)
            out.push_back (osc.renderSample (0.0f, 0.0, 0, 0.0f, 0.0f));
        return out;
    };

    const auto a = render (0.1), b = render (0.7);
    EXPECT_GT (rms (a, 0), 0.1);
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    EXPECT_LT (worst, 1.0e-4f);
}
} // namespace
