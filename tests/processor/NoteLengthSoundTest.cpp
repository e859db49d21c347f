// A note's sound only grows with its length, through the whole processor: for
// a table of amplitude envelopes (attack 0 to 4 s, hold, curves, loop on and
// off) and note lengths (0, one sample, 1 ms, 10 ms, 100 ms and note-offs
// around every stage change, a loop's restart among them), a longer note is
// never quieter nor shorter than a shorter one, and every note shorter than
// the minimum gate sounds, sample for sample, as a note of that gate, from
// the host and from the on-screen keyboard alike. The same holds where ENV
// 2-4 shape the sound through the matrix or an FM operator's envelope is the
// tone, and for the arpeggiator's own notes, however short its gate.

#include "processor/KorvaneAudioProcessor.h"

#include "engine/modulation/ModulationTargets.h"
#include "engine/performance/NoteGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 128; // shorter than the gate: a held note-off crosses blocks
constexpr int noteAt = 100;
constexpr float silent = 1.0e-5f; // -100 dBFS

const int gateSamples = static_cast<int> (std::lround (kvane::NoteGate::minimumGateSeconds * rate));

struct AmpEnvelope
{
    const char* what;
    float attackMs, holdMs, decayMs, sustainPercent, releaseMs;
    float attackCurve = 0.0f, decayCurve = 0.0f, releaseCurve = 0.0f;
    bool loop = false;
    int quality = 1; // 0 runs the voice at the host rate, so every step of the envelope is a sample
};

// Parameters set on top of an amplitude envelope, by ID and plain value.
using Settings = std::vector<std::pair<std::string, float>>;

// A note of the host: its start after noteAt and its length, in samples.
struct HostNote
{
    int start, length;
};

struct Rendered
{
    std::vector<float> samples; // left and right interleaved
    float peak = 0.0f;
    int end = 0; // one past the last sample above -100 dBFS
};

struct Rig
{
    KorvaneAudioProcessor p;

    void set (const char* id, float plain)
    {
        auto* value = p.getParameterTree().getRawParameterValue (id);
        if (value == nullptr)
        {
            ADD_FAILURE() << "no parameter " << id;
            return;
        }
        value->store (plain);
        p.markParametersChanged();
    }

    // A fresh start (a prepared processor sounds as a new one) with the
    // envelope and the settings after it.
    void start (const AmpEnvelope& e, const Settings& more = {})
    {
        p.prepareToPlay (rate, block);
        set ("attackMs", e.attackMs);
        set ("ampEnvHoldMs", e.holdMs);
        set ("decayMs", e.decayMs);
        set ("sustainPercent", e.sustainPercent);
        set ("releaseMs", e.releaseMs);
        set ("ampEnvAttackCurve", e.attackCurve);
        set ("ampEnvDecayCurve", e.decayCurve);
        set ("ampEnvReleaseCurve", e.releaseCurve);
        set ("ampEnvLoop", e.loop ? 1.0f : 0.0f);
        set ("qualityMode", (float) e.quality);
        for (const auto& [id, value] : more)
            set (id.c_str(), value);
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer none;
        p.processBlock (buffer, none); // the settings land before the note
    }

    // Blocks of output; before the block that holds sample at, call the
    // action with the block's start.
    template <typename BeforeBlock>
    Rendered render (int length, BeforeBlock&& beforeBlock)
    {
        Rendered out;
        juce::AudioBuffer<float> buffer (2, block);
        for (int start = 0; start < length; start += block)
        {
            juce::MidiBuffer midi;
            beforeBlock (start, midi);
            buffer.clear();
            p.processBlock (buffer, midi);
            for (int i = 0; i < block; ++i)
                for (int c = 0; c < 2; ++c)
                {
                    const float v = buffer.getSample (c, i);
                    out.samples.push_back (v);
                    out.peak = std::max (out.peak, std::abs (v));
                    if (std::abs (v) > silent)
                        out.end = start + i + 1;
                }
        }
        return out;
    }

    Rendered hostNotes (const std::vector<HostNote>& notes, int renderLength)
    {
        return render (renderLength, [&notes] (int start, juce::MidiBuffer& midi) {
            const auto add = [&] (const juce::MidiMessage& m, int at) {
                if (at >= start && at < start + block)
                    midi.addEvent (m, at - start);
            };
            for (const auto& n : notes)
            {
                add (juce::MidiMessage::noteOn (1, 60, 0.8f), noteAt + n.start);
                add (juce::MidiMessage::noteOff (1, 60), noteAt + n.start + n.length);
            }
        });
    }

    Rendered hostNote (int length, int renderLength) { return hostNotes ({ { 0, length } }, renderLength); }
};

std::string dB (float v)
{
    return std::to_string (20.0f * std::log10 (std::max (v, 1.0e-12f))) + " dB";
}

// Steps of the contour from its note-on to each stage change (the loop's
// restart is the step after the sustain's), in samples at the voice's rate.
std::vector<int> stageChanges (const AmpEnvelope& e)
{
    const auto steps = [] (float ms) { return ms <= 0.01f ? 0 : std::max (1, (int) std::lround (ms * 0.001 * rate)); };
    const int attack = steps (e.attackMs), hold = steps (e.holdMs), decay = steps (e.decayMs);
    std::vector<int> changes { attack, attack + hold, attack + hold + decay };
    if (e.loop)
        changes.push_back (attack + hold + decay + 1);
    return changes;
}

// The note lengths to try for a contour: none, one sample, 1 ms, the gate,
// 10 and 100 ms, and two samples either side of every stage change.
std::vector<int> lengthsFor (const AmpEnvelope& e)
{
    std::vector<int> lengths { 0, 1, 48, gateSamples, 480, 4800 };
    for (const int change : stageChanges (e))
        for (int d = -2; d <= 2; ++d)
            if (change + d > 0)
                lengths.push_back (change + d);
    std::sort (lengths.begin(), lengths.end());
    lengths.erase (std::unique (lengths.begin(), lengths.end()), lengths.end());
    return lengths;
}

// Notes of rising lengths (the gate among them): every one shorter than the
// gate is the gate's note sample for sample, and loudness and length only
// grow (within a crest of the waveform and 2 ms of the last audible sample).
void expectGrowsWithLength (const char* what, const std::vector<int>& lengths, const std::vector<Rendered>& notes)
{
    const auto gate = (std::size_t) (std::find (lengths.begin(), lengths.end(), gateSamples) - lengths.begin());
    for (std::size_t i = 0; i < gate && gate < notes.size(); ++i)
    {
        const auto& shorter = notes[i].samples;
        const auto& reference = notes[gate].samples;
        const auto n = std::min (shorter.size(), reference.size());
        EXPECT_TRUE (std::equal (shorter.begin(), shorter.begin() + (long) n, reference.begin()))
            << what << ": a note of " << lengths[i] << " samples, peak " << dB (notes[i].peak) << ", the gate's "
            << dB (notes[gate].peak);
    }

    for (std::size_t i = 1; i < lengths.size(); ++i)
    {
        EXPECT_GE (notes[i].peak, notes[i - 1].peak * 0.94f)
            << what << ": " << lengths[i] << " samples " << dB (notes[i].peak) << " after " << lengths[i - 1]
            << " samples " << dB (notes[i - 1].peak);
        EXPECT_GE (notes[i].end, notes[i - 1].end - 96)
            << what << ": " << lengths[i] << " samples end at " << notes[i].end << ", " << lengths[i - 1]
            << " samples at " << notes[i - 1].end;
    }
}

TEST (NoteLengthSound, ALongerNoteIsNeverQuieterNorShorterAndShortNotesSoundAsTheGate)
{
    const AmpEnvelope envelopes[] = {
        { "attack 0", 0.0f, 0.0f, 150.0f, 75.0f, 250.0f },
        { "Init's 10 ms attack", 10.0f, 0.0f, 150.0f, 75.0f, 250.0f },
        { "10 ms attack, curved ramps", 10.0f, 0.0f, 40.0f, 50.0f, 60.0f, 100.0f, -100.0f, 100.0f },
        { "2 ms attack, 20 ms hold, no release", 2.0f, 20.0f, 30.0f, 40.0f, 0.0f, -60.0f, 0.0f, 0.0f },
        { "a slow pad", 4000.0f, 0.0f, 500.0f, 80.0f, 300.0f },
        { "looping, attack 50 ms, sustain 50 %", 50.0f, 0.0f, 30.0f, 50.0f, 20.0f, 0.0f, 0.0f, 0.0f, true, 0 },
        { "looping with a hold, curved", 5.0f, 5.0f, 10.0f, 30.0f, 40.0f, -100.0f, 100.0f, -50.0f, true, 0 },
    };

    Rig rig;
    for (const auto& e : envelopes)
    {
        const auto lengths = lengthsFor (e);
        const auto renderLength = [&] (int length) {
            return noteAt + std::max (length, gateSamples) + (int) (e.releaseMs * 0.001 * rate) + 4800;
        };
        std::vector<Rendered> notes;
        for (const int length : lengths)
        {
            rig.start (e);
            notes.push_back (rig.hostNote (length, renderLength (length)));
        }

        expectGrowsWithLength (e.what, lengths, notes);
        // A note is heard on a fast attack, even with no length at all.
        if (e.attackMs <= 10.0f && e.attackCurve <= 0.0f)
            EXPECT_GT (notes[0].peak, 0.001f) << e.what << ": " << dB (notes[0].peak);
    }
}

TEST (NoteLengthSound, AQuickKeyboardClickSoundsAsTheHostsNoteOfTheGate)
{
    // A click whose key goes up within the block it went down in is a note
    // shorter than the gate, wherever in the block its two events land: it
    // sounds as the host's note of the gate, on a fast and on a slow attack.
    for (const float attackMs : { 10.0f, 2200.0f })
    {
        const AmpEnvelope e { "click", attackMs, 0.0f, 150.0f, 75.0f, 250.0f };
        const int length = 48000;
        Rig rig;
        rig.start (e);
        const auto click = rig.render (length, [&rig] (int start, juce::MidiBuffer&) {
            if (start == 0)
            {
                rig.p.getKeyboardState().noteOn (1, 60, 0.8f);
                rig.p.getKeyboardState().noteOff (1, 60, 0.0f);
            }
        });
        rig.start (e);
        const auto host = rig.render (length, [] (int start, juce::MidiBuffer& midi) {
            if (start == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
            if (start <= gateSamples && gateSamples < start + block)
                midi.addEvent (juce::MidiMessage::noteOff (1, 60), gateSamples - start);
        });
        EXPECT_TRUE (click.samples == host.samples)
            << attackMs << " ms: click " << dB (click.peak) << ", the host's note of the gate " << dB (host.peak);
        EXPECT_GT (host.peak, 0.0f) << attackMs;
    }
}

// The contour's level (read from the sounding voice) as a note-off at
// noteAt + off lands, and after each block that follows for 50 ms: the blocks
// before are cut so that the note-off comes on a block's first sample.
template <typename Level>
std::vector<float> levelsFromTheOff (Rig& rig, int off, Level&& level)
{
    juce::AudioBuffer<float> buffer (2, block);
    const auto play = [&] (int length, juce::MidiBuffer midi) {
        buffer.clear();
        juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), 2, length);
        rig.p.processBlock (part, midi);
    };
    const auto voiceLevel = [&] {
        for (int i = 0; i < kvane::SynthEngine::numVoices; ++i)
            if (const auto& v = rig.p.getEngine().getVoice (i); v.isActive())
                return level (v);
        return 0.0f;
    };
    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), noteAt);
    play (noteAt + 1, on);
    for (int at = noteAt + 1; at < noteAt + off; at += block)
        play (std::min (block, noteAt + off - at), {});
    std::vector<float> levels { voiceLevel() };
    juce::MidiBuffer release;
    release.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
    play (block, release);
    for (int at = block; at < 2400; at += block)
    {
        levels.push_back (voiceLevel());
        play (block, {});
    }
    return levels;
}

int modSourceNamed (const char* name)
{
    for (int i = 0; i < kvane::numModSources; ++i)
        if (std::strcmp (kvane::getModSourceInfo (i).name, name) == 0)
            return i;
    ADD_FAILURE() << "no source " << name;
    return 0;
}

int modDestinationNamed (const char* name)
{
    for (int i = 0; i < kvane::numModDestinations; ++i)
        if (std::strcmp (kvane::getModDestinationInfo (i).name, name) == 0)
            return i;
    ADD_FAILURE() << "no destination " << name;
    return 0;
}

TEST (NoteLengthSound, Env2To4AndAnFmOperatorsEnvelopeThroughAVoiceGrowWithTheNote)
{
    // The amplitude envelope only opens and closes (attack 0, full sustain, a
    // release longer than any below), so what is heard is the contour under
    // test: ENV 2-4 through the matrix on the voice's level, OSC1's level (an
    // inverted route of -100 % makes either the contour itself) or filter 1's
    // cutoff, or operator A of the FM engine sounding alone. Every voice runs
    // at the host rate, so each step of a contour is a sample.
    const AmpEnvelope window { "window", 0.0f, 0.0f, 0.0f, 100.0f, 400.0f, 0.0f, 0.0f, 0.0f, false, 0 };
    struct Case
    {
        const char* what;
        AmpEnvelope contour; // its times, sustain in percent
        const char* envelope; // the ID prefix of ENV 2-4, or nullptr for FM operator A
        const char* source, *destination;
        float amount;
        bool inverted;
        Settings more;
    };
    const Case cases[] = {
        { "ENV 2 on the amp level", { "", 20.0f, 0.0f, 50.0f, 40.0f, 80.0f }, "env2", "ENV 2", "Amp Level", -100.0f, true, {} },
        { "ENV 3 on OSC1's level, looping with a hold, curved",
          { "", 5.0f, 5.0f, 10.0f, 30.0f, 40.0f, -100.0f, 100.0f, -50.0f, true }, "env3", "ENV 3", "OSC1 Level", -100.0f,
          true, {} },
        { "ENV 4 opening filter 1, looping", { "", 8.0f, 0.0f, 12.0f, 20.0f, 60.0f, 0.0f, 0.0f, 0.0f, true }, "env4",
          "ENV 4", "Filter1 Cutoff", 100.0f, false, { { "filterCutoffHz", 100.0f } } },
        { "FM operator A", { "", 20.0f, 0.0f, 60.0f, 30.0f, 90.0f }, nullptr, nullptr, nullptr, 0.0f, false,
          { { "osc1Engine", 4.0f }, { "fm4Algorithm", 5.0f }, { "fm4Op2Level", 0.0f }, { "fm4Op3Level", 0.0f },
            { "fm4Op4Level", 0.0f }, { "fm4Op1Level", 100.0f } } },
    };

    Rig rig;
    for (const auto& c : cases)
    {
        const auto& e = c.contour;
        Settings settings = c.more;
        if (c.envelope != nullptr)
        {
            const std::string env = c.envelope;
            settings.insert (settings.end(), {
                { env + "AttackMs", e.attackMs }, { env + "HoldMs", e.holdMs }, { env + "DecayMs", e.decayMs },
                { env + "Sustain", e.sustainPercent }, { env + "ReleaseMs", e.releaseMs },
                { env + "AttackCurve", e.attackCurve }, { env + "DecayCurve", e.decayCurve },
                { env + "ReleaseCurve", e.releaseCurve }, { env + "Loop", e.loop ? 1.0f : 0.0f },
                { "mod1Source", (float) modSourceNamed (c.source) },
                { "mod1Destination", (float) modDestinationNamed (c.destination) }, { "mod1Amount", c.amount },
                { "mod1Polarity", c.inverted ? 3.0f : 0.0f }, { "mod1SmoothingMs", 0.0f },
            });
        }
        else
        {
            settings.insert (settings.end(), { { "fm4Op1Attack", e.attackMs }, { "fm4Op1Decay", e.decayMs },
                                               { "fm4Op1Sustain", e.sustainPercent }, { "fm4Op1Release", e.releaseMs } });
        }

        const auto lengths = lengthsFor (e);
        std::vector<Rendered> notes;
        for (const int length : lengths)
        {
            rig.start (window, settings);
            notes.push_back (rig.hostNote (length, noteAt + std::max (length, gateSamples) + 19200 + 4800));
        }
        expectGrowsWithLength (c.what, lengths, notes);

        // From a note-off on any step (the gate's, a loop's restart among
        // them) the contour only falls: it releases from its present level.
        const auto contour = [&c] (const kvane::SynthVoice& v) {
            const auto envelope = c.envelope == nullptr ? v.getOscillator (0, 0).getFmBlock().getEnvelope (0)
                                                        : v.getEnvelope (c.envelope[3] - '1');
            return envelope.getLevel();
        };
        for (const int length : lengths)
        {
            if (length < gateSamples)
                continue;
            rig.start (window, settings);
            const auto levels = levelsFromTheOff (rig, length, contour);
            for (std::size_t i = 1; i < levels.size(); ++i)
                EXPECT_LE (levels[i], levels[i - 1] + 1.0e-6f)
                    << c.what << ": off after " << length << " samples, from " << levels[0] << ", block " << i;
            EXPECT_LT (levels.back(), levels[0] + 1.0e-6f) << c.what << ": off after " << length;
        }
        EXPECT_GT (notes[0].peak, 0.001f) << c.what << ": " << dB (notes[0].peak);
    }
}

TEST (NoteLengthSound, TheArpeggiatorsShortNotesSoundAsTheGateAndGrowWithTheirLength)
{
    // At 240 BPM a 1/32 step is 1,500 samples at 48 kHz. With the sequencer
    // too, a ratchet of four repeats every 375 and sounds for that x the
    // arpeggiator's gate x the step's; the arpeggiator alone at a full gate
    // sounds for 1,200 samples of a step. The key goes up after a note's gate
    // and before the next note, so that note is played alone, or shortly
    // after the second step began, ending the note then. Each is heard as
    // the host's notes of the lengths the arpeggiator made, every one shorter
    // than the gate sounding as a note of the gate.
    struct Case
    {
        const char* what;
        float arpGate, stepGate; // percent
        int ratchet;             // 0: the arpeggiator alone
        int keyUp;               // samples after the key went down
        std::vector<HostNote> made;
    };
    const std::vector<Case> groups[] = {
        {
            { "a key tapped with no length", 100.0f, 80.0f, 0, 0, { { 0, 0 } } },
            { "gates too short for one sample", 5.0f, 5.0f, 4, 300, { { 0, 1 } } },
            { "gates of one sample", 5.0f, 10.0f, 4, 300, { { 0, 1 } } },
            { "gates of 1 ms", 100.0f, 13.0f, 4, 300, { { 0, 48 } } },
            { "gates of 10 ms", 100.0f, 32.05f, 1, 1000, { { 0, 480 } } },
        },
        {
            { "let go 1 sample into the second step", 100.0f, 80.0f, 0, 1501, { { 0, 1200 }, { 1500, 1 } } },
            { "let go 1 ms into the second step", 100.0f, 80.0f, 0, 1548, { { 0, 1200 }, { 1500, 48 } } },
            { "let go 10 ms into the second step", 100.0f, 80.0f, 0, 1980, { { 0, 1200 }, { 1500, 480 } } },
        },
    };
    const AmpEnvelope envelopes[] = {
        { "attack 0", 0.0f, 0.0f, 150.0f, 75.0f, 250.0f },
        { "Init's 10 ms attack", 10.0f, 0.0f, 150.0f, 75.0f, 250.0f },
    };
    const int renderLength = noteAt + 1980 + 12000 + 4800;

    Rig rig;
    for (const auto& e : envelopes)
        for (const auto& group : groups)
        {
            std::vector<Rendered> notes;
            for (const auto& c : group)
            {
                rig.start (e, { { "performanceTempoBpm", 240.0f }, { "arpEnabled", 1.0f }, { "arpRate", 3.0f }, { "seqRate", 3.0f },
                                { "arpGate", c.arpGate }, { "seqEnabled", c.ratchet > 0 ? 1.0f : 0.0f },
                                { "seqLength", 1.0f }, { "seq1Ratchet", (float) std::max (c.ratchet, 1) },
                                { "seq1Gate", c.stepGate } });
                notes.push_back (rig.hostNote (c.keyUp, renderLength));

                auto heard = c.made;
                for (auto& n : heard)
                    n.length = std::max (n.length, gateSamples);
                rig.start (e, { { "performanceTempoBpm", 240.0f } });
                const auto host = rig.hostNotes (heard, renderLength);
                EXPECT_TRUE (notes.back().samples == host.samples)
                    << e.what << ", " << c.what << ": " << dB (notes.back().peak) << ", the host's notes "
                    << dB (host.peak);
                EXPECT_GT (host.peak, 0.0f) << e.what << ", " << c.what;
            }
            for (std::size_t i = 1; i < group.size(); ++i)
            {
                EXPECT_GE (notes[i].peak, notes[i - 1].peak * 0.94f)
                    << e.what << ": " << group[i].what << " " << dB (notes[i].peak) << ", " << group[i - 1].what << " "
                    << dB (notes[i - 1].peak);
                EXPECT_GE (notes[i].end, notes[i - 1].end - 96)
                    << e.what << ": " << group[i].what << " ends at " << notes[i].end << ", " << group[i - 1].what
                    << " at " << notes[i - 1].end;
            }
        }
}
} // namespace
