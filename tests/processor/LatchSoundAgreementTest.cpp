// The on-screen latch never claims a note that does not sound: through the
// whole processor (keyboard clicks, host MIDI, MIDI input modes, voice modes,
// the arpeggiator, preset loads, state restores and bypass), every note the
// latch holds is played by a voice on the channel its input listens to (or
// is a key a stepping arpeggiator plays), and the keyboard shows it held.

#include "processor/KorvaneAudioProcessor.h"
#include "processor/MidiInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr int blockSize = 256;
// Random clicks, host notes and the same-sample test draw on these five keys, so the latch and the
// host often meet on one note.
const int latchNotes[] { 60, 62, 64, 65, 67 };

// Reads the plain value, such as a choice's index, and not the 0 to 1 one. The id has to name an
// existing parameter, since the pointer is used directly.
float raw (KorvaneAudioProcessor& p, const char* id)
{
    return p.getParameterTree().getRawParameterValue (id)->load();
}

// A whole processor with the host's side played by hand: block() stands for the audio callback and
// pollAudioThreadRequests() for the message thread's timer, both called from the test's one
// thread. That makes the order of events repeatable.
struct Rig
{
    KorvaneAudioProcessor p;
    // Refers into p, so p has to be declared before it.
    kvane::KorvaneKeyboardLatch& latch = p.getKeyboardLatch();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    bool bypassed = false;
    float lastPeak = 0.0f;

    Rig()
    {
        p.prepareToPlay (48000.0, blockSize);
        latch.setLatchMode (true);
    }

    // Takes the plain value: 1.0f for "midiInputChannel" is index 1, which input() reads as
    // channel 2.
    void set (const char* id, float plain)
    {
        p.getParameterTree().getRawParameterValue (id)->store (plain);
        p.markParametersChanged(); // no listener hears a store into the plain value
    }

    void block (const juce::MidiBuffer& events = {})
    {
        // The processor takes a buffer it may change, so it gets a copy of the caller's events.
        auto midi = events;
        if (bypassed)
            p.processBlockBypassed (buffer, midi);
        else
            p.processBlock (buffer, midi);
        lastPeak = buffer.getMagnitude (0, 0, blockSize);
    }

    void host (const juce::MidiMessage& m, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, position);
        block (midi);
    }

    // A few blocks with the message thread's poll between them, as the
    // processor's timer runs it.
    void settle (int blocks = 3)
    {
        for (int b = 0; b < blocks; ++b)
        {
            // The block comes before the poll so that the poll finds what this block left for the
            // message thread. What the poll itself changes is heard in the next block, which is
            // why callers settle for more than one round.
            block();
            p.pollAudioThreadRequests();
        }
    }

    // Clicks come in on channel 1 whatever the input mode; input().keyboardChannel() gives the
    // channel they are expected to sound on.
    void click (int note) { latch.handleLatchingClick (1, note, 0.8f); }

    // Builds the settings from the parameters as they stand now. Channel and member count are
    // stored from zero, so a stored 4 for the members means 5.
    kvane::MidiInputSettings input()
    {
        kvane::MidiInputSettings s;
        s.mode = (int) raw (p, "midiInputMode");
        s.channel = (int) raw (p, "midiInputChannel") + 1;
        s.memberCount = (int) raw (p, "mpeMemberChannels") + 1;
        return s;
    }

    // A latched channel of 0 means the note is not latched. The scan goes upwards, so the result
    // is sorted and compares directly with the expected lists.
    std::vector<int> held()
    {
        std::vector<int> notes;
        for (int n = 0; n < 128; ++n)
            if (latch.latchedChannelOf (n) != 0)
                notes.push_back (n);
        return notes;
    }

    // The distinct notes voices hold on the channel and have not released.
    std::vector<int> sounding (int channel)
    {
        std::vector<int> notes;
        // A releasing voice is left out: its note has been let go even though it can still be
        // heard.
        for (int i = 0; i < kvane::SynthEngine::numVoices; ++i)
            if (const auto& v = p.getEngine().getVoice (i); v.isActive() && ! v.isReleasing() && v.getChannel() == channel)
                notes.push_back (v.getNote());
        // Voice order is not note order, and two voices can play one note: voices on 67, 60 and 60
        // give { 60, 67 }.
        std::sort (notes.begin(), notes.end());
        notes.erase (std::unique (notes.begin(), notes.end()), notes.end());
        return notes;
    }

    int activeVoices() { return p.getEngine().getActiveVoiceCount(); }
};

// What disagrees between the latch and the sound, empty when they agree.
// hostHeld: a superset of the host notes that may sound, (channel, note).
std::vector<juce::String> disagreements (Rig& rig, const std::set<std::pair<int, int>>& hostHeld)
{
    std::vector<juce::String> out;
    const auto input = rig.input();
    // With either of these on, a latched key feeds a pattern and may have no voice at the moment
    // of the check, so the arpeggiator's keys are asked instead of the voices.
    const bool stepping = raw (rig.p, "arpEnabled") >= 0.5f || raw (rig.p, "seqEnabled") >= 0.5f;
    const int voiceMode = (int) raw (rig.p, "voiceMode");
    const auto& engine = rig.p.getEngine();

    for (const int note : rig.held())
    {
        const int own = rig.latch.latchedChannelOf (note);
        // The latch keeps the channel that was clicked, while the engine plays the note on the one
        // the input mode gives it. The keyboard is asked about the first and the engine about the
        // second.
        const int channel = input.keyboardChannel (own);
        const auto name = juce::String (note) + " on channel " + juce::String (channel);
        if (! rig.p.getKeyboardState().isNoteOn (own, note))
            out.push_back ("the keyboard does not show latched " + name);
        if (stepping)
        {
            if (! engine.getArpeggiator().isKeyActive (note, channel))
                out.push_back ("the arpeggiator does not hold latched " + name);
        }
        else if (voiceMode != 0)
        {
            // In the other voice modes one voice serves several held keys, so a latched note can
            // rightly be silent. It must still be in the key table, or releasing the newer key
            // could not bring it back.
            if (! engine.isMonoKeyHeld (note, channel))
                out.push_back ("the key table does not hold latched " + name);
        }
        else
        {
            const auto notes = rig.sounding (channel);
            if (std::find (notes.begin(), notes.end(), note) == notes.end())
                out.push_back ("no voice plays latched " + name);
        }
    }

    // Nothing the latch let go sounds on: each voice whose key is down is
    // latched, or a host note.
    if (! stepping)
        for (int i = 0; i < kvane::SynthEngine::numVoices; ++i)
        {
            const auto& v = engine.getVoice (i);
            // Voices that are idle, releasing or no longer held by a key need no owner, and a
            // voice on a host note has one. hostHeld may list notes that have stopped, since it
            // excuses voices and demands none.
            if (! v.isActive() || v.isReleasing() || ! v.isKeyHeld() || hostHeld.count ({ v.getChannel(), v.getNote() }) != 0)
                continue;
            // Being latched is not enough: the voice must also be on the channel the present input
            // mode maps the latch to, which catches a voice left behind by a change of mode.
            const int own = rig.latch.latchedChannelOf (v.getNote());
            if (own == 0 || input.keyboardChannel (own) != v.getChannel())
                out.push_back ("a voice plays " + juce::String (v.getNote()) + " on channel " + juce::String (v.getChannel())
                               + ", neither latched nor the host's");
        }

    // The latch's own count is checked against a scan of the notes, as the two could drift apart.
    if (rig.latch.getNumHeldNotes() != (int) rig.held().size())
        out.push_back ("the count reads " + juce::String (rig.latch.getNumHeldNotes()));
    return out;
}

juce::String joined (const std::vector<juce::String>& lines)
{
    juce::StringArray a;
    for (const auto& l : lines)
        a.add (l);
    return a.joinIntoString ("; ");
}
} // namespace

TEST (LatchAndSound, AgreeAfterAnySequenceOfEvents)
{
    // The seed is fixed and mt19937's output is set by the C++ standard, so a failure comes back
    // at the same sequence and step. A new or removed pick() shifts the draws that follow it.
    std::mt19937 random (0x4b56514e);
    // Gives 0 to n - 1, so n must be above 0. The cast keeps the remainder unsigned.
    const auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };
    juce::MemoryBlock initState;

    for (int sequence = 0; sequence < 8; ++sequence)
    {
        Rig rig;
        // Taken once from a fresh processor, before any event, and used by the state restores of
        // later sequences too.
        if (initState.isEmpty())
            rig.p.getStateInformation (initState);
        std::set<std::pair<int, int>> hostHeld;
        juce::StringArray log;

        for (int step = 0; step < 120; ++step)
        {
            // Kinds 0 to 5 make 6 of 20 steps a click. Kinds 18 and 19 fall through to "wait", as
            // do kind 7 with six host notes held and kind 15 when its extra draw is not 0.
            const int kind = pick (20);
            const int channel = 1 + pick (3);
            const int note = latchNotes[pick (5)];
            juce::String what;
            if (kind < 6)
            {
                what = "click " + juce::String (note);
                rig.click (note);
            }
            else if (kind == 6)
            {
                what = pick (2) == 0 ? "release button" : "latch off and on";
                if (what == "release button")
                    rig.latch.releaseAll();
                else
                    rig.latch.setLatchMode (false), rig.latch.setLatchMode (true);
            }
            else if (kind == 7 && hostHeld.size() < 6)
            {
                const int hostNote = latchNotes[pick (3)];
                what = "host note-on " + juce::String (hostNote) + " ch " + juce::String (channel);
                // insert() reports false for a note the host already holds, and then no second
                // note-on is sent for it.
                if (hostHeld.insert ({ channel, hostNote }).second)
                    rig.host (juce::MidiMessage::noteOn (channel, hostNote, 0.7f), pick (blockSize));
            }
            else if (kind == 8)
            {
                what = "host note-off " + juce::String (note) + " ch " + juce::String (channel);
                // The note-off goes out even when the host held no such note, as it may still
                // release a latched one.
                hostHeld.erase ({ channel, note });
                rig.host (juce::MidiMessage::noteOff (channel, note), pick (blockSize));
            }
            else if (kind == 9)
            {
                // Host notes use channels 1 to 3, but in MPE channel 16 is the upper zone's
                // master, so a quarter of these messages go there.
                const int target = pick (4) == 0 ? 16 : channel;
                const bool soundOff = pick (2) == 0;
                what = juce::String (soundOff ? "CC 120" : "CC 123") + " ch " + juce::String (target);
                // Erasing ends the iterator's life, so the loop goes on from the one erase()
                // returns.
                for (auto it = hostHeld.begin(); it != hostHeld.end();)
                    it = it->first == target ? hostHeld.erase (it) : std::next (it);
                rig.host (soundOff ? juce::MidiMessage::allSoundOff (target) : juce::MidiMessage::allNotesOff (target),
                          pick (blockSize));
            }
            else if (kind == 10)
            {
                const int mode = pick (4);
                what = "input mode " + juce::String (mode);
                rig.set ("midiInputMode", (float) mode);
            }
            else if (kind == 11)
            {
                const int value = pick (3);
                what = "input channel " + juce::String (value + 1);
                rig.set ("midiInputChannel", (float) value);
            }
            else if (kind == 12)
            {
                // 0 to 14 covers the 1 to 15 member channels an MPE zone can have.
                const int value = pick (15);
                what = "MPE members " + juce::String (value + 1);
                rig.set ("mpeMemberChannels", (float) value);
            }
            else if (kind == 13)
            {
                const int mode = pick (3);
                what = "voice mode " + juce::String (mode);
                rig.set ("voiceMode", (float) mode);
            }
            else if (kind == 14)
            {
                const bool on = raw (rig.p, "arpEnabled") < 0.5f;
                what = on ? "ARP on" : "ARP off";
                rig.set ("arpEnabled", on ? 1.0f : 0.0f);
            }
            else if (kind == 15 && pick (3) == 0)
            {
                // The sound is replaced; the test keeps latching after it.
                const int way = pick (3);
                what = way == 0 ? "INIT" : way == 1 ? "factory preset" : "state restore";
                if (way == 0)
                    rig.p.getPresetLibrary().loadInitPreset();
                else if (way == 1)
                    rig.p.getPresetLibrary().loadFactoryPreset (pick (4));
                else
                    rig.p.setStateInformation (initState.getData(), (int) initState.getSize());
                // Kept as a superset: what a sound change stops is the
                // engine's business. A load strikes the host's held keys again.
                if (way == 2)
                    hostHeld.clear();
                // A loaded sound can switch these on, and the checks expect a key to play its own
                // note at once, so they go back to off. An id the tree lacks is skipped here
                // because set() would use its null pointer. "arpEnabled" stays as loaded, since
                // disagreements() reads it.
                for (const char* id : { "chordEnabled", "seqEnabled", "fixedVelocityEnabled" })
                    if (rig.p.getParameterTree().getRawParameterValue (id) != nullptr)
                        rig.set (id, 0.0f);
                rig.set ("voiceLimit", 4.0f); // 64: no latched note is stolen
                // A load turns latch mode off, so without this the clicks after it would latch
                // nothing.
                rig.latch.setLatchMode (true);
            }
            else if (kind == 16)
            {
                // The bypass lasts until this kind is drawn again, so the events in between arrive
                // while bypassed.
                rig.bypassed = ! rig.bypassed;
                what = rig.bypassed ? "bypass" : "bypass ends";
            }
            else if (kind == 17)
            {
                what = "host note-on and note-off of " + juce::String (note) + " on one sample";
                juce::MidiBuffer midi;
                const int at = pick (blockSize);
                // Events at one position keep the order they were added in, so the note-off must
                // come second to end this note.
                midi.addEvent (juce::MidiMessage::noteOn (channel, note, 0.7f), at);
                midi.addEvent (juce::MidiMessage::noteOff (channel, note), at);
                // If the host was already holding this note, the note-off ends that one as well.
                hostHeld.erase ({ channel, note });
                rig.block (midi);
            }
            else
            {
                what = "wait";
            }
            log.add (what);
            rig.settle (1 + pick (3));

            if (rig.bypassed)
                continue; // what a bypass holds back plays once it ends
            // One more round lets the engine hear what the last poll changed before the two sides
            // are compared.
            rig.settle (1);
            const auto found = disagreements (rig, hostHeld);
            if (! found.empty())
            {
                ADD_FAILURE() << "sequence " << sequence << ", step " << step << " (" << what << "): " << joined (found)
                              << "\nafter: " << log.joinIntoString (", ");
                // Ends the whole test at the first disagreement, since later steps would repeat it
                // and the log already holds the events that led there.
                return;
            }
        }
    }
}

TEST (LatchAndSound, CasesThatOnceDisagreed)
{
    // Each case latches C, E and G, does what it names and checks what
    // should sound, the count the latch reads and the keyboard.
    struct Case
    {
        const char* what;
        // set runs before the chord is latched and act after it. Both are plain function pointers,
        // so the lambdas cannot capture anything.
        void (*set) (Rig&);
        void (*act) (Rig&);
        std::vector<int> latched;
        std::vector<int> sounding; // on the keyboard's channel in that input mode
    };
    const std::vector<int> chord { 60, 64, 67 };
    // Expected lists follow from the channel a message reaches. An all-notes-off on channel 1
    // clears the chord when that channel is heard, but with the input on channel 16 it is filtered
    // and the chord stays. In MPE Upper the stored 4 means 5 members, channels 11 to 15 below the
    // master on 16, so keys clicked on channel 1 have to be moved to sound at all. Switching to
    // that mode after latching must carry the sounding notes over as well.
    const Case cases[] = {
        { "host all-notes-off", [] (Rig&) {}, [] (Rig& r) { r.host (juce::MidiMessage::allNotesOff (1)); }, {}, {} },
        { "host all-sound-off", [] (Rig&) {}, [] (Rig& r) { r.host (juce::MidiMessage::allSoundOff (1)); }, {}, {} },
        { "host all-notes-off with ARP on", [] (Rig& r) { r.set ("arpEnabled", 1.0f); },
          [] (Rig& r) { r.host (juce::MidiMessage::allNotesOff (1)); }, {}, {} },
        { "host all-notes-off on another channel", [] (Rig&) {},
          [] (Rig& r) { r.host (juce::MidiMessage::allNotesOff (2)); }, chord, chord },
        { "host note-off of E", [] (Rig&) {}, [] (Rig& r) { r.host (juce::MidiMessage::noteOff (1, 64)); },
          { 60, 67 }, { 60, 67 } },
        { "Mono: all-notes-off on channel 2, then G clicked off", [] (Rig& r) { r.set ("voiceMode", 1.0f); },
          [] (Rig& r) {
              // The keys are on channel 1, so this must leave them in the key table. C, E and G
              // were clicked in that order and G sounds; clicking G off goes back to the newest
              // key still held, which leaves 60 and 64 latched and 64 sounding.
              r.host (juce::MidiMessage::allNotesOff (2));
              r.settle();
              r.click (67);
          },
          { 60, 64 }, { 64 } },
        { "Legato: all-notes-off on channel 2, then G clicked off", [] (Rig& r) { r.set ("voiceMode", 2.0f); },
          [] (Rig& r) {
              // The same steps as for Mono, since Legato uses the key table too and must also fall
              // back to E.
              r.host (juce::MidiMessage::allNotesOff (2));
              r.settle();
              r.click (67);
          },
          { 60, 64 }, { 64 } },
        { "input on channel 2", [] (Rig& r) { r.set ("midiInputMode", 1.0f), r.set ("midiInputChannel", 1.0f); },
          [] (Rig&) {}, chord, chord },
        { "input on channel 16, host all-notes-off on channel 1 (filtered)",
          [] (Rig& r) { r.set ("midiInputMode", 1.0f), r.set ("midiInputChannel", 15.0f); },
          [] (Rig& r) { r.host (juce::MidiMessage::allNotesOff (1)); }, chord, chord },
        { "input on channel 2, host note-off of E there",
          [] (Rig& r) { r.set ("midiInputMode", 1.0f), r.set ("midiInputChannel", 1.0f); },
          [] (Rig& r) { r.host (juce::MidiMessage::noteOff (2, 64)); }, { 60, 67 }, { 60, 67 } },
        { "MPE Lower", [] (Rig& r) { r.set ("midiInputMode", 2.0f); }, [] (Rig&) {}, chord, chord },
        { "MPE Lower, all-notes-off on the master", [] (Rig& r) { r.set ("midiInputMode", 2.0f); },
          [] (Rig& r) { r.host (juce::MidiMessage::allNotesOff (1)); }, {}, {} },
        { "MPE Upper with 5 members", [] (Rig& r) { r.set ("midiInputMode", 3.0f), r.set ("mpeMemberChannels", 4.0f); },
          [] (Rig&) {}, chord, chord },
        { "switched to MPE Upper with 5 members after latching", [] (Rig&) {},
          [] (Rig& r) { r.set ("midiInputMode", 3.0f), r.set ("mpeMemberChannels", 4.0f); }, chord, chord },
        { "latched while bypassed", [] (Rig& r) { r.bypassed = true; }, [] (Rig& r) { r.bypassed = false; }, chord,
          chord },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        c.set (rig);
        // The engine takes up the case's settings before the clicks, so the chord is latched under
        // them and not moved to them later.
        rig.settle();
        for (const int n : chord)
            rig.click (n);
        rig.settle();
        c.act (rig);
        rig.settle (30); // 0.16 s: arpeggio steps too
        EXPECT_EQ (rig.held(), c.latched) << c.what;
        EXPECT_EQ (rig.latch.getNumHeldNotes(), (int) c.latched.size()) << c.what;
        // sounding() would depend on where the arpeggio is in its pattern. The case with ARP on
        // ends with nothing latched, so having no active voice at all is the firm check.
        if (raw (rig.p, "arpEnabled") < 0.5f)
            EXPECT_EQ (rig.sounding (rig.input().keyboardChannel (1)), c.sounding) << c.what;
        else
            EXPECT_EQ (rig.activeVoices(), 0) << c.what << " (the arpeggio stops)";
        // The host set is empty because the cases send note-offs and all-off messages but no host
        // note-on.
        EXPECT_TRUE (disagreements (rig, {}).empty()) << c.what << ": " << joined (disagreements (rig, {}));
        // 0xffff covers the 16 channels, so a key left lit on a channel the input mode mapped to
        // is found as well as one on channel 1.
        for (int n = 0; n < 128; ++n)
            if (std::find (c.latched.begin(), c.latched.end(), n) == c.latched.end())
                EXPECT_FALSE (rig.p.getKeyboardState().isNoteOnForChannels (0xffff, n)) << c.what << ": key " << n;
    }
}

namespace
{
// Plays a block at the first parameter a change moves, as the audio thread
// would while the message thread is still loading.
struct BlockAtFirstMove : juce::AudioProcessorParameter::Listener
{
    Rig& rig;
    bool played = false;
    // -1 stands for no block played, which a real count of 0 cannot be mistaken for.
    int voicesAfter = -1;
    float peakAfterDeclick = 0.0f;

    // Listens to every parameter because which one a load moves first depends on the sound.
    explicit BlockAtFirstMove (Rig& r) : rig (r)
    {
        for (auto* parameter : rig.p.getParameters())
            parameter->addListener (this);
    }
    // The parameters outlive the probe, so they must not keep a pointer to it.
    ~BlockAtFirstMove() override
    {
        for (auto* parameter : rig.p.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int, float) override
    {
        if (played)
            return;
        // Set before the block runs, so a parameter that moves during the block cannot start
        // another one from inside it.
        played = true;
        rig.block();
        voicesAfter = rig.activeVoices();
    }
    void parameterGestureChanged (int, bool) override {}
};
} // namespace

TEST (LatchAndSound, ASoundChangeEndsTheLatchedNotesBeforeItsFirstSample)
{
    // The chord latched on the old sound stops at the first block that sees
    // the new one, not even releasing into it; latch mode goes off.
    struct Case
    {
        const char* what;
        void (*change) (KorvaneAudioProcessor&, const juce::MemoryBlock&);
    };
    const Case cases[] = {
        { "factory preset", [] (KorvaneAudioProcessor& p, const juce::MemoryBlock&) { p.getPresetLibrary().loadFactoryPreset (1); } },
        { "INIT", [] (KorvaneAudioProcessor& p, const juce::MemoryBlock&) { p.getPresetLibrary().loadInitPreset(); } },
        { "state restore",
          [] (KorvaneAudioProcessor& p, const juce::MemoryBlock& state) { p.setStateInformation (state.getData(), (int) state.getSize()); } },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        juce::MemoryBlock state;
        // Saved before the release is lengthened below, so restoring it has at least that setting
        // to put back.
        rig.p.getStateInformation (state);
        // 3 s is far longer than the blocks that follow, so a chord that was merely released would
        // still have active voices when they are counted.
        rig.set ("releaseMs", 3000.0f); // a release that would sound on
        rig.settle();
        for (const int n : { 60, 64, 67 })
            rig.click (n);
        rig.settle();
        ASSERT_EQ (rig.sounding (1), (std::vector<int> { 60, 64, 67 })) << c.what;

        {
            // Lives just for the change: the inner scope removes its listeners before the ordinary
            // blocks go on.
            BlockAtFirstMove probe (rig);
            c.change (rig.p, state);
            // A change that notifies no listener plays no block during the load, and then the
            // blocks after it are the whole check.
            if (probe.played)
                EXPECT_EQ (probe.voicesAfter, 0) << c.what << " (the block during the load)";
        }
        // A single block with no poll before it: the old notes must be gone by the first audio
        // after the change, without waiting for the message thread.
        rig.block();
        EXPECT_EQ (rig.activeVoices(), 0) << c.what;
        EXPECT_FALSE (rig.latch.isLatchMode()) << c.what;
        EXPECT_EQ (rig.latch.getNumHeldNotes(), 0) << c.what;
        rig.settle (10);
        EXPECT_EQ (rig.activeVoices(), 0) << c.what;
        // 1.0e-4 is -80 dBFS. The voice count shows that no note is left, and this shows that no
        // tail is left in the output either.
        EXPECT_LT (rig.lastPeak, 1.0e-4f) << c.what;
        for (const int n : { 60, 64, 67 })
            EXPECT_FALSE (rig.p.getKeyboardState().isNoteOn (1, n)) << c.what;
    }
}

TEST (LatchAndSound, ANoteWhoseOnAndOffComeTogetherIsHeard)
{
    // An on-screen key clicked without a pause (its note-on and note-off in
    // the same instant), and a host's note-on and note-off on one sample:
    // each note starts, rises for the minimum gate and releases (Init's 10 ms
    // attack reaches about -45 dBFS, where a note a sample long would be
    // below -90 dBFS).
    struct Case
    {
        const char* what;
        void (*play) (Rig&, int note);
    };
    const Case cases[] = {
        { "on-screen key", [] (Rig& r, int n) {
              // No block runs between the two calls, so both events wait for the same one.
              r.p.getKeyboardState().noteOn (1, n, 0.8f);
              r.p.getKeyboardState().noteOff (1, n, 0.0f);
              r.block();
          } },
        { "host note", [] (Rig& r, int n) {
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::noteOn (1, n, 0.8f), 100);
              midi.addEvent (juce::MidiMessage::noteOff (1, n), 100);
              r.block (midi);
          } },
    };
    for (const auto& c : cases)
    {
        Rig rig;
        // The rig starts with latch mode on. It goes off here so that the notes are plain key
        // presses which end with their note-off.
        rig.latch.setLatchMode (false);
        rig.settle();
        int heard = 0;
        for (const int n : latchNotes)
        {
            c.play (rig, n);
            // play() has already run a block, so its peak has to be taken before the loop
            // overwrites lastPeak. With the eight more, 9 * 256 samples or 48 ms are watched.
            float peak = rig.lastPeak;
            for (int b = 0; b < 8; ++b)
            {
                rig.block();
                peak = std::max (peak, rig.lastPeak);
            }
            // 0.001 is -60 dBFS, between the -45 of a note that rises through the minimum gate and
            // the -90 of one a sample long.
            heard += peak > 0.001f ? 1 : 0;
            // 100 blocks are about 0.53 s, so the tail of one note is not counted as the sound of
            // the next.
            rig.settle (100); // the release ends
        }
        // One for each key in latchNotes, so this number has to change along with that list.
        EXPECT_EQ (heard, 5) << c.what;
    }
}
