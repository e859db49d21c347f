/*
 * Drives a single synth voice from settings to samples and checks pitch, unison, glide, envelopes,
 * filters, noise, modulation and telemetry. A parameter snapshot is edited, handed to the voice, a
 * note is started and host samples are pulled one by one; checks then read the samples or the
 * voice's getters. Edits to the snapshot count only once they are applied, and a voice must be
 * prepared before it gets settings. Tests that compare signals often build a new voice first, so
 * that smoothers, filters and random state start alike. At the default quality the voice runs two
 * internal samples per host sample, which is why several counts are halved or doubled.
 */
#include "engine/snapshot/EngineParameters.h"
#include "engine/voice/SynthVoice.h"
#include "engine/sources/WavetableBank.h"

#include "engine/SpectrumTestUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineParameters;
using kvane::SynthVoice;

// Host rate of the fixture's voices. With the default oversampling of 2 they run at 96000 Hz
// inside, so 10 ms is 480 host samples but 960 internal ones.
constexpr double rate = 48000.0;

// Equal temperament around note 69 = 440 Hz, with 12 notes to a doubling: note 60 gives about
// 261.63 Hz, note 72 about 523.25 Hz. The note is a double, so bent pitches between two keys work
// as well.
double noteHz (double note)
{
    return 440.0 * std::exp2 ((note - 69.0) / 12.0);
}

// GoogleTest builds a new fixture for each test, so a test starts from default parameters and a
// voice without history. Both members are created by their initialisers before the constructor
// body uses them.
struct VoiceFixture : ::testing::Test
{
    // Leaves the voice ready for noteOn: prepared with the factory bank for its four oscillators,
    // and with the default snapshot applied.
    VoiceFixture()
    {
        const auto* factory = &kvane::WavetableBank::getFactoryBank();
        voice->prepare (rate, { factory, factory, factory, factory });
        voice->applySettings (*p);
    }

    // Keeps the voice and its running state, unlike fresh(). Used where a change in mid-note is
    // what is being tested, such as a crossfade or a noise restart.
    void apply() { voice->applySettings (*p); }

    // A new voice with the current snapshot: no smoother ramps from earlier settings.
    void fresh()
    {
        voice = std::make_unique<SynthVoice>();
        const auto* factory = &kvane::WavetableBank::getFactoryBank();
        voice->prepare (rate, { factory, factory, factory, factory });
        apply();
    }

    // Pulls host samples one at a time and returns the left channel; the right one is appended to
    // the given vector only if there is one. Successive calls continue the same note, so a test
    // can render in pieces around an event.
    std::vector<float> render (int samples, std::vector<float>* right = nullptr)
    {
        std::vector<float> out;
        for (int i = 0; i < samples; ++i)
        {
            // Reset for each sample, because renderSample takes both as running sums: a value left
            // from the sample before would end up in this one.
            float l = 0.0f, r = 0.0f;
            voice->renderSample (l, r, false);
            out.push_back (l);
            if (right != nullptr)
                right->push_back (r);
        }
        return out;
    }

    // Largest magnitude from index `from` to the end, used to leave out a note's onset. With
    // nothing in that range it returns 0, so a check for audible sound fails rather than passes on
    // an empty signal.
    static float peak (const std::vector<float>& x, size_t from = 0)
    {
        float m = 0.0f;
        for (size_t i = from; i < x.size(); ++i)
            m = std::max (m, std::abs (x[i]));
        return m;
    }

    std::unique_ptr<EngineParameters> p = std::make_unique<EngineParameters>();
    std::unique_ptr<SynthVoice> voice = std::make_unique<SynthVoice>();
};

TEST_F (VoiceFixture, DefaultNoteSoundsAtItsPitchAndEnds)
{
    voice->noteOn (69, 1.0f, 1, 1);
    EXPECT_TRUE (voice->isActive());
    EXPECT_EQ (voice->getOversamplingFactor(), 2);
    EXPECT_EQ (voice->getControlInterval(), 16);

    const auto out = render (8192);
    // Only the second half is analysed, which keeps the attack out of the spectrum.
    std::vector<float> tail (out.end() - 4096, out.end());
    const auto power = kvane::test::powerSpectrum (tail);
    // The search begins at bin 1 so that a constant offset in bin 0 cannot win, while subtracting
    // begin() still gives the true bin number. A bin is 48000 / 4096 = 11.7 Hz wide and 440 Hz
    // falls between bins 37 (433.6 Hz) and 38 (445.3 Hz), hence the tolerance of one bin.
    const auto loudest = std::max_element (power.begin() + 1, power.end()) - power.begin();
    EXPECT_NEAR (loudest * rate / 4096.0, 440.0, rate / 4096.0);

    voice->noteOff();
    // One second, more than the default release needs. After it the voice must have freed itself,
    // which shows as note -1.
    render (48000);
    EXPECT_FALSE (voice->isActive());
    EXPECT_EQ (voice->getNote(), -1);
}

TEST_F (VoiceFixture, SingleUnisonCopyHasNoSpread)
{
    // Each spread amount below is turned well up, so a term that still reached the lone copy would
    // move its pitch, pan or phase.
    p->unisonVoices = 1;
    p->unisonDetuneCents = 100.0f;
    p->stereoSpread = 1.0f;
    p->unisonPhaseSpread = 1.0f;
    // The random copy terms too: one copy has nothing to spread.
    p->unisonRandomDetune = 50.0f;
    p->unisonRandomPan = 1.0f;
    apply();

    // Every note draws new per-note randoms; none of them may act.
    for (std::uint64_t order = 1; order <= 6; ++order)
    {
        voice->noteOn (69, 1.0f, 1, order);
        // Guards the checks that follow: had the draw been 0, an exact 440 Hz would not prove that
        // the random detune is ignored.
        ASSERT_NE (voice->getDetuneRandom (0), 0.0f) << order;
        EXPECT_EQ (voice->getUnisonNormaliser(), 1.0f);
        for (int k = 0; k < 4; ++k)
        {
            EXPECT_DOUBLE_EQ (voice->getOscillator (k, 0).getFrequency(), 440.0) << k << " note " << order;
            // A centred copy has equal power on both sides: sqrt(0.5) squared is 0.5 per channel,
            // together 1.
            EXPECT_FLOAT_EQ (voice->getUnisonPanGain (k, 0, 0), std::sqrt (0.5f)) << k << " note " << order;
            EXPECT_FLOAT_EQ (voice->getUnisonPanGain (k, 1, 0), std::sqrt (0.5f)) << k << " note " << order;
            // Looked at for the first note only, before any sample has moved the oscillators on
            // from their start phase.
            if (order == 1)
                EXPECT_DOUBLE_EQ (voice->getOscillator (k, 0).getPhase(), 0.0) << k;
        }
        render (64);
    }
}

TEST_F (VoiceFixture, UnisonCurveBunchesTheCopies)
{
    struct Case
    {
        float curve;
        std::array<double, 4> cents;
    };
    const double third = 100.0 / 3.0;
    // Four copies stand at -1, -1/3, 1/3 and 1 of the detune amount. Curve 0 keeps these places,
    // giving 33.3 cents for the inner pair; curve 1 cubes them, so the inner pair moves in to 100
    // / 27 = 3.7 cents while the outer pair stays at 100.
    const Case cases[] = {
        { 0.0f, { -100.0, -third, third, 100.0 } },
        { 1.0f, { -100.0, -100.0 / 27.0, 100.0 / 27.0, 100.0 } },
    };
    for (const auto& c : cases)
    {
        p->unisonVoices = 4;
        p->unisonDetuneCents = 100.0f;
        p->unisonCurve = c.curve;
        apply();
        voice->noteOn (69, 1.0f, 1, 1);
        for (int i = 0; i < 4; ++i)
        {
            // Turns the frequency ratio back into cents, 1200 to the octave, so that the result
            // can be compared with the table directly.
            const double cents = 1200.0 * std::log2 (voice->getOscillator (0, i).getFrequency() / 440.0);
            EXPECT_NEAR (cents, c.cents[(size_t) i], 1.0e-6) << c.curve << " copy " << i;
        }
        // The level falls with the square root of the number of copies: 1 / sqrt(4) = 0.5. The
        // curve has no part in it.
        EXPECT_FLOAT_EQ (voice->getUnisonNormaliser(), 0.5f);
        // Spread pans: the outer copies sit further out than the inner ones.
        EXPECT_GT (voice->getUnisonPanGain (0, 0, 0), voice->getUnisonPanGain (0, 0, 1));
    }
}

TEST_F (VoiceFixture, SettingsAreClampedAsTheVoiceReadsThem)
{
    // Phases wrap round the cycle instead of stopping at its ends: 1.25 becomes 0.25 and -0.25
    // becomes 0.75. The other values here are held at the nearer limit, such as 9 s of glide at 5
    // s.
    p->osc1Phase = 1.25f;
    p->osc2Phase = -0.25f;
    p->unisonVoices = 0;
    p->subOctave = -5;
    p->glideSeconds = 9.0f;
    apply();
    EXPECT_FLOAT_EQ (voice->getSettings().phase[0], 0.25f);
    EXPECT_FLOAT_EQ (voice->getSettings().phase[1], 0.75f);
    EXPECT_EQ (voice->getSettings().unisonVoices, 1);
    EXPECT_EQ (voice->getSettings().subOctave, -2);
    EXPECT_EQ (voice->getSettings().glideSeconds, 5.0f);

    // The opposite ends of the ranges. Together with the values above they pin unison to 1..8 and
    // the sub octave to -2..-1, so a sub octave of 0 becomes -1.
    p->unisonVoices = 12;
    p->subOctave = 0;
    apply();
    EXPECT_EQ (voice->getSettings().unisonVoices, 8);
    EXPECT_EQ (voice->getSettings().subOctave, -1);

    // The note's own arguments are limited too: note to 0..127, velocity to at most 1 and channel
    // to 1..16.
    voice->noteOn (200, 3.0f, 40, 1);
    EXPECT_EQ (voice->getNote(), 127);
    EXPECT_EQ (voice->getChannel(), 16);
    EXPECT_EQ (voice->getVelocity(), 1.0f);
    voice->noteOn (-4, -1.0f, -3, 2);
    EXPECT_EQ (voice->getNote(), 0);
    EXPECT_EQ (voice->getChannel(), 1);
}

TEST_F (VoiceFixture, GlideTimes)
{
    struct Case
    {
        float seconds;
        int samplesToArrive; // internal samples, -1: at once
    };
    // Counts are seconds times the internal 96000 Hz: 0.01 s is 960. Zero and negative times jump
    // at once, a tiny positive time still takes one internal sample, and 9 s is cut to 5 s, or
    // 480000.
    const Case cases[] = { { 0.0f, -1 }, { -1.0f, -1 }, { 1.0e-9f, 1 }, { 0.01f, 960 }, { 9.0f, 480000 } };
    for (const auto& c : cases)
    {
        voice->noteOn (60, 1.0f, 1, 1);
        voice->legatoNoteOn (72, 1.0f, 1, 2, c.seconds, false, false);
        if (c.samplesToArrive < 0)
        {
            EXPECT_EQ (voice->getCurrentNote(), 72.0) << c.seconds;
            continue;
        }
        // A glide starts from the old note: nothing has been rendered yet, so the pitch must not
        // have moved.
        EXPECT_EQ (voice->getCurrentNote(), 60.0) << c.seconds;
        // Two internal samples per host sample. The one-sample glide gives 0 here, so it skips the
        // check just before arrival and is tested after a single host sample.
        const int hostSamples = c.samplesToArrive / 2;
        if (hostSamples > 1)
        {
            // Stops one host sample short, for example at 479 of 480, where the pitch must still
            // be below the target. The next sample must land on it exactly, so the glide is
            // checked for being neither early nor late.
            render (hostSamples - 1);
            EXPECT_LT (voice->getCurrentNote(), 72.0) << c.seconds;
        }
        render (std::max (1, hostSamples == 0 ? 1 : 1));
        EXPECT_EQ (voice->getCurrentNote(), 72.0) << c.seconds;
    }
}

TEST_F (VoiceFixture, RandomStateCarriesOverBetweenNotes)
{
    voice->noteOn (60, 1.0f, 1, 7);
    const float first = voice->getNoteRandom();
    const float detune = voice->getDetuneRandom (3);
    voice->kill();
    // The same arguments as before, order 7 included, so any difference can only come from random
    // state that outlived kill().
    voice->noteOn (60, 1.0f, 1, 7);
    EXPECT_NE (voice->getNoteRandom(), first);
    EXPECT_NE (voice->getDetuneRandom (3), detune);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_GE (voice->getDetuneRandom (i), -1.0f);
        EXPECT_LE (voice->getPanRandom (i), 1.0f);
    }
    EXPECT_LE (std::abs (voice->getNoteRandom()), 0.5f);
}

TEST_F (VoiceFixture, StolenVoiceContinuesFromItsLastOutput)
{
    p->ampAttackSeconds = 0.0f;
    apply();
    voice->noteOn (60, 1.0f, 1, 1);
    // The last of these samples is the level from which the stolen voice has to carry on.
    const auto before = render (1000);

    voice->noteOn (67, 1.0f, 1, 2); // stolen: From Zero drops the envelope to 0
    const auto after = render (1);
    // Without the declick the output would drop from the sounding level to
    // nothing; with it the first sample carries on and the offset fades.
    EXPECT_LT (std::abs (after[0] - before.back()), 0.25f * peak (before));
    EXPECT_NE (voice->getDeclickOffset (0), 0.0f);
    // 2400 samples are 50 ms, by which time the offset must be exactly 0 on both channels, not
    // merely small.
    render (2400);
    EXPECT_EQ (voice->getDeclickOffset (0), 0.0f);
    EXPECT_EQ (voice->getDeclickOffset (1), 0.0f);
}

// The largest sample-to-sample step of a signal, from index `from` on.
float largestStep (const std::vector<float>& x, size_t from = 1)
{
    float m = 0.0f;
    // Index 0 has no sample before it, so the loop starts at 1 even if asked for 0.
    for (size_t i = std::max<size_t> (from, 1); i < x.size(); ++i)
        m = std::max (m, std::abs (x[i] - x[i - 1]));
    return m;
}

TEST_F (VoiceFixture, StealLeavesNoStepAtTheHostRateInEveryQuality)
{
    // The oversampling decimation filters carry the declicked signal across
    // the steal; restarting them would drop the host-rate output to zero.
    for (int quality : { 0, 1, 2 })
    {
        p->qualityMode = quality;
        p->ampAttackSeconds = 0.0f;
        fresh();
        voice->noteOn (60, 1.0f, 1, 1);
        auto out = render (4800);
        // The note's own largest step, measured after its first 2400 samples, is the yardstick. A
        // fixed limit would not fit the different qualities equally well.
        const float steady = largestStep (out, 2400);
        ASSERT_GT (steady, 0.0f) << quality;

        voice->noteOn (64, 1.0f, 1, 2);
        const auto after = render (480);
        // Both stretches are joined so that the jump from the last old sample to the first new
        // one, at index 4800, is among the steps measured.
        out.insert (out.end(), after.begin(), after.end());
        const float atSteal = largestStep (out, 4800 - 1);
        EXPECT_LT (atSteal, 3.0f * steady) << "quality " << quality << ": steady " << steady << ", at steal " << atSteal;
    }
}

TEST_F (VoiceFixture, EnvelopeRetriggerFromZeroOrFromCurrent)
{
    for (const bool fromZero : { true, false })
    {
        p->ampNoRetrigger = fromZero; // "From Zero" is retrigger choice 0
        apply();
        // Ends the note of the round before, so the first noteOn starts from an idle voice and
        // only the second one is a retrigger.
        voice->kill();
        voice->noteOn (60, 1.0f, 1, 1);
        render (9600); // into the sustain at 0.75
        ASSERT_NEAR (voice->getLevel(), 0.75f, 1.0e-4f);
        voice->noteOn (62, 1.0f, 1, 2);
        // One sample is enough to tell the modes apart: from zero the attack has barely left the
        // bottom, from the current level it is already climbing above 0.75.
        render (1);
        if (fromZero)
            EXPECT_LT (voice->getLevel(), 0.05f);
        else
            EXPECT_GT (voice->getLevel(), 0.75f);
    }
}

TEST_F (VoiceFixture, OscillatorTwoModulatesOscillatorOne)
{
    // Only one oscillator audible at a time; FM on or off.
    const auto renderWith = [this] (float gain1, float gain2, float fm)
    {
        p->osc1Gain = gain1;
        p->osc2Gain = gain2;
        p->osc2WavetablePosition = 0.0f;
        p->fmAmount = fm;
        // Each render gets a new voice with the same starting state, so any difference between two
        // results comes from the parameters alone.
        fresh();
        voice->noteOn (57, 1.0f, 1, 1);
        return render (2048);
    };

    const auto carrierPlain = renderWith (1.0f, 0.0f, 0.0f);
    // Oscillator 2 has gain 0 here, so the change in sound also shows that modulation is taken
    // ahead of the modulator's output gain.
    const auto carrierModulated = renderWith (1.0f, 0.0f, 1.0f);
    float difference = 0.0f;
    for (size_t i = 0; i < carrierPlain.size(); ++i)
        difference = std::max (difference, std::abs (carrierPlain[i] - carrierModulated[i]));
    EXPECT_GT (difference, 0.01f); // osc1 is modulated ...

    const auto modulatorPlain = renderWith (0.0f, 1.0f, 0.0f);
    const auto modulatorWithFm = renderWith (0.0f, 1.0f, 1.0f);
    EXPECT_EQ (modulatorPlain, modulatorWithFm); // ... osc2 is not
}

TEST_F (VoiceFixture, SilentOscillatorsStillFeedRingSubAndNoise)
{
    struct Case
    {
        const char* what;
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*set) (EngineParameters&);
    };
    const Case cases[] = {
        { "nothing", [] (EngineParameters&) {} },
        { "ring", [] (EngineParameters& q) { q.ringAmount = 1.0f; } },
        { "sub", [] (EngineParameters& q) { q.subGain = 1.0f; } },
        { "noise", [] (EngineParameters& q) { q.noiseGain = 1.0f; } },
    };
    for (const auto& c : cases)
    {
        *p = EngineParameters {};
        p->osc1Gain = 0.0f;
        p->osc2WavetablePosition = 0.0f;
        c.set (*p);
        fresh();
        voice->noteOn (60, 1.0f, 1, 1);
        // The first half is skipped, leaving the onset out. The "nothing" case must be exactly 0,
        // which proves that the level in the other cases comes from the one source switched on.
        const float level = peak (render (2400), 1200);
        if (std::string (c.what) == "nothing")
            EXPECT_EQ (level, 0.0f);
        else
            EXPECT_GT (level, 0.01f) << c.what;
    }
}

TEST_F (VoiceFixture, SplitRoutingSendsSubNoiseAndRingToFilterOneOnly)
{
    // With the balance at filter 2 only filter 2 is heard; the sub reaches it
    // in the parallel routing but not in the split one.
    p->osc1Gain = 0.0f;
    p->subGain = 1.0f;
    p->filterBalance = 1.0f;
    for (const auto& [routing, audible] : { std::pair { 0, true }, { 3, false } })
    {
        p->filterRouting = routing;
        fresh();
        voice->noteOn (60, 1.0f, 1, 1);
        const float level = peak (render (2400), 1200);
        if (audible)
            EXPECT_GT (level, 0.01f) << routing;
        else
            EXPECT_EQ (level, 0.0f) << routing;
    }

    // Route 3 ("Direct") skips both filters: a closed filter 1 does not dull it.
    p->subGain = 0.0f;
    p->filterBalance = 0.5f;
    p->filterRouting = 0;
    p->osc1Gain = 1.0f;
    // Both filters are closed far below note 72, at about 523 Hz, so whatever is still heard must
    // have gone round them.
    p->filter1CutoffHz = 10.0f;
    p->filter2CutoffHz = 10.0f;
    for (const auto& [route, audible] : { std::pair { 0, false }, { 3, true } })
    {
        p->osc1FilterRoute = route;
        fresh();
        voice->noteOn (72, 1.0f, 1, 1);
        const float level = peak (render (4800), 2400);
        // A closed filter weakens a tone without removing it entirely, so silence is judged
        // against 0.01 and not against 0.
        EXPECT_EQ (level > 0.01f, audible) << route << ": " << level;
    }
}

TEST_F (VoiceFixture, SerialRoutingsChainTheFilters)
{
    // Osc 1 into filter 1; filter 2 closed at 10 Hz. Parallel: filter 1 alone
    // is heard through. Serial 1->2 passes filter 2 after filter 1; 2->1 in
    // "Legacy Inject" adds filter 1's own input after filter 2, while "Strict
    // Chain" sends it through both.
    p->filter2CutoffHz = 10.0f;
    struct Case
    {
        int routing;
        bool strict;
        bool audible;
    };
    for (const auto& c : { Case { 0, false, true }, Case { 1, false, false }, Case { 1, true, false },
                           Case { 2, false, true }, Case { 2, true, false }, Case { 5, false, false } })
    {
        p->filterRouting = c.routing;
        p->filterStrictSerial = c.strict;
        fresh();
        voice->noteOn (72, 1.0f, 1, 1);
        const float level = peak (render (4800), 2400);
        EXPECT_EQ (level > 0.01f, c.audible) << c.routing << (c.strict ? " strict" : "") << ": " << level;
    }
}

TEST_F (VoiceFixture, RoutingChangeCrossfadesOverFiveMilliseconds)
{
    voice->noteOn (60, 1.0f, 1, 1);
    const auto before = render (4800);
    p->filterRouting = 4; // no filters: only the (empty) direct path
    apply();
    // The fade is 0.005 * 48000 = 240 samples long, so 480 samples hold all of it and some silence
    // after it.
    const auto after = render (480);
    // The 5 ms fade takes the output down to silence without a step.
    float biggestStep = std::abs (after[0] - before.back());
    for (size_t i = 1; i < after.size(); ++i)
        biggestStep = std::max (biggestStep, std::abs (after[i] - after[i - 1]));
    EXPECT_LT (biggestStep, 0.02f);
    // Still audible after the change, so the output faded and was not cut. Index 300 in the next
    // check lies 60 samples past the fade's end.
    EXPECT_GT (peak (after, 0), 0.01f);
    EXPECT_LT (peak (after, 300), 1.0e-6f);
}

TEST_F (VoiceFixture, StereoBlend)
{
    struct Case
    {
        float c, left, right;
    };
    // A positive amount c moves that share of the left channel into the right: with left 1 and
    // right 0.5, c = 0.5 gives 0.5 and 1.0. A negative one moves right into left, and -3 acts as
    // -1.
    for (const auto& k : { Case { 0.0f, 1.0f, 0.5f }, Case { 1.0f, 0.0f, 1.5f }, Case { -1.0f, 1.5f, 0.0f },
                           Case { 0.5f, 0.5f, 1.0f }, Case { -3.0f, 1.5f, 0.0f } })
    {
        float l = 1.0f, r = 0.5f;
        SynthVoice::stereoBlend (l, r, k.c);
        EXPECT_FLOAT_EQ (l, k.left) << k.c;
        EXPECT_FLOAT_EQ (r, k.right) << k.c;
    }
}

TEST_F (VoiceFixture, RoutesModulateAtTheControlRate)
{
    auto& route = p->modRoutes[5];
    route.source = 6; // Mod Wheel
    route.destination = 5; // OSC1 Pitch, 24 semitones per unit
    route.amount = 0.5f;
    apply();
    voice->noteOn (57, 1.0f, 1, 1);
    voice->setChannelExpression (1.0f, 0.0f, 0.0f, 0.0f, {});
    // 8 host samples make one control interval of 16. The wheel at 1 times amount 0.5 times 24
    // gives 12 semitones, so oscillator 1 goes from 220 to 440 Hz while oscillator 2 stays.
    render (8); // 16 internal samples: one control update
    EXPECT_NEAR (voice->getOscillator (0, 0).getFrequency(), 440.0, 1.0e-6);
    EXPECT_NEAR (voice->getOscillator (1, 0).getFrequency(), 220.0, 1.0e-6);
    EXPECT_FLOAT_EQ (voice->getModulation()[kvane::ModDestinationValues::osc1Pitch], 12.0f);
}

TEST_F (VoiceFixture, NoiseKindChangeRestartsTheNoiseOnly)
{
    p->osc1Gain = 0.0f;
    p->noiseGain = 1.0f;
    const auto noiseVoice = [this] (int kind) {
        p->noiseType = kind;
        fresh();
        voice->noteOn (60, 1.0f, 1, 1);
    };
    const auto largestDifference = [] (const std::vector<float>& a, const std::vector<float>& b) {
        float d = 0.0f;
        for (size_t i = 0; i < a.size(); ++i)
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    };

    // A kind played, left for white and taken again starts over from rest:
    // the voice sounds as one that played it for a single sample only. Both
    // voices draw the same white values (one a sample, and pink's first sample
    // its rows too); the white stretch lets their filters settle alike.
    const auto playKindThenWhite = [&] (int kind, int samplesOfKind) {
        noiseVoice (kind);
        render (samplesOfKind);
        p->noiseType = 0;
        apply();
        // The total before the kind returns is 28800 samples whatever samplesOfKind is, which
        // keeps the white draws of both voices in step.
        render (28800 - samplesOfKind);
        p->noiseType = kind;
        apply();
        return render (2400);
    };
    for (const int kind : { 1 /* pink */, 2 /* brown */, 10 /* wind */, 12 /* digital */ })
    {
        const auto returned = playKindThenWhite (kind, 4800);
        const auto firstTime = playKindThenWhite (kind, 1);

        ASSERT_GT (peak (firstTime), 0.01f) << kind;
        EXPECT_LT (largestDifference (returned, firstTime), 1.0e-4f * peak (firstTime)) << kind;
    }

    // The same kind again restarts nothing: the noise goes on as it was.
    noiseVoice (2);
    // Two voices play the same 4800 samples and only one has its settings applied again; the next
    // 2400 must be equal to the last bit.
    render (4800);
    apply();
    const auto reapplied = render (2400);
    noiseVoice (2);
    render (4800);
    EXPECT_EQ (render (2400), reapplied);

    for (int kind = 0; kind <= 14; ++kind)
    {
        p->noiseType = kind;
        apply();
        const float level = peak (render (4800));
        EXPECT_GT (level, 0.0f) << kind;
        EXPECT_LT (level, 1.0f) << kind;
    }
}

TEST_F (VoiceFixture, QualityReprepares)
{
    struct Case
    {
        int quality, factor, interval, grains;
    };
    // The interval grows with the factor, so a control update comes every 8 host samples in each
    // case. Quality 7, outside 0..2, runs at factor 2 like quality 1 but with 8 grains.
    for (const auto& c : { Case { 0, 1, 8, 4 }, Case { 1, 2, 16, 6 }, Case { 2, 4, 32, 8 }, Case { 7, 2, 16, 8 } })
    {
        p->qualityMode = c.quality;
        apply();
        EXPECT_EQ (voice->getOversamplingFactor(), c.factor) << c.quality;
        EXPECT_EQ (voice->getControlInterval(), c.interval) << c.quality;
        EXPECT_DOUBLE_EQ (voice->getInternalRate(), rate * c.factor) << c.quality;
        EXPECT_EQ (voice->getCloud (0).count, c.grains) << c.quality;
    }
}

TEST_F (VoiceFixture, NebulaOnlyWhenItsAmountIsAboveZero)
{
    voice->noteOn (60, 1.0f, 1, 1);
    render (480);
    EXPECT_FALSE (voice->getCloud (0).initialised);

    p->nebulaAmount = 1.0f;
    apply();
    render (480);
    EXPECT_TRUE (voice->getCloud (0).initialised);
    EXPECT_FALSE (voice->getCloud (2).initialised); // oscillator 3 is silent
}

TEST_F (VoiceFixture, CloudsFollowThePitchAlsoWhereItMovedWhileTheyWereOff)
{
    p->nebulaAmount = 1.0f;
    apply();
    voice->noteOn (60, 1.0f, 1, 1);
    render (960);
    EXPECT_NEAR (voice->getCloud (0).lastFrequency, noteHz (60.0), 1.0e-6);

    // On while the pitch bends, off while it bends further and then holds,
    // on again: each time at the pitch in force.
    voice->setPitchBend (5.0f);
    render (960);
    EXPECT_NEAR (voice->getCloud (0).lastFrequency, noteHz (65.0), 1.0e-6);
    p->nebulaAmount = 0.0f;
    apply();
    render (4800);
    // Bent while the clouds are off, so they cannot follow step by step and have to pick up the
    // new pitch when they return.
    voice->setPitchBend (12.0f);
    render (960);
    p->nebulaAmount = 1.0f;
    apply();
    render (960);
    EXPECT_NEAR (voice->getCloud (0).lastFrequency, noteHz (72.0), 1.0e-6);
}

TEST_F (VoiceFixture, CornerGainsFollowVectorAmountAndAnchors)
{
    p->osc2Gain = p->osc3Gain = p->osc4Gain = 0.5f;
    p->vectorX = 0.0f;
    p->vectorY = 1.0f;
    // With amount 0 the position must not matter: all four gains are exactly 1 although the point
    // sits in a corner.
    p->vectorAmount = 0.0f;
    apply();
    voice->noteOn (60, 1.0f, 1, 1);
    render (64);
    for (float g : voice->getCornerGains())
        EXPECT_EQ (g, 1.0f);

    p->vectorAmount = 1.0f; // on A's corner: only A
    apply();
    // 50 ms, enough for the gains to settle on the new amount before they are compared.
    render (2400);
    EXPECT_NEAR (voice->getCornerGains()[0], 1.0f, 1.0e-6f);
    EXPECT_NEAR (voice->getCornerGains()[3], 0.0f, 1.0e-6f);

    // Moving an anchor changes the gains even though the position stays.
    const auto before = voice->getCornerGains();
    // Moves A's anchor to the middle while the vector position stays at the corner. The 16 samples
    // rendered next span two control intervals, so the gains get recomputed.
    p->activeSceneAnchors[0] = { 0.5f, 0.5f };
    apply();
    render (16);
    EXPECT_NE (voice->getCornerGains(), before);
}

TEST_F (VoiceFixture, BadAccumulatorsAreZeroedNotPropagated)
{
    voice->noteOn (60, 1.0f, 1, 1);
    // One is not a number and the other infinite, so both kinds of bad value are covered; each
    // must come back as exactly 0.
    float l = NAN, r = INFINITY;
    voice->renderSample (l, r, false);
    EXPECT_EQ (l, 0.0f);
    EXPECT_EQ (r, 0.0f);
}

TEST_F (VoiceFixture, TelemetryDescribesTheVoice)
{
    voice->noteOn (64, 0.5f, 3, 9);
    float l = 0.0f, r = 0.0f;
    // The flag is set for the last sample only, and the telemetry is read straight after it.
    for (int i = 0; i < 100; ++i)
        voice->renderSample (l, r, i == 99);
    const auto t = voice->getTelemetry();
    EXPECT_EQ (t.voiceNote, 64);
    EXPECT_EQ (t.voiceVelocity, 0.5f);
    EXPECT_GT (t.envelopes[0].level, 0.0f);
    EXPECT_EQ (t.sourceValues.get (5), 0.5f); // velocity
    EXPECT_EQ (t.sourceValues.get (21), 1.0f); // gate
    EXPECT_FLOAT_EQ (t.filterCutoffsHz[0], 18000.0f);
    EXPECT_GT (t.oscillatorLevels[0], 0.0f);
}
} // namespace

// Builds its own voices instead of using the fixture, whose host rate is fixed. An attack counted
// at the wrong rate would be off by the oversampling factor and miss the target widely.
TEST (SynthVoiceRates, AttackTakesItsTimeAtEveryHostRateAndQuality)
{
    // The envelopes run at the voice's internal rate, up to four times the
    // host rate: a 100 ms linear attack is at 99 % after 99 ms everywhere.
    const auto* factory = &kvane::WavetableBank::getFactoryBank();
    for (const double hostRate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 })
    {
        for (const int quality : { 0, 1, 2 })
        {
            auto p = std::make_unique<EngineParameters>();
            p->qualityMode = quality;
            p->ampAttackSeconds = 0.1f;
            p->ampAttackCurve = 0.0f;
            auto voice = std::make_unique<SynthVoice>();
            voice->prepare (hostRate, { factory, factory, factory, factory });
            voice->applySettings (*p);
            voice->noteOn (60, 1.0f, 1, 1);

            // Host samples in 99 ms, rounded: 4366 at 44100 Hz. The ramp is straight, so 99 of 100
            // ms means a level of 0.99, and the tolerance of 0.002 stands for 0.2 ms.
            const auto samples = (int) std::lround (0.099 * hostRate);
            for (int i = 0; i < samples; ++i)
            {
                float l = 0.0f, r = 0.0f;
                voice->renderSample (l, r, false);
            }
            EXPECT_NEAR (voice->getLevel(), 0.99f, 0.002f) << hostRate << " Hz, quality " << quality;
        }
    }
}
