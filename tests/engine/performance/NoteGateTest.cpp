// The minimum gate through the engine: a note-off that comes before its note
// has sounded for the gate is held back to the gate's end, on that very
// sample, across blocks, and the held note-off keeps to its own note: a new
// note of the same key, the sustain pedal, all notes off, a note end, Mono's
// key table and the arpeggiator each see it as from a note of the gate.

#include "engine/SynthEngine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using kvane::EngineEvent;
using kvane::EngineParameters;
using kvane::SynthEngine;
namespace Type = kvane::EngineEventType;

EngineEvent event (int type, int note, int offset, float value = 0.0f)
{
    EngineEvent e;
    e.type = type;
    e.note = note;
    e.channel = 1;
    e.velocity = type == Type::noteOn ? 0.8f : 0.0f;
    e.value = value;
    e.sampleOffset = offset;
    return e;
}

struct Rig
{
    std::unique_ptr<SynthEngine> engine = std::make_unique<SynthEngine>();
    std::unique_ptr<EngineParameters> p = std::make_unique<EngineParameters>();
    std::vector<float> left, right;
    int gate = 0;

    explicit Rig (const std::function<void (EngineParameters&)>& setUp = {})
    {
        if (setUp)
            setUp (*p);
        engine->prepare (48000.0);
        engine->applyParameters (*p);
        gate = (int) engine->getNoteGate().getGateSamples();
    }

    // Renders length samples in blocks of blockLength; events carry sample
    // numbers counted from the first sample rendered here.
    void render (int length, std::vector<EngineEvent> events = {}, int blockLength = 64)
    {
        for (int start = 0; start < length; start += blockLength)
        {
            const int n = std::min (blockLength, length - start);
            std::vector<EngineEvent> block;
            for (auto e : events)
                if (e.sampleOffset >= start && e.sampleOffset < start + n)
                {
                    e.sampleOffset -= start;
                    block.push_back (e);
                }
            std::vector<float> l ((size_t) n), r ((size_t) n);
            engine->render (l.data(), r.data(), n, block.data(), (int) block.size());
            left.insert (left.end(), l.begin(), l.end());
            right.insert (right.end(), r.begin(), r.end());
        }
    }

    int voicesPlaying (int note, bool keyHeld) const
    {
        int count = 0;
        for (int i = 0; i < SynthEngine::numVoices; ++i)
        {
            const auto& v = engine->getVoice (i);
            count += v.isActive() && v.getNote() == note && v.isKeyHeld() == keyHeld && ! v.isReleasing() == keyHeld;
        }
        return count;
    }
};

TEST (NoteGate, AShortNotesNoteOffIsHeldToTheGatesEndOnItsSampleAcrossBlocks)
{
    // The note-on on sample 10 of a block of 64, its note-off a sample later:
    // the key is still down on the gate's last sample, four blocks on, and up
    // on the next, in blocks of any length.
    for (const int blockLength : { 64, 1, 333 })
    {
        Rig rig;
        const int due = 10 + rig.gate;
        rig.render (due, { event (Type::noteOn, 60, 10), event (Type::noteOff, 60, 11) }, blockLength);
        EXPECT_EQ (rig.voicesPlaying (60, true), 1) << blockLength;
        EXPECT_EQ (rig.engine->getNoteGate().getHeldBackCount(), 1) << blockLength;
        rig.render (1);
        EXPECT_EQ (rig.voicesPlaying (60, true), 0) << blockLength;
        EXPECT_EQ (rig.voicesPlaying (60, false), 1) << blockLength;
        EXPECT_EQ (rig.engine->getNoteGate().getHeldBackCount(), 0) << blockLength;
    }

    // A note-off after the gate passes at once.
    Rig rig;
    rig.render (64, { event (Type::noteOn, 60, 0) });
    rig.render (rig.gate);
    rig.render (1, { event (Type::noteOff, 60, 0) });
    EXPECT_EQ (rig.voicesPlaying (60, false), 1);
}

TEST (NoteGate, AHeldNoteOffEndsItsOwnNoteOnly)
{
    {
        // The same key again within the gate: the first note's note-off goes
        // before the second note starts, which plays on with its key down.
        Rig rig;
        rig.render (64, { event (Type::noteOn, 60, 0), event (Type::noteOff, 60, 0), event (Type::noteOn, 60, 5) });
        rig.render (2 * rig.gate);
        EXPECT_EQ (rig.voicesPlaying (60, true), 1);
        EXPECT_EQ (rig.voicesPlaying (60, false), 1);
    }
    {
        // The sustain pedal down: the short note's key goes up at the gate's
        // end and the note sounds on until the pedal is let go.
        Rig rig;
        rig.render (64, { event (Type::sustain, 0, 0, 1.0f), event (Type::noteOn, 60, 1), event (Type::noteOff, 60, 1) });
        EXPECT_EQ (rig.voicesPlaying (60, true), 1);
        rig.render (rig.gate);
        int sustained = 0;
        for (int i = 0; i < SynthEngine::numVoices; ++i)
        {
            const auto& v = rig.engine->getVoice (i);
            sustained += v.isActive() && ! v.isKeyHeld() && ! v.isReleasing();
        }
        EXPECT_EQ (sustained, 1);
        rig.render (1, { event (Type::sustain, 0, 0, 0.0f) });
        EXPECT_EQ (rig.voicesPlaying (60, false), 1);
    }
    // All notes off and a note end stop the note: nothing is left held back
    // to end a later note of the key.
    for (const int stop : { (int) Type::allNotesOff, (int) Type::noteEnd })
    {
        Rig rig;
        rig.render (64, { event (Type::noteOn, 60, 0), event (Type::noteOff, 60, 1), event (stop, stop == Type::noteEnd ? 60 : 0, 2) });
        EXPECT_EQ (rig.engine->getNoteGate().getHeldBackCount(), 0) << stop;
        rig.render (64, { event (Type::noteOn, 60, 0) });
        rig.render (2 * rig.gate);
        EXPECT_EQ (rig.voicesPlaying (60, true), 1) << stop;
    }
    {
        // Mono: a short note and the next key within its gate glide as held
        // keys do; the short key's note-off then only leaves the key table.
        Rig rig ([] (EngineParameters& q) { q.voiceMode = 1; });
        rig.render (64, { event (Type::noteOn, 60, 0), event (Type::noteOff, 60, 0), event (Type::noteOn, 64, 20) });
        EXPECT_TRUE (rig.engine->isMonoKeyHeld (60, 1));
        rig.render (2 * rig.gate);
        EXPECT_EQ (rig.voicesPlaying (64, true), 1);
        EXPECT_FALSE (rig.engine->isMonoKeyHeld (60, 1));
    }
}

TEST (NoteGate, EveryNoteShorterThanTheGateSoundsAsTheGatesNote)
{
    // Through Poly, Mono, chord memory and a stepping arpeggiator: a note of
    // no length, of one sample and of 1 ms give the gate's note sample for
    // sample.
    const std::function<void (EngineParameters&)> setUps[] = {
        [] (EngineParameters&) {},
        [] (EngineParameters& q) { q.voiceMode = 1; },
        [] (EngineParameters& q) { q.chordEnabled = true; },
        [] (EngineParameters& q) { q.arpEnabled = true; },
    };
    for (std::size_t s = 0; s < std::size (setUps); ++s)
    {
        const auto play = [&] (int length) {
            Rig rig (setUps[s]);
            rig.render (9600, { event (Type::noteOn, 60, 30), event (Type::noteOff, 60, 30 + length) });
            return rig.left;
        };
        const int gate = Rig().gate;
        const auto reference = play (gate);
        float peak = 0.0f;
        for (const float v : reference)
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.001f) << s;
        for (const int length : { 0, 1, 48 })
            EXPECT_TRUE (play (length) == reference) << "set-up " << s << ", a note of " << length << " samples";
    }
}
} // namespace
