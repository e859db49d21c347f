#include "engine/sources/FmOperators.h"
#include "engine/sources/WavetableOscillator.h"

#include <gtest/gtest.h>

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
} // namespace
