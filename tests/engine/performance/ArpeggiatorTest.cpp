/*
 * The tests give an arpeggiator with a step sequencer keys, pedal and host positions, advance it
 * one sample at a time and check which events leave it and when. A test edits the fixture's
 * settings, apply() hands them over and drops the silencing that follows a switch, press() or
 * send() delivers the keys, and run() advances the clock and logs the output. What handleEvent()
 * answers at once comes back from send() and is not in the log. Tests that replace the arpeggiator
 * must prepare it and set its tempo again, while the fixture's clock simply runs on.
 */
#include "engine/performance/Arpeggiator.h"
#include "engine/performance/NoteGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace
{
using kvane::Arpeggiator;
using kvane::ArpeggiatorSettings;
using kvane::EngineEvent;
using kvane::EngineEventList;
namespace type = kvane::EngineEventType;

// The sample is the fixture's running count, which no test sets back, so tests with several cases
// compare differences rather than absolute times.
struct Emitted
{
    long long sample;
    EngineEvent event;
};

// The defaults suit a note event. Pedal events pass their position as the last argument, 1 for
// down and 0 for up.
EngineEvent event (int eventType, int note = 60, int channel = 1, float velocity = 0.8f, float value = 0.0f)
{
    EngineEvent e;
    e.type = eventType;
    e.note = note;
    e.channel = channel;
    e.velocity = velocity;
    e.value = value;
    return e;
}

// An arpeggiator at 48 kHz and 120 BPM (a 1/16 step is 6,000 samples),
// free-running, with everything it emits recorded by sample.
struct ArpFixture : ::testing::Test
{
    void SetUp() override
    {
        // At 120 BPM a quarter note lasts 24,000 samples, and a quarter of that is the
        // 6,000-sample step the tests count in.
        arp->prepare (48000.0);
        arp->setTempo (120.0);
    }

    void apply()
    {
        arp->setSettings (settings);
        // This also moves the clock on by one, which is why the first note in a new fixture is
        // logged at sample 1 and not 0.
        run (1); // the switch-on silencing
        emitted.clear();
    }

    // Returns only what the event causes immediately. Notes the arpeggiator makes from it later
    // appear in the log through run().
    std::vector<EngineEvent> send (const EngineEvent& e)
    {
        EngineEventList out;
        arp->handleEvent (e, out);
        return { out.begin(), out.end() };
    }

    void press (std::initializer_list<int> notes)
    {
        for (int n : notes)
            send (event (type::noteOn, n));
    }

    void run (long long samples)
    {
        for (long long i = 0; i < samples; ++i)
        {
            // A new list for each sample ties its events to that sample; the clock moves on only
            // after they are logged.
            EngineEventList out;
            arp->processSample (out);
            for (const auto& e : out)
                emitted.push_back ({ now, e });
            ++now;
        }
    }

    std::vector<int> notesOn() const
    {
        std::vector<int> notes;
        for (const auto& e : emitted)
            if (e.event.type == type::noteOn)
                notes.push_back (e.event.note);
        return notes;
    }

    std::vector<long long> noteOnTimes() const
    {
        std::vector<long long> times;
        for (const auto& e : emitted)
            if (e.event.type == type::noteOn)
                times.push_back (e.sample);
        return times;
    }

    // Each note the arpeggiator started: its note-on's sample and its
    // note-off's (-1 while it sounds).
    std::vector<std::pair<long long, long long>> noteSpans() const
    {
        // A note-off closes the latest span if that is still open, without comparing note numbers,
        // and is otherwise ignored. This fits one note at a time: if two overlapped, the earlier
        // span would stay at -1.
        std::vector<std::pair<long long, long long>> spans;
        for (const auto& e : emitted)
        {
            if (e.event.type == type::noteOn)
                spans.push_back ({ e.sample, -1 });
            else if (e.event.type == type::noteOff && ! spans.empty() && spans.back().second < 0)
                spans.back().second = e.sample;
        }
        return spans;
    }

    std::unique_ptr<Arpeggiator> arp = std::make_unique<Arpeggiator>();
    ArpeggiatorSettings settings;
    std::vector<Emitted> emitted;
    long long now = 0;
};

TEST_F (ArpFixture, ModesOrderTheHeldNotesOverTwoOctaves)
{
    const struct
    {
        int mode;
        // Up and down run through the octaves as one long scale. Up-down turns round without
        // repeating the top or bottom note, and order plays each key in both octaves before it
        // goes on to the next key.
        std::vector<int> expected;
    } cases[] {
        { Arpeggiator::up, { 60, 64, 72, 76, 60, 64 } },
        { Arpeggiator::down, { 76, 72, 64, 60, 76, 72 } },
        { Arpeggiator::upDown, { 60, 64, 72, 76, 72, 64, 60, 64 } },
        { Arpeggiator::order, { 60, 72, 64, 76, 60, 72 } },
    };
    for (const auto& c : cases)
    {
        // A new arpeggiator drops the keys and the position of the mode before. SetUp() is called
        // by hand because the framework runs it only once per test.
        arp = std::make_unique<Arpeggiator>();
        SetUp();
        settings.arpEnabled = true;
        settings.arpMode = c.mode;
        settings.arpOctaves = 2;
        apply();
        press ({ 60, 64 }); // C3, then E3
        // The first note starts on the first sample after the press and the others follow every
        // 6,000, so this length gives exactly as many notes as are expected.
        run (6000LL * (long long) c.expected.size());
        EXPECT_EQ (notesOn(), c.expected) << "mode " << c.mode;
        emitted.clear();
    }
}

TEST_F (ArpFixture, ChordMemoryAloneExpandsEachNoteIntoFour)
{
    settings.chordEnabled = true;
    apply();
    const auto expand = [this] (int eventType, int note) {
        std::vector<int> notes;
        for (const auto& e : send (event (eventType, note)))
        {
            EXPECT_EQ (e.type, eventType);
            notes.push_back (e.note);
        }
        return notes;
    };
    EXPECT_EQ (expand (type::noteOn, 60), (std::vector<int> { 60, 64, 67, 72 }));
    // The note-off has to expand to the same four notes as the note-on, or some of them would go
    // on sounding.
    EXPECT_EQ (expand (type::noteOff, 60), (std::vector<int> { 60, 64, 67, 72 }));
    // The offsets are 0, 4, 7 and 12. 120 + 12 = 132 is held at 127, and the doubled note is kept,
    // so there are still four.
    EXPECT_EQ (expand (type::noteOn, 120), (std::vector<int> { 120, 124, 127, 127 }));
}

TEST_F (ArpFixture, EventsPassWhenEverythingIsOffAndUnknownTypesAreDropped)
{
    apply();
    EXPECT_EQ (send (event (type::noteOn, 61)).size(), 1u);
    EXPECT_EQ (send (event (type::pitchBend)).size(), 1u);
    EXPECT_EQ (send (event (type::macro)).size(), 1u);
    EXPECT_TRUE (send (event (14)).empty());
    // More than sixteen steps pass with the key held. With everything off, time alone must not
    // produce an event.
    run (100000);
    EXPECT_TRUE (emitted.empty());
}

TEST_F (ArpFixture, SequencerPlaysTheNewestKeyWithTheStepPitch)
{
    settings.seqEnabled = true;
    settings.seqLength = 2;
    settings.seqSteps[0].pitch = 0;
    settings.seqSteps[1].pitch = 5;
    apply();
    // The newest key is 60, neither the lowest nor the highest, so the result shows that it is the
    // order of pressing that counts. The steps then add 0 and 5.
    press ({ 48, 72, 60 });
    run (4 * 6000);
    EXPECT_EQ (notesOn(), (std::vector<int> { 60, 65, 60, 65 }));

    // Releasing every key releases the sounding note in the same sample,
    // once it has sounded the minimum gate.
    run (300); // inside the gate of the fifth step
    for (int n : { 48, 72, 60 })
        send (event (type::noteOff, n));
    emitted.clear();
    run (1);
    ASSERT_EQ (emitted.size(), 1u);
    EXPECT_EQ (emitted[0].event.type, type::noteOff);
    EXPECT_EQ (emitted[0].event.note, 60); // the fifth step, back on step 0
}

TEST_F (ArpFixture, RatchetsRepeatTheStepInsideItsLength)
{
    settings.seqEnabled = true;
    settings.seqLength = 1;
    settings.seqSteps[0].ratchet = 3;
    settings.seqSteps[0].gate = 1.0f;
    apply();
    press ({ 60 });
    run (6000);
    // Three repeats share the 6,000 samples, 2,000 each. The next step would start at sample 6001,
    // just after the last one run.
    EXPECT_EQ (noteOnTimes(), (std::vector<long long> { 1, 2001, 4001 }));

    // Each repeat ends at or before the next one starts.
    long long lastOn = -1;
    for (const auto& e : emitted)
    {
        if (e.event.type == type::noteOn)
            lastOn = e.sample;
        else if (e.event.type == type::noteOff)
            EXPECT_LE (e.sample - lastOn, 2000);
    }
}

TEST_F (ArpFixture, SwingLengthensEvenStepsAndShortensOddOnes)
{
    settings.arpEnabled = true;
    settings.arpSwing = 0.5f;
    apply();
    // A swing of 0.5 moves a quarter of a step from the odd step to the even one: 6,000 + 1,500
    // and 6,000 - 1,500. Each pair still lasts 12,000 samples, so the beat does not drift.
    EXPECT_EQ (arp->stepLengthSamples (0), 7500);
    EXPECT_EQ (arp->stepLengthSamples (1), 4500);

    press ({ 60 });
    // The fourth note falls on the first sample after three steps, hence the extra one.
    run (7500 + 4500 + 7500 + 1);
    const auto times = noteOnTimes();
    ASSERT_EQ (times.size(), 4u);
    EXPECT_EQ (times[1] - times[0], 7500);
    EXPECT_EQ (times[2] - times[1], 4500);
    EXPECT_EQ (times[3] - times[2], 7500);

    // The arpeggiator alone sounds for 0.8 x its gate of a step.
    for (const auto& e : emitted)
        if (e.event.type == type::noteOff)
        {
            // The gate is not set here, so 0.75 is its default: 7,500 x 0.75 x 0.8 = 4,500
            // samples. Only the first note-off, that of a long step, is checked.
            EXPECT_EQ (e.sample - times[0], (long long) (7500 * 0.75f * 0.8f));
            break;
        }
}

TEST_F (ArpFixture, SustainKeepsReleasedKeysUntilThePedalLifts)
{
    settings.arpEnabled = true;
    apply();
    // The pedal event is passed on with its value changed from 1 to 0, so the arpeggiator keeps
    // the pedal to itself.
    const auto pedal = send (event (type::sustain, 0, 1, 0.0f, 1.0f));
    ASSERT_EQ (pedal.size(), 1u);
    EXPECT_EQ (pedal[0].value, 0.0f); // the voices never sustain while the arpeggio does

    press ({ 60, 67 });
    // With the pedal down the released 67 stays in the pattern, so the two notes go on
    // alternating.
    send (event (type::noteOff, 67));
    run (4 * 6000);
    EXPECT_EQ (notesOn(), (std::vector<int> { 60, 67, 60, 67 }));

    // Lifting the pedal drops 67, whose key is already up, and keeps 60, which is still held. If
    // 67 had stayed, it would appear in one of the two steps.
    send (event (type::sustain, 0, 1, 0.0f, 0.0f));
    emitted.clear();
    run (2 * 6000);
    EXPECT_EQ (notesOn(), (std::vector<int> { 60, 60 }));
}

TEST_F (ArpFixture, SyncedStepsFollowTheHostAndRestartOnAJump)
{
    settings.seqEnabled = true;
    settings.seqLength = 8;
    // Each step gets its own pitch, so the note number shows which step played: 60 plus the step.
    for (int i = 0; i < 8; ++i)
        settings.seqSteps[(std::size_t) i].pitch = i;
    apply();
    press ({ 60 });

    arp->setTransport (120.0, 1.0, true); // step 4 of the 1/16 grid
    run (1);
    EXPECT_EQ (notesOn(), (std::vector<int> { 64 }));
    run (6000);
    EXPECT_EQ (notesOn(), (std::vector<int> { 64, 65 }));

    // The host moved on by half a quarter note: silence, then the step under
    // the new position on the first sample.
    arp->setTransport (120.0, arp->getBeatPosition() + 0.5, true);
    emitted.clear();
    run (1);
    // The silencing has to come before the new note in the list, or it would cut that note as
    // well.
    ASSERT_GE (emitted.size(), 3u);
    EXPECT_EQ (emitted[0].event.type, type::noteOff);
    EXPECT_EQ (emitted[1].event.type, type::allNotesOff);
    EXPECT_EQ (notesOn(), (std::vector<int> { 67 }));
}

TEST_F (ArpFixture, ZeroProbabilityStillSendsTheMacroValue)
{
    settings.seqEnabled = true;
    settings.seqLength = 2;
    settings.seqSteps[1].probability = 0.0f;
    settings.seqSteps[1].mod = 0.625f;
    // A full gate puts the note-off of step 0 on the first sample of step 1, where the macro value
    // is sent too, so one sample shows their order.
    settings.seqSteps[0].gate = 1.0f;
    apply();
    press ({ 60 });
    run (6000); // step 0 plays for its whole length
    emitted.clear();
    run (1);

    std::vector<int> types;
    for (const auto& e : emitted)
        types.push_back (e.event.type);
    EXPECT_EQ (types, (std::vector<int> { type::noteOff, type::macro }));
    EXPECT_EQ (emitted[1].event.note, 7);
    EXPECT_EQ (emitted[1].event.value, 0.625f);
    // Together with the sample above this covers the whole of step 1 and stops just before step 0
    // comes round again.
    run (5999);
    EXPECT_TRUE (notesOn().empty());
}

TEST_F (ArpFixture, SwitchingOnForgetsHeldKeysAndSilencesEverything)
{
    apply();
    send (event (type::noteOn, 60)); // passes straight through while off
    settings.arpEnabled = true;
    // apply() cannot be used here, since it would clear the very events under test. The switch is
    // only noted now, and the silencing comes out with the next sample.
    arp->setSettings (settings);
    emitted.clear();
    run (1);
    // One all-notes-off and a sustain event for each of the 16 channels.
    ASSERT_EQ (emitted.size(), 17u);
    EXPECT_EQ (emitted[0].event.type, type::allNotesOff);
    EXPECT_EQ (emitted[0].event.channel, 0);
    for (int c = 1; c <= 16; ++c)
    {
        EXPECT_EQ (emitted[(std::size_t) c].event.type, type::sustain);
        EXPECT_EQ (emitted[(std::size_t) c].event.channel, c);
    }
    // More than three steps pass, so a key still remembered from before the switch would have
    // played by now.
    run (20000);
    EXPECT_TRUE (notesOn().empty()); // keys must be pressed again
}

TEST_F (ArpFixture, ANoteOnTheSampleOfASwitchSoundsAfterTheSilencing)
{
    // Each switch with a note-on for 60 on the very sample the new settings
    // take effect, as the engine hands them in: the sample's events, then the
    // per-sample step, into one list.
    struct Case
    {
        const char* name;
        bool arpBefore, chordsBefore, arpAfter, chordsAfter;
        std::vector<int> notes;
    };
    for (const auto& c : { Case { "chords on", false, false, false, true, { 60, 64, 67, 72 } },
                           Case { "chords off", false, true, false, false, { 60 } },
                           Case { "arp off", true, false, false, false, { 60 } },
                           Case { "arp on", false, false, true, false, { 60 } } })
    {
        arp->prepare (48000.0);
        settings.arpEnabled = c.arpBefore;
        settings.chordEnabled = c.chordsBefore;
        apply();
        // Read after apply(), because setting up the state before the switch can count as a switch
        // itself.
        const auto switchesBefore = arp->getFreshStartCount();

        settings.arpEnabled = c.arpAfter;
        settings.chordEnabled = c.chordsAfter;
        arp->setSettings (settings);
        EXPECT_EQ (arp->getFreshStartCount(), switchesBefore + 1) << c.name;

        // The note goes in before processSample() runs, yet the silencing must stand ahead of it
        // in the shared list; behind it, it would cut the note straight away.
        EngineEventList out;
        arp->handleEvent (event (type::noteOn, 60), out);
        arp->processSample (out);
        std::vector<int> notes;
        bool silenced = false;
        for (const auto& e : out)
        {
            if (e.type == type::allNotesOff)
            {
                EXPECT_TRUE (notes.empty()) << c.name << ": the silencing cuts a note of its own sample";
                silenced = true;
            }
            if (e.type == type::noteOn)
                notes.push_back (e.note);
        }
        EXPECT_TRUE (silenced) << c.name;
        EXPECT_EQ (notes, c.notes) << c.name;
    }

    // Settings that switch nothing leave the count alone.
    const auto switches = arp->getFreshStartCount();
    // Rate and octaves change how the pattern runs but switch nothing on or off, so there is no
    // reason to silence anything.
    settings.arpRate = 4;
    settings.arpOctaves = 3;
    arp->setSettings (settings);
    EXPECT_EQ (arp->getFreshStartCount(), switches);
}

TEST_F (ArpFixture, LeavingThePlayingTransportStepsOnFreeRunning)
{
    settings.arpEnabled = true;
    apply();
    press ({ 60 });
    arp->setTransport (120.0, 0.0, true);
    // One step under the host gives one note. The three free-running steps after it give three
    // more, provided the held key and the step position survive the change.
    run (6000);
    arp->clearTransport();
    arp->setTempo (120.0);
    EXPECT_FALSE (arp->isTransportKnown());
    run (3 * 6000);
    EXPECT_EQ (noteOnTimes().size(), 4u);
}
// The note gate's minimum at the fixture's rate: 5 ms.
const long long minimumGate = kvane::NoteGate::gateSamplesAt (48000.0);

TEST_F (ArpFixture, AShortGateSoundsTheMinimumGateUnlessTheNextNoteComesFirst)
{
    // At 400 BPM a 1/32 step is 900 samples; the arpeggiator alone sounds
    // for 0.8 x its gate of it. A ratchet of four repeats every 225 samples,
    // less than the minimum gate: each repeat then ends where the next begins.
    struct Case
    {
        const char* what;
        float arpGate;
        int ratchet; // 0: the arpeggiator alone
        // The expected length in samples. An arpeggio gate of 0.05 gives 900 x 0.05 x 0.8 = 36,
        // raised to 240; 0.3 gives 216, raised as well; 0.34 gives 244.8, cut to 244; 0.5 gives
        // 360.
        long long length;
    };
    const Case cases[] {
        { "the shortest gate (36 samples)", 0.05f, 0, minimumGate },
        { "a gate 24 samples short of the minimum", 0.3f, 0, minimumGate },
        { "a gate 4 samples past the minimum", 0.34f, 0, 244 },
        { "a gate of 360 samples", 0.5f, 0, 360 },
        { "ratchets of four, gates of one sample", 0.05f, 4, 225 },
    };
    for (const auto& c : cases)
    {
        arp = std::make_unique<Arpeggiator>();
        arp->prepare (48000.0);
        arp->setTempo (400.0);
        // Starts again from the defaults, so that a ratchet or gate from the case before cannot
        // carry over.
        settings = {};
        settings.arpEnabled = true;
        settings.arpRate = settings.seqRate = 3; // 1/32
        settings.arpGate = c.arpGate;
        settings.seqEnabled = c.ratchet > 0;
        settings.seqLength = 1;
        // A 0 in the table only means that the sequencer is off, so the step itself still gets a
        // ratchet of at least 1.
        settings.seqSteps[0].ratchet = std::max (c.ratchet, 1);
        settings.seqSteps[0].gate = 0.05f;
        apply();
        press ({ 60 });
        run (3 * 900);

        const auto spans = noteSpans();
        ASSERT_GE (spans.size(), 3u) << c.what;
        // The last note is left out because it has no successor and may still be sounding, with an
        // end of -1.
        for (std::size_t i = 0; i + 1 < spans.size(); ++i)
        {
            EXPECT_EQ (spans[i].second - spans[i].first, c.length) << c.what << ", note " << i;
            // Equal times are allowed: a ratchet repeat ends on the very sample the next one
            // starts.
            EXPECT_LE (spans[i].second, spans[i + 1].first) << c.what << ": two notes at once";
        }
    }
}

TEST_F (ArpFixture, KeysLetGoEndTheNoteOnceItHasSoundedTheMinimumGate)
{
    // A 1/16 step of 6,000 samples sounds for 3,600 of them. The key goes up
    // a few samples after the first step's note-on, or the second's: the
    // note ends then, but never before the minimum gate.
    for (const long long stepStart : { 0LL, 6000LL })
        for (const long long after : { 1LL, 48LL, minimumGate - 1, minimumGate, minimumGate + 1, 1000LL })
        {
            arp = std::make_unique<Arpeggiator>();
            arp->prepare (48000.0);
            arp->setTempo (120.0);
            settings = {};
            settings.arpEnabled = true;
            apply();
            press ({ 60 });
            run (1);
            // run() has already moved the clock on, so the sample that started the first note is
            // one behind it.
            const long long firstOn = now - 1;
            // One sample of the first note has already run, hence the -1. For step 6,000 and 48
            // samples this runs 6,047, and the key goes up exactly 48 samples after the second
            // note-on.
            run (stepStart + after - 1);
            send (event (type::noteOff, 60));
            // Two more steps of time show that no further note starts once the key is up.
            run (2 * 6000);

            const auto spans = noteSpans();
            ASSERT_EQ (spans.size(), stepStart == 0 ? 1u : 2u) << after;
            EXPECT_EQ (spans.back().first, firstOn + stepStart) << after;
            // Let go after 48 or 239 samples the note lasts 240, after 241 it lasts 241, and after
            // 1,000 it lasts 1,000. All of these are below the normal 3,600, so it is the release
            // that ends the note and not its gate.
            EXPECT_EQ (spans.back().second - spans.back().first, std::max (after, minimumGate))
                << "let go " << after << " samples into step " << (stepStart == 0 ? 1 : 2);
        }
}
} // namespace
