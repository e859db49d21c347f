#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;
namespace Type = kvane::EngineEventType;

EngineEvent event (int type, int note = 60, int channel = 1, float value = 0.0f, int offset = 0)
{
    EngineEvent e;
    e.type = type;
    e.note = note;
    e.channel = channel;
    e.velocity = type == Type::noteOn ? 0.8f : 0.0f;
    e.value = value;
    e.sampleOffset = offset;
    return e;
}

EngineEvent on (int note, int channel = 1, int offset = 0) { return event (Type::noteOn, note, channel, 0.0f, offset); }
EngineEvent off (int note, int channel = 1, int offset = 0) { return event (Type::noteOff, note, channel, 0.0f, offset); }

struct DispatchFixture : ::testing::Test
{
    void SetUp() override
    {
        engine->prepare (48000.0);
        engine->applyParameters (*p);
    }

    void apply() { engine->applyParameters (*p); }

    void render (int samples, const std::vector<EngineEvent>& events = {})
    {
        std::vector<float> l ((size_t) samples), r ((size_t) samples);
        engine->render (l.data(), r.data(), samples, events.data(), (int) events.size());
    }

    // A block with its events, then the minimum gate without any, so that the
    // notes it starts have sounded for long enough to be let go at once.
    void renderPastGate (int samples, const std::vector<EngineEvent>& events = {})
    {
        render (samples, events);
        render ((int) engine->getNoteGate().getGateSamples());
    }

    const kvane::SynthVoice* voiceFor (int note) const
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (engine->getVoice (i).isActive() && engine->getVoice (i).getNote() == note)
                return &engine->getVoice (i);
        return nullptr;
    }

    int indexOf (int note) const
    {
        for (int i = 0; i < SynthEngine::numVoices; ++i)
            if (engine->getVoice (i).isActive() && engine->getVoice (i).getNote() == note)
                return i;
        return -1;
    }

    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<EngineParameters> p = std::make_unique<EngineParameters>();
};

TEST_F (DispatchFixture, PolyStealsFreeThenQuietestReleasingThenOldest)
{
    struct Case
    {
        const char* what;
        std::vector<EngineEvent> releases; // after the four notes 60, 62, 64, 65 (voices 0-3)
        int stolenIndex;
    };
    const Case cases[] = {
        { "a free voice", { event (Type::allNotesOff, 0, 3) }, -1 },
        { "the oldest", {}, 0 },
        { "the quieter releasing voice", { off (62, 1, 0), off (64, 1, 2000) }, 1 },
        { "on equal levels the lower index", { off (64, 1, 8000), off (62, 1, 8000) }, 1 },
    };
    for (const auto& c : cases)
    {
        SetUp();
        p->voiceCount = 4;
        p->ampReleaseSeconds = 1.0f;
        apply();
        render (64, { on (60, 1, 0), on (62, 1, 1), on (64, 1, 2), on (65, 1, 3) });
        render (9600, c.releases);
        if (c.stolenIndex < 0)
        {
            // Channel 3 has no notes: all four keep sounding, and a fifth note
            // needs a free voice, which the limit of 4 does not have... so
            // lower the load first.
            render (16, { event (Type::allNotesOff, 0, 1) });
            render (16, { on (60, 1, 0), on (62, 1, 0) });
            render (16, { on (70) });
            EXPECT_EQ (indexOf (70), 2) << c.what;
            continue;
        }
        const int victimNote = engine->getVoice (c.stolenIndex).getNote();
        render (16, { on (70) });
        EXPECT_EQ (indexOf (70), c.stolenIndex) << c.what;
        EXPECT_EQ (voiceFor (victimNote), nullptr) << c.what;
    }
}

TEST_F (DispatchFixture, PolyNoteOffMatchesItsChannelAndAllNotesOffStopsAtOnce)
{
    render (16, { on (60, 1), on (62, 2) });
    render (16, { off (60, 2) }); // wrong channel
    ASSERT_NE (voiceFor (60), nullptr);
    EXPECT_FALSE (voiceFor (60)->isReleasing());

    render (16, { event (Type::allNotesOff, 0, 2) });
    EXPECT_EQ (voiceFor (62), nullptr);
    EXPECT_NE (voiceFor (60), nullptr);

    render (16, { on (64, 3), event (Type::allNotesOff, 0, 0, 0.0f, 1) });
    EXPECT_EQ (engine->getActiveVoiceCount(), 0);
}

TEST_F (DispatchFixture, VoicesStoppedAtOnceFadeOutInAFewMilliseconds)
{
    // An all notes off, or a new voice mode or MIDI input, stops the voices
    // at once (none is left active), but what they sounded fades out from
    // where it was over a few ms, as a stolen voice's sound does, rather than
    // stepping to silence.
    struct Case
    {
        const char* what;
        std::vector<EngineEvent> events;
        void (*change) (EngineParameters&);
    };
    const Case cases[] = {
        { "all notes off", { event (Type::allNotesOff, 0, 0) }, [] (EngineParameters&) {} },
        { "all notes off on channel 1", { event (Type::allNotesOff, 0, 1) }, [] (EngineParameters&) {} },
        { "Mono", {}, [] (EngineParameters& q) { q.voiceMode = 1; } },
        { "channel 2 only", {}, [] (EngineParameters& q) { q.midiInputMode = 1, q.midiInputChannel = 2; } },
    };
    for (const auto& c : cases)
    {
        SetUp();
        const auto play = [this] (int samples, const std::vector<EngineEvent>& events = {})
        {
            std::vector<float> l ((size_t) samples), r ((size_t) samples);
            engine->render (l.data(), r.data(), samples, events.data(), (int) events.size());
            return l;
        };
        const auto sounding = play (4800, { on (60), on (64), on (67) });
        float peak = 0.0f, step = 0.0f;
        for (size_t i = 2400; i < sounding.size(); ++i)
        {
            peak = std::max (peak, std::abs (sounding[i]));
            step = std::max (step, std::abs (sounding[i] - sounding[i - 1]));
        }
        // Stopped where the chord is loud, so a step would show.
        float last = sounding.back();
        for (int i = 0; i < 2000 && std::abs (last) < 0.5f * peak; ++i)
            last = play (1)[0];
        ASSERT_GE (std::abs (last), 0.5f * peak) << c.what;
        ASSERT_GT (std::abs (last), 4.0f * step) << c.what;

        c.change (*p);
        apply();
        const auto after = play (960, c.events);
        EXPECT_EQ (engine->getActiveVoiceCount(), 0) << c.what;
        float largestStep = std::abs (after[0] - last), tail = 0.0f;
        for (size_t i = 1; i < after.size(); ++i)
            largestStep = std::max (largestStep, std::abs (after[i] - after[i - 1]));
        for (size_t i = 480; i < after.size(); ++i) // 10 ms on
            tail = std::max (tail, std::abs (after[i]));
        EXPECT_LE (largestStep, 2.0f * step) << c.what;
        EXPECT_LT (tail, 1.0e-3f * peak) << c.what;
    }
}

TEST_F (DispatchFixture, ANewMidiInputLeavesNoArpeggiatedKeyBehind)
{
    // The note-off of a key the arpeggiator holds may no longer pass the new
    // input: it forgets its keys, as the voices' key tables are cleared.
    p->arpEnabled = true;
    apply();
    render (480, { on (60) });
    const auto freshStarts = engine->getArpeggiator().getFreshStartCount();

    p->midiInputMode = 1;
    p->midiInputChannel = 2;
    apply();
    EXPECT_EQ (engine->getArpeggiator().getFreshStartCount(), freshStarts + 1);
    for (int b = 0; b < 50; ++b) // half a second: several 1/16 steps
    {
        render (480);
        EXPECT_EQ (engine->getActiveVoiceCount(), 0) << b;
    }
}

TEST_F (DispatchFixture, MonoPlaysTheLastHeldKey)
{
    p->voiceMode = 1;
    p->glideSeconds = 0.0f;
    apply();
    const auto& voice = engine->getVoice (0);

    renderPastGate (64, { on (60), on (64, 1, 10), on (67, 1, 20) });
    EXPECT_EQ (voice.getNote(), 67);
    EXPECT_EQ (engine->getActiveVoiceCount(), 1);

    render (64, { off (60) }); // not sounding: only the key table changes
    EXPECT_EQ (voice.getNote(), 67);
    EXPECT_FALSE (voice.isReleasing());
    renderPastGate (64, { on (60) });

    render (64, { off (60), off (67) });
    EXPECT_EQ (voice.getNote(), 64);
    EXPECT_EQ (voice.getCurrentNote(), 64.0);
    render (64, { off (64) });
    EXPECT_TRUE (voice.isReleasing());

    // With the pedal down the last release keeps the note with its key up.
    renderPastGate (64, { on (60), on (64), event (Type::sustain, 0, 1, 1.0f) });
    render (64, { off (64), off (60) });
    EXPECT_EQ (voice.getNote(), 60);
    EXPECT_FALSE (voice.isReleasing());
    EXPECT_FALSE (voice.isKeyHeld());
    render (64, { event (Type::sustain, 0, 1, 0.0f) });
    EXPECT_TRUE (voice.isReleasing());
}

TEST_F (DispatchFixture, AReleaseOnOneChannelLeavesTheKeysOfTheOthers)
{
    // The key tables of Mono, Legato and the arpeggiator hold each key for
    // the channel that pressed it: a note-off or all-notes-off on another
    // channel is not its release. C, E and G held on channel 1 (G sounds),
    // then the release on channel 2; once G goes, E sounds (or, stepping,
    // the arpeggio goes on over C and E).
    struct Case
    {
        const char* what;
        std::vector<EngineEvent> release;
    };
    const Case releases[] = {
        { "all notes off", { event (Type::allNotesOff, 0, 2) } },
        { "a note-off of E", { off (64, 2) } },
        { "all notes off and a note-off of E", { off (64, 2), event (Type::allNotesOff, 0, 2) } },
    };
    for (const int mode : { 1, 2, 3 })
        for (const auto& c : releases)
        {
            const auto what = juce::String (mode == 3 ? "arpeggiator" : mode == 1 ? "Mono" : "Legato") + ", " + c.what;
            SetUp();
            *p = EngineParameters {};
            p->voiceMode = mode == 3 ? 0 : mode;
            p->arpEnabled = mode == 3;
            p->glideSeconds = 0.0f;
            apply();
            render (64);
            renderPastGate (64, { on (60), on (64, 1, 10), on (67, 1, 20) });
            render (64, c.release);
            render (64, { off (67) });
            if (mode == 3)
            {
                std::vector<int> stepped;
                for (int b = 0; b < 200; ++b) // 0.27 s: a few 1/16 steps at 120 BPM
                {
                    render (64);
                    for (int i = 0; i < SynthEngine::numVoices; ++i)
                        if (const auto& v = engine->getVoice (i); v.isActive() && ! v.isReleasing()
                                                                  && (stepped.empty() || stepped.back() != v.getNote()))
                            stepped.push_back (v.getNote());
                }
                EXPECT_NE (std::find (stepped.begin(), stepped.end(), 64), stepped.end()) << what;
                EXPECT_NE (std::find (stepped.begin(), stepped.end(), 60), stepped.end()) << what;
                EXPECT_EQ (std::find (stepped.begin(), stepped.end(), 67), stepped.end()) << what;
                continue;
            }
            const auto& voice = engine->getVoice (0);
            ASSERT_TRUE (voice.isActive()) << what;
            EXPECT_EQ (voice.getNote(), 64) << what;
            EXPECT_FALSE (voice.isReleasing()) << what;
        }
}

TEST_F (DispatchFixture, MonoAllNotesOffOfTheSoundingChannelHandsOverToAKeyStillDown)
{
    // G pressed on channel 2 over C and E on channel 1: an all-notes-off on
    // channel 2 stops G; E, still down, sounds as after G's own note-off.
    for (const int mode : { 1, 2 })
    {
        SetUp();
        p->voiceMode = mode;
        p->glideSeconds = 0.0f;
        apply();
        render (64, { on (60), on (64, 1, 10), on (67, 2, 20) });
        render (64, { event (Type::allNotesOff, 0, 2) });
        const auto& voice = engine->getVoice (0);
        ASSERT_TRUE (voice.isActive()) << mode;
        EXPECT_EQ (voice.getNote(), 64) << mode;
        EXPECT_EQ (voice.getChannel(), 1) << mode;
        EXPECT_FALSE (voice.isReleasing()) << mode;

        render (64, { event (Type::allNotesOff, 0, 1) });
        EXPECT_FALSE (voice.isActive()) << mode;
    }
}

TEST_F (DispatchFixture, ANoteEndStopsItsVoiceAtOnceInEveryMode)
{
    // A note end is a note-off without the release: no voice of it is left,
    // not even a releasing one, and the other keys are kept.
    struct Case
    {
        const char* what;
        void (*set) (EngineParameters&);
    };
    const Case cases[] = {
        { "Poly", [] (EngineParameters&) {} },
        { "Poly, pedal down", [] (EngineParameters&) {} },
        { "Mono", [] (EngineParameters& q) { q.voiceMode = 1; } },
        { "Legato", [] (EngineParameters& q) { q.voiceMode = 2; } },
        { "arpeggiator", [] (EngineParameters& q) { q.arpEnabled = true; } },
        { "chord memory", [] (EngineParameters& q) { q.chordEnabled = true; } },
    };
    for (const auto& c : cases)
    {
        SetUp();
        *p = EngineParameters {};
        c.set (*p);
        p->glideSeconds = 0.0f;
        apply();
        render (64);
        if (juce::String (c.what).contains ("pedal"))
            render (16, { event (Type::sustain, 0, 1, 1.0f) });
        render (4800, { on (60) });
        ASSERT_GT (engine->getActiveVoiceCount(), 0) << c.what;
        render (64, { event (Type::noteEnd, 60, 1) });
        EXPECT_EQ (engine->getActiveVoiceCount(), 0) << c.what;
        for (int b = 0; b < 100; ++b)
            render (64);
        EXPECT_EQ (engine->getActiveVoiceCount(), 0) << c.what << " (nothing comes back)";
    }

    // Mono hands over to the key still down.
    SetUp();
    *p = EngineParameters {};
    p->voiceMode = 1;
    apply();
    render (64, { on (60), on (67, 1, 10) });
    render (64, { event (Type::noteEnd, 67, 1) });
    EXPECT_EQ (engine->getVoice (0).getNote(), 60);
    EXPECT_FALSE (engine->getVoice (0).isReleasing());
}

TEST_F (DispatchFixture, ANoteWhoseOffComesWithItsOnIsHeard)
{
    // A note-on and its note-off on the same sample: the voice starts, its
    // attack rises, then it releases, in Poly and in Mono.
    for (const int mode : { 0, 1 })
    {
        SetUp();
        *p = EngineParameters {};
        p->voiceMode = mode;
        apply();
        render (64);
        std::vector<float> l (4800), r (4800);
        const std::vector<EngineEvent> events { on (60, 1, 10), off (60, 1, 10) };
        engine->render (l.data(), r.data(), (int) l.size(), events.data(), (int) events.size());
        float peak = 0.0f;
        for (const float v : l)
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.01f) << mode; // a note in full would be about 0.1
        ASSERT_NE (voiceFor (60), nullptr) << mode;
        EXPECT_TRUE (voiceFor (60)->isReleasing()) << mode;
        EXPECT_FALSE (voiceFor (60)->isKeyHeld()) << mode;
    }
}

TEST_F (DispatchFixture, MonoRetriggerModes)
{
    struct Case
    {
        int voiceMode, retriggerMode;
        bool envelopesRestart, lfosRestart;
    };
    const Case cases[] = {
        { 1, 0, true, true }, { 1, 1, true, false }, { 1, 2, false, false }, { 2, 0, false, false },
    };
    for (const auto& c : cases)
    {
        SetUp();
        p->voiceMode = c.voiceMode;
        p->retriggerMode = c.retriggerMode;
        apply();
        engine->setUiSnapshotEnabled (true);
        const auto& voice = engine->getVoice (0);

        render (12000, { on (60) }); // 0.25 s: LFO 1 (1 Hz sine) at its top, the envelope in sustain
        ASSERT_NEAR (voice.getLevel(), 0.75f, 1.0e-3f);
        render (1, { on (64) });
        const float lfo1 = voice.getTelemetry().sourceValues.get (1);
        EXPECT_EQ (voice.getLevel() < 0.1f, c.envelopesRestart) << c.voiceMode << "/" << c.retriggerMode;
        EXPECT_EQ (lfo1 < 0.1f, c.lfosRestart) << c.voiceMode << "/" << c.retriggerMode << ": " << lfo1;
        EXPECT_EQ (voice.getNote(), 64);
    }
}

TEST_F (DispatchFixture, SustainIsKeptPerChannel)
{
    renderPastGate (16, { on (60, 1), on (62, 2), event (Type::sustain, 0, 1, 1.0f), event (Type::sustain, 0, 2, 1.0f) });
    render (16, { off (60, 1), off (62, 2) });
    ASSERT_FALSE (voiceFor (60)->isReleasing());
    ASSERT_FALSE (voiceFor (62)->isReleasing());

    render (16, { event (Type::sustain, 0, 1, 0.0f) });
    EXPECT_TRUE (voiceFor (60)->isReleasing());
    EXPECT_FALSE (voiceFor (62)->isReleasing());

    // Channel 0 means all channels.
    renderPastGate (16, { on (64, 3), event (Type::sustain, 0, 0, 1.0f) });
    render (16, { off (64, 3) });
    EXPECT_FALSE (voiceFor (64)->isReleasing());
    render (16, { event (Type::sustain, 0, 0, 0.0f) });
    EXPECT_TRUE (voiceFor (62)->isReleasing());
    EXPECT_TRUE (voiceFor (64)->isReleasing());
}

TEST_F (DispatchFixture, FixedVelocity)
{
    p->fixedVelocityEnabled = true;
    p->lfos[0].perVoice = false;
    p->fixedVelocityLevel = 0;
    apply();
    render (4800);
    const double phase = engine->getGlobalLfo (0).getPhase();
    render (1, { on (60) });
    EXPECT_EQ (engine->getActiveVoiceCount(), 0);
    EXPECT_GT (engine->getGlobalLfo (0).getPhase(), phase); // not restarted

    p->fixedVelocityLevel = 127;
    apply();
    render (1, { on (60) });
    ASSERT_NE (voiceFor (60), nullptr);
    EXPECT_EQ (voiceFor (60)->getVelocity(), 1.0f);
}

TEST_F (DispatchFixture, GlobalModulatorsRestartOnlyAtTheFirstKey)
{
    p->lfos[0].perVoice = false;
    apply();
    render (4800);
    render (1, { on (60) });
    const double restarted = engine->getGlobalLfo (0).getPhase();
    EXPECT_LT (restarted, 0.001);
    render (4800, { on (64) }); // a key is held: no restart
    EXPECT_GT (engine->getGlobalLfo (0).getPhase(), 0.09);
}

TEST_F (DispatchFixture, ExpressionReachesTheVoicesOfItsChannel)
{
    p->modMidiCcNumber = 11;
    apply();
    render (16, { on (60, 1), on (62, 2) });

    auto cc = event (Type::controller, 0, 2, 0.5f);
    cc.controller = 11;
    auto pressure = event (Type::polyPressure, 62, 2, 0.7f);
    render (1, { event (Type::modWheel, 0, 1, 0.25f), cc, pressure, event (Type::macro, 3, 1, 2.0f),
                 event (Type::channelPressure, 0, 1, NAN) });
    EXPECT_EQ (voiceFor (60)->getModWheel(), 0.25f);
    EXPECT_EQ (voiceFor (62)->getModWheel(), 0.0f);
    EXPECT_EQ (voiceFor (62)->getMidiCc(), 0.5f);
    EXPECT_EQ (voiceFor (62)->getPolyPressure(), 0.7f);
    EXPECT_EQ (voiceFor (60)->getChannelPressure(), 0.0f); // not a number counts as 0
    EXPECT_EQ (voiceFor (60)->getMacro (3), 1.0f);

    apply(); // the next snapshot brings the macros back
    EXPECT_EQ (voiceFor (60)->getMacro (3), 0.0f);
}

TEST_F (DispatchFixture, BendAtNoteOnUsesTheChannelsLastBend)
{
    p->midiInputMode = 2; // MPE lower zone
    p->mpeEnabled = true;
    p->mpeMemberBendRange = 48.0f;
    p->mpeMasterBendRange = 2.0f;
    apply();
    render (1, { event (Type::pitchBend, 0, 3, 0.5f), event (Type::mpeMasterBend, 0, 1, 0.25f) });
    render (1, { on (60, 3), on (62, 4) });
    EXPECT_FLOAT_EQ (voiceFor (60)->getPitchBend(), 24.5f);
    EXPECT_FLOAT_EQ (voiceFor (62)->getPitchBend(), 0.5f);

    // Without MPE the plain bend range applies and the master bend does not.
    p->midiInputMode = 0;
    p->mpeEnabled = false;
    p->pitchBendRange = 12.0f;
    apply();
    render (1, { on (60, 3) });
    EXPECT_FLOAT_EQ (voiceFor (60)->getPitchBend(), 6.0f);
}
} // namespace
