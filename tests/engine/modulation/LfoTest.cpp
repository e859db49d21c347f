#include "engine/modulation/Lfo.h"
#include "engine/modulation/LfoSineLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using kvane::Lfo;

Lfo makeLfo (int waveform, float rateHz, double sampleRate = 48000.0)
{
    Lfo lfo;
    lfo.prepare (sampleRate);
    lfo.setWaveform (waveform);
    lfo.setRateHz (rateHz);
    lfo.reset();
    return lfo;
}

std::vector<float> render (Lfo& lfo, int count)
{
    std::vector<float> out ((size_t) count);
    for (auto& v : out)
        v = lfo.getNextValue();
    return out;
}

// Samples at which a rising saw restarts.
std::vector<int> sawRestarts (const std::vector<float>& saw)
{
    std::vector<int> restarts;
    for (size_t i = 1; i < saw.size(); ++i)
        if (saw[i] < saw[i - 1])
            restarts.push_back ((int) i);
    return restarts;
}

TEST (Lfo, RateIsClampedAnd40HzLasts1200Samples)
{
    auto lfo = makeLfo (Lfo::sawUp, 40.0f);
    const auto restarts = sawRestarts (render (lfo, 12005));
    ASSERT_EQ (restarts.size(), 10u);
    for (size_t i = 1; i < restarts.size(); ++i)
        EXPECT_NEAR (restarts[i] - restarts[i - 1], 1200, 1);
    EXPECT_NEAR (restarts.back(), 12000, 1);

    struct Case
    {
        float setting;
        double effectiveHz;
    };
    for (const auto& c : { Case { 100.0f, 40.0 }, Case { 0.001f, 0.01 }, Case { -5.0f, 0.01 }, Case { 7.5f, 7.5 } })
    {
        auto l = makeLfo (Lfo::sine, 1.0f);
        l.setRateHz (c.setting);
        EXPECT_DOUBLE_EQ (l.getPhaseIncrement(), static_cast<double> (static_cast<float> (c.effectiveHz)) / 48000.0)
            << c.setting;
    }
}

TEST (Lfo, TempoSyncFollowsBeatsAndTempo)
{
    struct Case
    {
        double bpm;
        float beats;
        double expectedHz;
    };

    const Case cases[] {
        { 120.0, 1.0f, 2.0 },
        { 120.0, 4.0f, 0.5 },
        { 90.0, 0.5f, 3.0 },
        { 120.0, 0.01f, 2.0 / 0.0416667 },   // shortest sync length: about 48 Hz
        { 120.0, 500.0f, 2.0 / 96.0 },       // longest
        { 1000.0, 1.0f, 400.0 / 60.0 },      // tempo clamped to 400
    };

    for (const auto& c : cases)
    {
        auto lfo = makeLfo (Lfo::sine, 1.0f);
        lfo.setTempoSync (true);
        lfo.setSyncBeats (c.beats);
        lfo.setTempo (c.bpm);
        EXPECT_NEAR (lfo.getPhaseIncrement() * 48000.0, c.expectedHz, 1.0e-4) << c.bpm << " BPM, " << c.beats << " beats";
    }

    // Switching sync off returns to the free rate.
    auto lfo = makeLfo (Lfo::sine, 3.0f);
    lfo.setTempoSync (true);
    lfo.setTempoSync (false);
    EXPECT_DOUBLE_EQ (lfo.getPhaseIncrement(), 3.0 / 48000.0);
}

TEST (Lfo, DelayThenFadeIn)
{
    auto lfo = makeLfo (Lfo::square, 0.01f); // +1 for the whole test
    lfo.setDelaySeconds (0.5f);
    lfo.setFadeInSeconds (0.25f);
    lfo.reset();

    const auto out = render (lfo, 24000 + 12000 + 100);
    for (int i = 0; i < 24000; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f) << i;
    for (int k = 0; k < 12000; ++k)
        ASSERT_NEAR (out[(size_t) (24000 + k)], k / 12000.0f, 1.0e-6f) << k;
    for (int i = 36000; i < 36100; ++i)
        ASSERT_EQ (out[(size_t) i], 1.0f);

    // The phase stands still during the delay: the shape starts at its start.
    auto saw = makeLfo (Lfo::sawUp, 1.0f);
    saw.setDelaySeconds (0.01f);
    saw.reset();
    const auto sawOut = render (saw, 481);
    EXPECT_EQ (sawOut[479], 0.0f);
    EXPECT_EQ (sawOut[480], -1.0f);
}

TEST (Lfo, PolarityAndWaveformShapes)
{
    auto square = makeLfo (Lfo::square, 40.0f);
    square.setPolarity (1);
    const auto sq = render (square, 2400);
    EXPECT_EQ (sq[0], 1.0f);
    EXPECT_EQ (sq[599], 1.0f);
    EXPECT_EQ (sq[601], 0.0f);
    for (float v : sq)
        ASSERT_TRUE (v == 0.0f || v == 1.0f);

    auto sine = makeLfo (Lfo::sine, 1.0f);
    sine.setPolarity (1);
    EXPECT_FLOAT_EQ (sine.getNextValue(), 0.5f);

    struct Case
    {
        int waveform;
        float atStart;
        float atQuarter;
        float atThreeQuarters;
    };
    const Case cases[] {
        { Lfo::sine, 0.0f, 1.0f, -1.0f },
        { Lfo::triangle, -1.0f, 0.0f, 0.0f },
        { Lfo::sawUp, -1.0f, -0.5f, 0.5f },
        { Lfo::square, 1.0f, 1.0f, -1.0f },
        { Lfo::sawDown, 1.0f, 0.5f, -0.5f },
    };
    for (const auto& c : cases)
    {
        auto lfo = makeLfo (c.waveform, 40.0f); // 1,200 samples a cycle
        const auto out = render (lfo, 901);
        EXPECT_NEAR (out[0], c.atStart, 1.0e-5f) << c.waveform;
        EXPECT_NEAR (out[300], c.atQuarter, 1.0e-5f) << c.waveform;
        EXPECT_NEAR (out[900], c.atThreeQuarters, 1.0e-5f) << c.waveform;
        if (c.waveform == Lfo::triangle)
        {
            EXPECT_NEAR (out[600], 1.0f, 1.0e-5f); // the peak at half a cycle
        }
    }
}

TEST (Lfo, SampleAndHoldHoldsPerCycleAndRepeatsAfterRestart)
{
    auto lfo = makeLfo (Lfo::sampleAndHold, 40.0f);
    const auto first = render (lfo, 1200 * 6);

    EXPECT_FLOAT_EQ (first[0], 0.8947939f); // the value of the restart seed itself

    const auto restarts = [&first]
    {
        std::vector<int> changes;
        for (size_t i = 1; i < first.size(); ++i)
            if (first[i] != first[i - 1])
                changes.push_back ((int) i);
        return changes;
    }();

    // One new value per cycle, heard from the sample after the wrap.
    ASSERT_EQ (restarts.size(), 5u);
    for (size_t i = 1; i < restarts.size(); ++i)
        EXPECT_NEAR (restarts[i] - restarts[i - 1], 1200, 1);
    for (float v : first)
        ASSERT_TRUE (v >= -1.0f && v <= 1.0f);

    lfo.reset();
    EXPECT_EQ (render (lfo, 1200 * 6), first);

    lfo.setRetriggerMode (Lfo::onNote);
    render (lfo, 777);
    lfo.retriggerFromNote();
    EXPECT_EQ (render (lfo, 1200 * 6), first);
}

TEST (Lfo, SampleAndHoldBeforeTheFirstRestartStartsFromTheConstructionSeed)
{
    Lfo lfo;
    lfo.prepare (48000.0);
    lfo.setWaveform (Lfo::sampleAndHold);
    lfo.setRateHz (40.0f);
    EXPECT_EQ (lfo.getNextValue(), 0.0f);

    // The first draw comes from the construction seed, not the restart seed.
    render (lfo, 1200);
    std::uint32_t s = Lfo::constructionSeed;
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    EXPECT_EQ (lfo.getHeldValue(), Lfo::heldValueFor (s));
}

TEST (Lfo, PhaseOffsetAppliesAtTheNextRestartOnly)
{
    auto lfo = makeLfo (Lfo::sine, 1.0f);
    render (lfo, 100);
    const double running = lfo.getPhase();
    lfo.setPhaseOffset (0.25f);
    EXPECT_EQ (lfo.getPhase(), running);

    lfo.reset();
    EXPECT_FLOAT_EQ (lfo.getNextValue(), 1.0f);

    lfo.setPhaseOffset (1.25f); // fractional part
    lfo.reset();
    EXPECT_FLOAT_EQ (lfo.getNextValue(), 1.0f);

    lfo.setPhaseOffset (-0.75f);
    lfo.reset();
    EXPECT_FLOAT_EQ (lfo.getNextValue(), 1.0f);
}

TEST (Lfo, RetriggerModesChooseWhichEventRestarts)
{
    struct Case
    {
        int mode;
        bool restartsOnNote;
        bool restartsOnTransport;
    };

    for (const auto& c : { Case { Lfo::freeRunning, false, false }, Case { Lfo::onNote, true, false },
                           Case { Lfo::onTransport, false, true } })
    {
        auto lfo = makeLfo (Lfo::sawUp, 5.0f);
        lfo.setRetriggerMode (c.mode);

        render (lfo, 1000);
        lfo.retriggerFromNote();
        EXPECT_EQ (lfo.getPhase() == 0.0, c.restartsOnNote) << c.mode;

        render (lfo, 1000);
        lfo.retriggerFromTransport();
        EXPECT_EQ (lfo.getPhase() == 0.0, c.restartsOnTransport) << c.mode;

        render (lfo, 1000);
        lfo.reset();
        EXPECT_EQ (lfo.getPhase(), 0.0) << c.mode;
    }
}

TEST (Lfo, SlewTurnsEdgesIntoExponentialGlides)
{
    auto lfo = makeLfo (Lfo::square, 0.01f);
    lfo.setSlewSeconds (0.1f); // 4,800 samples time constant
    lfo.reset();

    const auto out = render (lfo, 4800 * 3);
    EXPECT_NEAR (out[4799], 1.0f - std::exp (-1.0f), 1.0e-3f);
    EXPECT_NEAR (out[3 * 4800 - 1], 1.0f - std::exp (-3.0f), 1.0e-3f);
    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_GT (out[i], out[i - 1]);

    // Below 1e-6 s the shape passes unchanged.
    auto sharp = makeLfo (Lfo::square, 0.01f);
    sharp.setSlewSeconds (1.0e-7f);
    sharp.reset();
    EXPECT_EQ (sharp.getNextValue(), 1.0f);

    // Slew over 0.1 s is held at 0.1 s.
    auto capped = makeLfo (Lfo::square, 0.01f);
    capped.setSlewSeconds (5.0f);
    capped.reset();
    EXPECT_EQ (render (capped, 4800 * 3), out);
}

TEST (Lfo, NonFiniteSettingsLeaveThePreviousValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    auto lfo = makeLfo (Lfo::square, 5.0f);
    lfo.setTempoSync (true);
    lfo.setSyncBeats (2.0f);
    lfo.setTempo (100.0);
    const double increment = lfo.getPhaseIncrement();

    lfo.setSyncBeats (nan);
    lfo.setTempo (std::numeric_limits<double>::quiet_NaN());
    lfo.setRateHz (inf);
    EXPECT_EQ (lfo.getPhaseIncrement(), increment);

    lfo.setTempoSync (false);
    EXPECT_DOUBLE_EQ (lfo.getPhaseIncrement(), 5.0 / 48000.0);

    lfo.setDelaySeconds (0.001f);
    lfo.setDelaySeconds (nan);
    lfo.setFadeInSeconds (inf);
    lfo.setSlewSeconds (nan);
    lfo.setPhaseOffset (nan);
    lfo.reset();
    const auto out = render (lfo, 49);
    for (int i = 0; i < 48; ++i)
        ASSERT_EQ (out[(size_t) i], 0.0f);
    EXPECT_EQ (out[48], 1.0f); // no fade, no slew, phase 0

    Lfo fresh;
    fresh.prepare (std::numeric_limits<double>::quiet_NaN());
    fresh.setRateHz (1.0f);
    EXPECT_DOUBLE_EQ (fresh.getPhaseIncrement(), 1.0 / 44100.0);
}
} // namespace

TEST (Lfo, SkippedSamplesLeaveTheSameStateAsReadOnes)
{
    // advance() stands in for getNextValue() on samples nobody reads; after
    // any mix of the two, the next read values must be bit-identical.
    struct Case
    {
        int waveform;
        float slewSeconds, delaySeconds, fadeSeconds;
    };
    const Case cases[] = {
        { Lfo::sine, 0.0f, 0.0f, 0.0f },           { Lfo::triangle, 0.01f, 0.0f, 0.0f },
        { Lfo::sampleAndHold, 0.02f, 0.0f, 0.0f }, { Lfo::square, 0.0f, 0.05f, 0.1f },
        { Lfo::sampleAndHold, 0.0f, 0.01f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto reference = makeLfo (c.waveform, 7.3f);
        auto skipping = makeLfo (c.waveform, 7.3f);
        for (auto* lfo : { &reference, &skipping })
        {
            lfo->setSlewSeconds (c.slewSeconds);
            lfo->setDelaySeconds (c.delaySeconds);
            lfo->setFadeInSeconds (c.fadeSeconds);
            lfo->reset();
        }

        for (int block = 0; block < 40; ++block)
        {
            const bool skip = (block % 3) != 0;
            for (int i = 0; i < 257; ++i)
            {
                const float expected = reference.getNextValue();
                if (skip)
                    skipping.advance();
                else
                    ASSERT_EQ (skipping.getNextValue(), expected) << "waveform " << c.waveform << " block " << block;
            }
            if (block == 20) // a setting change in the middle of skipped samples
                for (auto* lfo : { &reference, &skipping })
                    lfo->setRateHz (2.1f);
        }
    }
}

TEST (Lfo, AdvanceByMatchesSingleStepsForLfosSideBySide)
{
    // Several LFOs moved on together by runs of unread samples, against
    // advance() sample by sample: a delay ending within a run, slew, sample
    // and hold draws at wraps, fade-ins, tempo sync, more LFOs than lanes.
    struct Setup
    {
        int waveform;
        float rateHz, slewSeconds, delaySeconds, fadeSeconds;
        bool tempoSync;
    };
    const Setup setups[] {
        { Lfo::sine, 3.1f, 0.0f, 0.0f, 0.02f, false },      { Lfo::sampleAndHold, 40.0f, 0.0f, 0.0f, 0.0f, false },
        { Lfo::square, 11.0f, 0.0f, 0.003f, 0.01f, false }, { Lfo::triangle, 5.0f, 0.002f, 0.0f, 0.0f, false },
        { Lfo::sawDown, 1.0f, 0.0f, 0.0f, 0.0f, true },     { Lfo::sampleAndHold, 27.0f, 0.0f, 0.001f, 0.0f, false },
    };
    const int runs[] { 1, 64, 37, 0, 2, 200, 5 };

    for (int count : { 1, 4, 6 })
    {
        std::vector<Lfo> stepped, jumped;
        for (int i = 0; i < count; ++i)
        {
            const auto& s = setups[(size_t) i];
            for (auto* list : { &stepped, &jumped })
            {
                auto lfo = makeLfo (s.waveform, s.rateHz);
                lfo.setSlewSeconds (s.slewSeconds);
                lfo.setDelaySeconds (s.delaySeconds);
                lfo.setFadeInSeconds (s.fadeSeconds);
                lfo.setTempoSync (s.tempoSync);
                lfo.setSyncBeats (0.5f);
                lfo.setTempo (133.0);
                lfo.reset();
                list->push_back (lfo);
            }
        }
        std::vector<Lfo*> group;
        for (auto& lfo : jumped)
            group.push_back (&lfo);

        for (int round = 0; round < 50; ++round)
        {
            const int n = runs[round % std::size (runs)];
            for (auto& lfo : stepped)
                for (int k = 0; k < n; ++k)
                    lfo.advance();
            if (count == 1)
                jumped[0].advanceBy (n);
            else
                Lfo::advanceBy (group.data(), count, n);

            for (size_t i = 0; i < (size_t) count; ++i)
            {
                ASSERT_EQ (stepped[i].getPhase(), jumped[i].getPhase()) << count << " LFOs, round " << round << ", LFO " << i;
                ASSERT_EQ (stepped[i].getHeldValue(), jumped[i].getHeldValue()) << count << " LFOs, round " << round;
                // Reading on every fourth round also settles a slewed output.
                if (round % 4 == 0)
                    ASSERT_EQ (stepped[i].getNextValue(), jumped[i].getNextValue()) << count << " LFOs, round " << round;
            }
        }
    }
}

TEST (Lfo, RunsOfValuesMatchSingleSteps)
{
    // getNextValues against getNextValue sample by sample, bit for bit, over
    // runs of many lengths: every waveform, slow and fast rates (many phase
    // wraps within one run at 40 Hz and a low rate), tempo sync, the
    // unipolar form, a start phase near the wrap, a delay ending and a
    // fade-in running within a run, slew, and retriggers, a rate change and a
    // slew switched on (which glides from the run's last output) between runs.
    // The sine's run works its values out side by side, so its rows also land
    // on quarter-cycle boundaries exactly (an eighth of a cycle a sample, where
    // the series switch and the half-cycle gives -0) and start just either
    // side of them; the bits are compared, so a sign of zero counts too. The
    // sine's run takes four phases to a register on AVX2 processors and one
    // at a time on the others: both are checked here.
    struct Setup
    {
        const char* name;
        int waveform;
        float rateHz;
        bool tempoSync;
        int polarity;
        float phaseOffset, delaySeconds, fadeSeconds, slewSeconds;
        double sampleRate = 48000.0;
    };
    const Setup setups[] {
        { "sine", Lfo::sine, 3.1f, false, 0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "fast sine from near the wrap", Lfo::sine, 40.0f, false, 0, 0.999f, 0.0f, 0.0f, 0.0f },
        { "triangle, unipolar", Lfo::triangle, 17.0f, false, 1, 0.3f, 0.0f, 0.0f, 0.0f },
        { "rising saw, synced", Lfo::sawUp, 1.0f, true, 0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "square with a fade-in", Lfo::square, 23.0f, false, 0, 0.25f, 0.0f, 0.004f, 0.0f },
        { "falling saw, delayed and faded", Lfo::sawDown, 9.0f, false, 1, 0.0f, 0.0007f, 0.002f, 0.0f },
        { "sample and hold", Lfo::sampleAndHold, 40.0f, false, 0, 0.0f, 0.0f, 0.0f, 0.0f },
        { "sample and hold, slewed", Lfo::sampleAndHold, 31.0f, false, 0, 0.0f, 0.0f, 0.0f, 0.003f },
        { "slow sine, slewed and delayed", Lfo::sine, 0.01f, false, 1, 0.5f, 0.001f, 0.0f, 0.0005f },
        { "sine on every eighth of a cycle", Lfo::sine, 40.0f, false, 0, 0.0f, 0.0f, 0.0f, 0.0f, 320.0 },
        { "sine on every sixteenth, unipolar", Lfo::sine, 40.0f, false, 1, 0.5f, 0.0f, 0.0f, 0.0f, 640.0 },
        { "sine from just below a quarter", Lfo::sine, 7.3f, false, 0, 0.2499999f, 0.0f, 0.0f, 0.0f },
        { "sine from just past three quarters, synced", Lfo::sine, 1.0f, true, 0, 0.7500001f, 0.0f, 0.0f, 0.0f },
        { "sine delayed and faded", Lfo::sine, 11.0f, false, 0, 0.6f, 0.0005f, 0.003f, 0.0f },
    };
    const int runs[] { 16, 1, 33, 5, 300, 0, 16, 2, 97, 1300 };
    struct WideFormRestored
    {
        ~WideFormRestored() { kvane::lfosine::allowAvx2 (true); }
    } restore;

    for (const bool wide : { true, false })
    {
        kvane::lfosine::allowAvx2 (wide);
        for (const auto& s : setups)
        {
            SCOPED_TRACE (std::string (s.name) + (wide ? "" : ", one phase at a time"));
            auto stepped = makeLfo (s.waveform, s.rateHz, s.sampleRate);
            stepped.setTempoSync (s.tempoSync);
            stepped.setSyncBeats (0.125f);
            stepped.setTempo (174.0);
            stepped.setPolarity (s.polarity);
            stepped.setPhaseOffset (s.phaseOffset);
            stepped.setDelaySeconds (s.delaySeconds);
            stepped.setFadeInSeconds (s.fadeSeconds);
            stepped.setSlewSeconds (s.slewSeconds);
            stepped.reset();
            auto inRuns = stepped;

            std::vector<float> values;
            for (int round = 0; round < 60; ++round)
            {
                if (round == 20 || round == 41)
                    for (auto* lfo : { &stepped, &inRuns })
                        lfo->retriggerFromNote();
                if (round == 30)
                    for (auto* lfo : { &stepped, &inRuns })
                        lfo->setRateHz (s.rateHz * 0.5f + 0.3f);
                if (round == 50)
                    for (auto* lfo : { &stepped, &inRuns })
                        lfo->setSlewSeconds (s.slewSeconds + 0.001f);

                const int n = runs[round % std::size (runs)];
                values.assign ((size_t) n + 1, 7.0f);
                inRuns.getNextValues (values.data(), n);
                for (int k = 0; k < n; ++k)
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (values[(size_t) k]), std::bit_cast<std::uint32_t> (stepped.getNextValue()))
                        << "round " << round << " sample " << k;
                ASSERT_EQ (values[(size_t) n], 7.0f) << "round " << round; // nothing past the run
                ASSERT_EQ (inRuns.getPhase(), stepped.getPhase()) << "round " << round;
                ASSERT_EQ (inRuns.getHeldValue(), stepped.getHeldValue()) << "round " << round;
                if (round % 4 == 3)
                    ASSERT_EQ (inRuns.getNextValue(), stepped.getNextValue()) << "round " << round;
            }
        }
    }
}
