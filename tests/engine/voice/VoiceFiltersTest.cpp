#include "engine/voice/VoiceFilters.h"

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceFilterLadder.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using kvane::VoiceFilter;

constexpr double rate = 48000.0;
constexpr double twoPi = 6.283185307179586;

std::unique_ptr<VoiceFilter> makeFilter (int model, int response, float cutoff, float resonance)
{
    auto f = std::make_unique<VoiceFilter>();
    f->prepare (rate);
    f->setModel (model);
    f->setResponse (response);
    f->setCutoffResonance (cutoff, resonance);
    return f;
}

// Steady-state peak of the block's answer to a sine (Clean drive, gain 1).
float sinePeak (VoiceFilter& f, double hz, float amplitude = 0.1f)
{
    float peak = 0.0f;
    for (int i = 0; i < 48000; ++i)
    {
        const float y = f.process (amplitude * (float) std::sin (twoPi * hz * i / rate), 1.0f, 0);
        if (i > 24000)
            peak = std::max (peak, std::abs (y));
    }
    return peak / amplitude;
}

TEST (VoiceFilters, CutoffAndResonanceAreClamped)
{
    auto f = makeFilter (VoiceFilter::cleanSvf, VoiceFilter::lp, 2.0f, 3.0f);
    EXPECT_EQ (f->getCutoff(), 10.0f);
    EXPECT_EQ (f->getResonance(), 1.0f);
    f->setCutoffResonance (40000.0f, -1.0f);
    EXPECT_FLOAT_EQ (f->getCutoff(), 0.45f * 48000.0f);
    EXPECT_EQ (f->getResonance(), 0.0f);

    kvane::StateVariableFilter svf;
    svf.prepare (rate);
    svf.setCutoffResonance (1000.0f, 1.0f);
    EXPECT_FLOAT_EQ (1.0f / svf.getK(), 20.0f); // Q 20 at full resonance
    svf.setCutoffResonance (1000.0f, 0.0f);
    EXPECT_FLOAT_EQ (1.0f / svf.getK(), 0.5f);
}

TEST (VoiceFilters, ResponsesAtTheCutoffOfTheStateVariableSection)
{
    // Without resonance low-pass, high-pass and band-pass each pass half the
    // amplitude exactly at the cutoff; an octave away they part ways.
    struct Case
    {
        int response;
        double hz;
        float gain;
        float tolerance;
    };
    const Case cases[] = {
        { VoiceFilter::lp, 1000.0, 0.5f, 0.01f }, { VoiceFilter::hp, 1000.0, 0.5f, 0.01f },
        { VoiceFilter::bp, 1000.0, 0.5f, 0.01f }, { VoiceFilter::lp, 8000.0, 0.0f, 0.03f },
        { VoiceFilter::hp, 125.0, 0.0f, 0.03f },  { VoiceFilter::lp, 100.0, 1.0f, 0.02f },
        { VoiceFilter::notch, 1000.0, 0.0f, 0.02f },
    };
    for (const auto& c : cases)
    {
        auto f = makeFilter (VoiceFilter::cleanSvf, c.response, 1000.0f, 0.0f);
        EXPECT_NEAR (sinePeak (*f, c.hz), c.gain, c.tolerance) << c.response << " at " << c.hz;
    }
}

// Peak output late after a single kick, and the sine gain at the cutoff.
float ladderRinging (double sampleRate, float cutoff, float resonance)
{
    auto f = std::make_unique<VoiceFilter>();
    f->prepare (sampleRate);
    f->setModel (VoiceFilter::ladder24);
    f->setResponse (VoiceFilter::lp);
    f->setTwoStage (true);
    f->setCutoffResonance (cutoff, resonance);
    f->process (0.5f, 1.0f, 0);
    const int n = (int) sampleRate * 2;
    float late = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const float y = f->process (0.0f, 1.0f, 0);
        if (i > n - 4800)
            late = std::max (late, std::abs (y));
    }
    return late;
}

TEST (VoiceFilters, LadderResonance)
{
    // Full resonance feeds back 3.85 x the fourth stage. Where the loop's gain
    // reaches 1 (high in the range, with the one-sample feedback delay) the
    // ladder sustains its own oscillation two seconds after a single kick...
    EXPECT_GT (ladderRinging (48000.0, 15000.0f, 1.0f), 0.05f);
    EXPECT_EQ (ladderRinging (48000.0, 15000.0f, 0.5f), 0.0f);

    // ... lower down it stays just short of it: a sharp peak at the cutoff.
    const auto gainAt = [] (float resonance, double hz)
    {
        auto f = makeFilter (VoiceFilter::ladder24, VoiceFilter::lp, 1000.0f, resonance);
        f->setTwoStage (true);
        return sinePeak (*f, hz, 0.01f);
    };
    EXPECT_GT (gainAt (1.0f, 1000.0), 1.5f);
    EXPECT_GT (gainAt (1.0f, 1000.0), 5.0f * gainAt (0.0f, 1000.0));
    EXPECT_GT (gainAt (1.0f, 1000.0), 5.0f * gainAt (1.0f, 100.0));
    EXPECT_EQ (ladderRinging (48000.0, 1000.0f, 0.3f), 0.0f); // decays into flushed silence
}

TEST (VoiceFilters, BypassFadesToTheCleanInputInAboutFiveMilliseconds)
{
    auto f = makeFilter (VoiceFilter::cleanSvf, VoiceFilter::lp, 200.0f, 0.0f);
    EXPECT_EQ (f->getDryAmount(), 0.0f);

    f->setResponse (VoiceFilter::bypass);
    EXPECT_EQ (f->getResponse(), VoiceFilter::lp); // keeps computing the previous response
    for (int i = 0; i < 240; ++i)                   // 5 ms: one time constant
        f->process (0.3f, 1.0f, 0);
    EXPECT_NEAR (f->getDryAmount(), 1.0f - std::exp (-1.0f), 0.01f);
    for (int i = 0; i < 2400; ++i)
        f->process (0.3f, 1.0f, 0);
    EXPECT_NEAR (f->process (0.3f, 1.0f, 0), 0.3f, 1.0e-4f);

    f->setResponse (VoiceFilter::hp); // and back again
    for (int i = 0; i < 240; ++i)
        f->process (0.3f, 1.0f, 0);
    EXPECT_NEAR (f->getDryAmount(), std::exp (-1.0f), 0.01f);
}

TEST (VoiceFilters, DriveStylesShapeAFullScaleInputEvenAtUnityDrive)
{
    for (int style : { 1, 2, 3 })
    {
        auto f = makeFilter (VoiceFilter::cleanSvf, VoiceFilter::bypass, 1000.0f, 0.0f);
        // Bypass passes the undriven input, so measure through an open low-pass.
        f = makeFilter (VoiceFilter::cleanSvf, VoiceFilter::lp, 20000.0f, 0.0f);
        float y = 0.0f;
        for (int i = 0; i < 4800; ++i)
            y = f->process (1.0f, 1.0f, style);
        EXPECT_LT (y, 0.99f) << style;
        EXPECT_GT (y, 0.5f) << style;
    }
    auto clean = makeFilter (VoiceFilter::cleanSvf, VoiceFilter::lp, 20000.0f, 0.0f);
    float y = 0.0f;
    for (int i = 0; i < 4800; ++i)
        y = clean->process (1.0f, 4.0f, 0); // clean drive: gain b over sqrt(b)
    EXPECT_NEAR (y, 2.0f, 1.0e-3f);
}

TEST (VoiceFilters, FormantModel)
{
    // Any response but Vowel Morph passes the driven signal.
    auto f = makeFilter (VoiceFilter::formant, VoiceFilter::lp, 1000.0f, 0.5f);
    EXPECT_FLOAT_EQ (f->process (0.25f, 1.0f, 0), 0.25f);

    // Band frequencies follow the vowels and the shift, held to 40 .. 0.45 x rate.
    auto v = makeFilter (VoiceFilter::formant, VoiceFilter::vowelMorph, 1000.0f, 0.5f);
    v->setFormant (0, 3, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ (v->getFormantBandCutoff (0), 650.0f);
    EXPECT_FLOAT_EQ (v->getFormantGain (1), 0.63f);
    v->setFormant (2, 2, 0.0f, -24.0f);
    EXPECT_FLOAT_EQ (v->getFormantBandCutoff (0), 75.0f);
    v->setFormant (4, 4, 0.0f, -24.0f);
    EXPECT_FLOAT_EQ (v->getFormantBandCutoff (0), 87.5f);

    auto low = std::make_unique<VoiceFilter>();
    low->prepare (16000.0);
    low->setModel (VoiceFilter::formant);
    low->setFormant (2, 2, 0.0f, 24.0f); // 3,000 Hz two octaves up: held at 7,200
    EXPECT_FLOAT_EQ (low->getFormantBandCutoff (2), 7200.0f);
    low->setFormant (2, 2, 0.0f, -48.0f); // shift held to -24: 300 Hz / 4 = 75
    EXPECT_FLOAT_EQ (low->getFormantBandCutoff (0), 75.0f);
    v->setFormant (9, -3, 2.0f, 0.0f); // out-of-range vowels clamp to "U" and "A"
    EXPECT_FLOAT_EQ (v->getFormantBandCutoff (0), 800.0f);
}

// The bands answer to the vowels, shift and resonance a filter took while it
// ran another model: switched to the formant model afterwards, it sounds as one
// that was a formant filter all along.
TEST (VoiceFilters, FormantBandsFollowSettingsTakenUnderAnotherModel)
{
    auto all = makeFilter (VoiceFilter::formant, VoiceFilter::vowelMorph, 1000.0f, 0.2f);
    auto late = makeFilter (VoiceFilter::cleanSvf, VoiceFilter::vowelMorph, 1000.0f, 0.2f);
    for (auto* f : { all.get(), late.get() })
    {
        f->setFormant (1, 4, 0.3f, 5.0f);
        f->setCutoffResonance (1200.0f, 0.7f);
    }
    late->setModel (VoiceFilter::formant);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ (late->getFormantBandCutoff (b), all->getFormantBandCutoff (b)) << b;
        EXPECT_EQ (late->getFormantGain (b), all->getFormantGain (b)) << b;
    }
    for (int i = 0; i < 256; ++i)
    {
        const float x = 0.3f * std::sin (0.05f * static_cast<float> (i));
        ASSERT_EQ (late->process (x, 1.0f, 0), all->process (x, 1.0f, 0)) << i;
    }
}

TEST (VoiceFilters, CombDelayFollowsTheCutoffWithinTheLine)
{
    // At 192 kHz a 20 Hz comb would need 9,600 samples; the line holds 8,191.
    auto f = std::make_unique<VoiceFilter>();
    f->prepare (192000.0);
    f->setModel (VoiceFilter::comb);
    f->setResponse (VoiceFilter::lp);
    f->setCutoffResonance (10.0f, 0.0f);
    int echo = -1;
    for (int i = 0; i < 9000 && echo < 0; ++i)
        if (f->process (i == 0 ? 1.0f : 0.0f, 1.0f, 0) != 0.0f)
            echo = i;
    EXPECT_EQ (echo, 8191);
}

TEST (VoiceFilters, AResetCombLineEchoesNothingOfWhatItHeld)
{
    // A comb that has filled its whole line, then reset (a note start),
    // against a new block: every output the same, sample by sample and over
    // runs, also where the delay grows past what was written since.
    struct Case
    {
        const char* name;
        float cutoffBefore, cutoffAfter; // the cutoff changes at sample 1500
        bool inRuns;
    };
    const Case cases[] {
        { "long delay, sample by sample", 10.0f, 10.0f, false },
        { "long delay, in runs", 10.0f, 10.0f, true },
        { "short delay growing long, sample by sample", 1000.0f, 12.0f, false },
        { "short delay growing long, in runs", 1000.0f, 12.0f, true },
        { "delays around the written length, in runs", 40.0f, 31.0f, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto used = makeFilter (VoiceFilter::comb, VoiceFilter::combPlus, c.cutoffBefore, 0.9f);
        for (int i = 0; i < VoiceFilter::combLength + 700; ++i)
            used->process (std::sin (0.37f * (float) i), 4.0f, 2);
        used->reset();
        auto fresh = makeFilter (VoiceFilter::comb, VoiceFilter::combPlus, c.cutoffBefore, 0.9f);

        constexpr int length = 6000, run = 37;
        std::vector<float> in (length), outUsed (length), outFresh (length);
        for (int i = 0; i < length; ++i)
            in[(std::size_t) i] = i < 300 ? std::sin (0.05f * (float) i) : 0.0f;
        for (auto [filter, out] : { std::pair { used.get(), &outUsed }, std::pair { fresh.get(), &outFresh } })
            for (int start = 0; start < length; start += run)
            {
                const int n = std::min (run, length - start);
                filter->setCutoffResonance (start < 1500 ? c.cutoffBefore : c.cutoffAfter, 0.9f);
                if (c.inRuns)
                    ASSERT_TRUE (kvane::VoiceLadderLanes::runComb (
                        { filter, in.data() + start, out->data() + start, 1, 1, 4.0f, 2 }, n));
                else
                    for (int i = start; i < start + n; ++i)
                        (*out)[(std::size_t) i] = filter->process (in[(std::size_t) i], 4.0f, 2);
            }
        int differing = 0;
        for (int i = 0; i < length; ++i)
            differing += std::bit_cast<std::uint32_t> (outUsed[(std::size_t) i])
                      != std::bit_cast<std::uint32_t> (outFresh[(std::size_t) i]);
        EXPECT_EQ (differing, 0);
    }
}

TEST (VoiceFilters, TwoStagesUnderAMovingCutoffRunAsTwoSectionsSetOnTheirOwn)
{
    // The second section takes the first's coefficients: the same as two
    // sections each set to the cutoff and resonance, for every response
    // the second section runs (low and high pass).
    for (int response : { VoiceFilter::lp, VoiceFilter::hp })
    {
        SCOPED_TRACE (response);
        auto block = makeFilter (VoiceFilter::cleanSvf, response, 200.0f, 0.0f);
        block->setTwoStage (true);
        kvane::StateVariableFilter first, second;
        for (auto* s : { &first, &second })
        {
            s->prepare (rate);
            s->setResponse (response);
        }
        int differing = 0;
        for (int i = 0; i < 4000; ++i)
        {
            if (i % 16 == 0)
            {
                const float cutoff = 200.0f * std::exp2 ((float) (i % 1600) / 200.0f);
                const float resonance = (float) (i % 700) / 700.0f;
                block->setCutoffResonance (cutoff, resonance);
                first.setCutoffResonance (cutoff, resonance);
                second.setCutoffResonance (cutoff, resonance);
            }
            const float x = std::sin (0.013f * (float) i) + 0.3f * std::sin (0.41f * (float) i);
            const float expected = kvane::flushToZero (second.process (first.process (x)));
            differing += std::bit_cast<std::uint32_t> (block->process (x, 1.0f, 4)) != std::bit_cast<std::uint32_t> (expected);
        }
        EXPECT_EQ (differing, 0);
    }
}

TEST (VoiceFilters, StereoCutoffSpread)
{
    const auto none = kvane::computeStereoCutoffs (25000.0f, 0.0f);
    EXPECT_EQ (none.left, 25000.0f); // no spread: untouched
    const auto spread = kvane::computeStereoCutoffs (1000.0f, 24.0f);
    EXPECT_FLOAT_EQ (spread.left, 500.0f);
    EXPECT_FLOAT_EQ (spread.right, 2000.0f);
    const auto held = kvane::computeStereoCutoffs (15000.0f, 48.0f);
    EXPECT_FLOAT_EQ (held.right, 20000.0f);
    EXPECT_EQ (kvane::computeStereoCutoffs (1000.0f, NAN).left, 1000.0f);
}

TEST (VoiceFilters, BadInputNeverPoisonsTheState)
{
    for (int model = 0; model <= 5; ++model)
    {
        auto f = makeFilter (model, model == 5 ? VoiceFilter::vowelMorph : VoiceFilter::lp, 1000.0f, 0.7f);
        EXPECT_EQ (f->process (NAN, 1.0f, 2), 0.0f) << model;
        EXPECT_EQ (f->process (INFINITY, 1.0f, 2), 0.0f) << model;
        float y = 0.0f;
        for (int i = 0; i < 100; ++i)
            y = f->process (0.2f, 1.0f, 2);
        EXPECT_TRUE (std::isfinite (y)) << model;
        EXPECT_NE (y, 0.0f) << model;
    }
}
// The four blocks of a voice in the vector path against the same blocks run
// one sample at a time, for every state-variable model, response, slope and
// drive style, alike on all four blocks (the specialised loops) and with
// filter 2 set differently (the mixed loop). Between runs of varying length
// the cutoff and resonance move, Bypass switches in and out (the crossfade)
// and the drive changes, as the voice does at its control updates.
struct QuadCase
{
    int model, response;
    bool twoStages;
    int style;
};

struct FilterSetting
{
    int model, response;
    bool twoStages;
};

void applySetting (VoiceFilter& f, const FilterSetting& s, float cutoff, float resonance)
{
    f.setModel (s.model);
    f.setResponse (s.response);
    f.setTwoStage (s.twoStages);
    f.setCutoffResonance (cutoff, resonance);
}

// Signal with full-scale peaks, overdriven samples, silence, values that drive
// the states subnormal, and bad samples the blocks must flush.
float testInput (int i, int lane)
{
    const int phase = i % 397;
    if (phase >= 300 && phase < 340)
        return lane == 3 ? 1.0e-39f : 0.0f;
    if (i == 123 + lane)
        return lane == 1 ? NAN : INFINITY;
    const float x = static_cast<float> (std::sin (0.0137 * i * (lane + 1)) + 0.3 * std::sin (0.71 * i + lane));
    return phase < 60 ? 3.0f * x : 0.8f * x;
}

// How a filter is set to Bypass for the whole test: from its first setting
// (the response in force stays the default low-pass, the output the input from
// the start: filter 2 of the default sound), over its own response with the
// fade to the input at its end (where a step no longer moves it, just short of
// the input), or with that fade under way.
enum class Bypassed
{
    no,
    fromTheStart,
    settled,
    fading
};

void expectQuadMatchesBlocks (const std::array<FilterSetting, 2>& settings, const std::array<int, 2>& styles,
                              const std::string& label, const std::array<Bypassed, 2>& bypassed = {})
{
    auto blocks = std::make_unique<std::array<VoiceFilter, 4>>();
    auto reference = std::make_unique<std::array<VoiceFilter, 4>>();
    // reveal sets every block to a 24 dB low-pass with no Bypass, so that
    // state a response or a Bypass kept from the output shows in it.
    const auto configure = [&] (float cutoff, float resonance, bool bypass, bool reveal = false)
    {
        for (std::size_t b = 0; b < 4; ++b)
        {
            auto s = reveal ? FilterSetting { VoiceFilter::cleanSvf, VoiceFilter::lp, true } : settings[b / 2];
            const auto held = reveal ? Bypassed::no : bypassed[b / 2];
            if ((bypass && b / 2 == 0) || held == Bypassed::fromTheStart)
                s.response = VoiceFilter::bypass;
            const float c = cutoff * (b % 2 == 0 ? 1.0f : 1.5f) * (b < 2 ? 1.0f : 0.7f);
            for (auto* f : { &(*blocks)[b], &(*reference)[b] })
            {
                applySetting (*f, s, c, resonance);
                if (held == Bypassed::settled || held == Bypassed::fading)
                    f->setResponse (VoiceFilter::bypass);
            }
        }
    };
    for (std::size_t b = 0; b < 4; ++b)
    {
        (*blocks)[b].prepare (96000.0);
        (*reference)[b].prepare (96000.0);
    }
    configure (800.0f, 0.3f, false);
    ASSERT_TRUE (kvane::VoiceFilterQuad::canRun (*blocks)) << label;
    for (std::size_t b = 0; b < 4; ++b)
        if (bypassed[b / 2] == Bypassed::settled)
        {
            // Silence until the fade to the input stops, alike on both sets.
            float before = -1.0f;
            for (int i = 0; i < 100000 && (*blocks)[b].getDryAmount() != before; ++i)
            {
                before = (*blocks)[b].getDryAmount();
                for (auto* f : { &(*blocks)[b], &(*reference)[b] })
                    f->process (0.0f, 1.0f, 0);
            }
            ASSERT_EQ ((*blocks)[b].getDryAmount(), before) << label;
            ASSERT_GT (before, 0.9999f) << label;
        }

    kvane::VoiceFilterQuad quad;
    quad.load (*blocks);
    // A second copy mixes down where it can, as the voice's parallel arrangement does.
    auto mixing = quad;

    constexpr int stride = 7; // the inputs sit inside larger per-sample records
    constexpr std::array<int, 11> runLengths { 16, 1, 3, 32, 16, 7, 2, 16, 29, 16, 131 };
    constexpr std::array<float, 4> drives { 1.0f, 1.0f, 5.5f, NAN };
    int sample = 0;
    for (int round = 0; round < 12; ++round)
        for (std::size_t r = 0; r < runLengths.size(); ++r)
        {
            const int n = runLengths[r];
            std::vector<float> in ((std::size_t) (n * stride));
            std::vector<float> out ((std::size_t) (4 * n)), left ((std::size_t) n), right ((std::size_t) n);
            for (int i = 0; i < n; ++i)
                for (int lane = 0; lane < 6; ++lane) // the four blocks' inputs, then the direct pair
                    in[(std::size_t) (i * stride + lane)] = testInput (sample + i, lane % 4) * (lane < 4 ? 1.0f : 0.5f);

            const float drive1 = drives[r % drives.size()], drive2 = r % 3 == 0 ? 1.0f : 2.25f;
            const float mix1 = r % 2 == 0 ? 1.0f : 0.6f, mix2 = r % 3 == 0 ? 0.25f : 1.0f;
            const float gain1 = 1.0f, gain2 = r % 4 == 1 ? 0.8f : 1.0f;
            quad.processBlock (in.data(), stride, out.data(), n, drive1, styles[0], drive2, styles[1]);
            if (! mixing.processMixdown (in.data(), stride, n, drive1, styles[0], drive2, styles[1],
                                         { in.data() + 4, left.data(), right.data(), mix1, mix2, gain1, gain2 }))
            {
                mixing.processBlock (in.data(), stride, out.data(), n, drive1, styles[0], drive2, styles[1]);
                for (int i = 0; i < n; ++i)
                {
                    const float* x = in.data() + i * stride;
                    const float* y = out.data() + 4 * i;
                    left[(std::size_t) i] = x[4] + (gain1 * (x[0] + (y[0] - x[0]) * mix1) + gain2 * (x[2] + (y[2] - x[2]) * mix2));
                    right[(std::size_t) i] = x[5] + (gain1 * (x[1] + (y[1] - x[1]) * mix1) + gain2 * (x[3] + (y[3] - x[3]) * mix2));
                }
            }
            for (int i = 0; i < n; ++i, ++sample)
            {
                std::array<float, 4> expected;
                for (std::size_t lane = 0; lane < 4; ++lane)
                {
                    expected[lane] = (*reference)[lane].process (in[(std::size_t) i * stride + lane],
                                                                 lane < 2 ? drive1 : drive2, styles[lane / 2]);
                    const float got = out[(std::size_t) (4 * i) + lane];
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (got), std::bit_cast<std::uint32_t> (expected[lane]))
                        << label << " sample " << sample << " lane " << lane << ": " << got << " against " << expected[lane];
                }
                const float* x = in.data() + i * stride;
                const auto side = [&] (int s)
                {
                    return x[4 + s] + (gain1 * (x[s] + (expected[(std::size_t) s] - x[s]) * mix1)
                                       + gain2 * (x[2 + s] + (expected[(std::size_t) (2 + s)] - x[2 + s]) * mix2));
                };
                ASSERT_EQ (std::bit_cast<std::uint32_t> (left[(std::size_t) i]), std::bit_cast<std::uint32_t> (side (0)))
                    << label << " mixdown sample " << sample;
                ASSERT_EQ (std::bit_cast<std::uint32_t> (right[(std::size_t) i]), std::bit_cast<std::uint32_t> (side (1)))
                    << label << " mixdown sample " << sample;
            }

            // A control update: the voice stores, changes the blocks and loads.
            if (r % 4 == 3)
            {
                quad.store (*blocks);
                const float cutoff = 200.0f * (float) (1 + (sample % 37)) + (round % 2 == 0 ? 0.0f : 9000.0f);
                configure (cutoff, 0.1f * (float) (r % 11), round % 5 == 2 && r < 8, round == 11 && r == 3);
                quad.load (*blocks);
                mixing.load (*blocks);
            }
        }
}

// Runs body once with each vector kernel kind this CPU has (the filters take
// their drive ahead with AVX2), then restores the kind in use.
template <typename Body>
void withEachKernelKind (Body&& body)
{
    using kvane::unisonlanes::KernelKind;
    const auto before = kvane::unisonlanes::activeKernelKind();
    for (auto kind : { KernelKind::sse2, KernelKind::avx2 })
        if (kvane::unisonlanes::useKernel (kind))
            body (kind == KernelKind::avx2 ? " (AVX2)" : " (SSE2)");
    kvane::unisonlanes::useKernel (before);
}

TEST (VoiceFilters, TheVectorPathMatchesTheBlocksSampleBySample)
{
    std::vector<QuadCase> cases;
    for (int model : { VoiceFilter::cleanSvf, VoiceFilter::stateVariable })
        for (int response = VoiceFilter::lp; response <= VoiceFilter::combMinus; ++response)
            for (bool twoStages : { false, true })
                for (int style = 0; style <= 4; ++style)
                    cases.push_back ({ model, response, twoStages, style });

    withEachKernelKind ([&] (const std::string& kernel) {
        for (const auto& c : cases)
        {
            const std::string label = "model " + std::to_string (c.model) + " response " + std::to_string (c.response)
                                     + (c.twoStages ? " 24 dB" : " 12 dB") + " style " + std::to_string (c.style) + kernel;
            const FilterSetting same { c.model, c.response, c.twoStages };
            expectQuadMatchesBlocks ({ same, same }, { c.style, c.style }, label + " alike");

            // Filter 2 differs in every respect the vector path looks at.
            const FilterSetting other { c.model == VoiceFilter::cleanSvf ? VoiceFilter::stateVariable : VoiceFilter::cleanSvf,
                                        (c.response + 1) % 9, ! c.twoStages };
            expectQuadMatchesBlocks ({ same, other }, { c.style, (c.style + 2) % 5 }, label + " mixed");
            expectQuadMatchesBlocks ({ same, FilterSetting { c.model, VoiceFilter::lp, c.twoStages } }, { c.style, c.style },
                                     label + " low-pass filter 2");
        }
    });
}

// A Bypass in force on filter 1, filter 2 or both (the default sound's filter
// 2), over a response and slope like the other filter's or unlike it, in every
// drive style: the bypassed blocks keep running their sections under the
// input, which the vector path must reproduce whichever loop it takes.
TEST (VoiceFilters, TheVectorPathMatchesTheBlocksWithABypassInForce)
{
    withEachKernelKind ([] (const std::string& kernel) {
        using B = Bypassed;
        const std::array<std::array<Bypassed, 2>, 3> where { { { B::no, B::fromTheStart }, { B::fromTheStart, B::no },
                                                              { B::fromTheStart, B::fromTheStart } } };
        for (auto kind : { B::fromTheStart, B::settled, B::fading })
            for (const auto& w : where)
                for (bool twoStages : { false, true })
                    for (bool alikeUnder : { true, false })
                        for (int style = 0; style <= 4; ++style)
                        {
                            std::array<Bypassed, 2> bypassed;
                            for (std::size_t f = 0; f < 2; ++f)
                                bypassed[f] = w[f] == B::no ? B::no : kind;
                            // The filter playing is a low-pass at either slope; under a
                            // Bypass lies the same or a high-pass at the other slope.
                            const FilterSetting playing { VoiceFilter::cleanSvf, VoiceFilter::lp, twoStages };
                            const FilterSetting under = alikeUnder ? playing
                                                                   : FilterSetting { VoiceFilter::cleanSvf, VoiceFilter::hp, ! twoStages };
                            std::array<FilterSetting, 2> settings;
                            for (std::size_t f = 0; f < 2; ++f)
                                settings[f] = bypassed[f] == B::no ? playing : under;
                            const std::string label = "bypass kind " + std::to_string ((int) kind) + " on filter "
                                                    + (w[0] == B::no ? "2" : w[1] == B::no ? "1" : "1 and 2")
                                                    + (twoStages ? " 24 dB" : " 12 dB") + (alikeUnder ? " alike" : " unlike")
                                                    + " style " + std::to_string (style) + kernel;
                            expectQuadMatchesBlocks (settings, { style, style }, label, bypassed);
                        }

        // A response that passes (a State Variable block set to Peak) beside a
        // held Bypass and a plain low-pass.
        const FilterSetting passing { VoiceFilter::stateVariable, VoiceFilter::peak, false };
        for (int style = 0; style <= 4; ++style)
        {
            const FilterSetting low { VoiceFilter::cleanSvf, VoiceFilter::lp, true };
            expectQuadMatchesBlocks ({ low, passing }, { style, style }, "passing filter 2, style " + std::to_string (style));
            expectQuadMatchesBlocks ({ passing, low }, { style, style }, "passing filter 1 under Bypass, style " + std::to_string (style),
                                     { B::settled, B::no });
        }
    });
}
} // namespace
