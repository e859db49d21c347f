// A note's sound only grows with its length, through the whole processor: for
// a table of amplitude envelopes (attack 0 to 4 s, hold, curves, loop on and
// off) and note lengths (0, one sample, 1 ms, 10 ms, 100 ms and note-offs
// around every stage change, a loop's restart among them), a longer note is
// never quieter nor shorter than a shorter one, and every note shorter than
// the minimum gate sounds, sample for sample, as a note of that gate, from
// the host and from the on-screen keyboard alike.

#include "processor/KorvaneAudioProcessor.h"

#include "engine/performance/NoteGate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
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
        p.getParameterTree().getRawParameterValue (id)->store (plain);
        p.markParametersChanged();
    }

    // A fresh start (a prepared processor sounds as a new one) with the envelope.
    void start (const AmpEnvelope& e)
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

    Rendered hostNote (int length, int renderLength)
    {
        return render (renderLength, [length] (int start, juce::MidiBuffer& midi) {
            const auto add = [&] (const juce::MidiMessage& m, int at) {
                if (at >= start && at < start + block)
                    midi.addEvent (m, at - start);
            };
            add (juce::MidiMessage::noteOn (1, 60, 0.8f), noteAt);
            add (juce::MidiMessage::noteOff (1, 60), noteAt + length);
        });
    }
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
        std::vector<int> lengths { 0, 1, 48, gateSamples, 480, 4800 };
        for (const int change : stageChanges (e))
            for (int d = -2; d <= 2; ++d)
                if (change + d > 0)
                    lengths.push_back (change + d);
        std::sort (lengths.begin(), lengths.end());
        lengths.erase (std::unique (lengths.begin(), lengths.end()), lengths.end());

        const auto renderLength = [&] (int length) {
            return noteAt + std::max (length, gateSamples) + (int) (e.releaseMs * 0.001 * rate) + 4800;
        };
        std::vector<Rendered> notes;
        for (const int length : lengths)
        {
            rig.start (e);
            notes.push_back (rig.hostNote (length, renderLength (length)));
        }

        // Sample for sample the gate's note, however much shorter.
        const auto gate = (std::size_t) (std::find (lengths.begin(), lengths.end(), gateSamples) - lengths.begin());
        for (std::size_t i = 0; i < gate; ++i)
        {
            const auto& shorter = notes[i].samples;
            const auto& reference = notes[gate].samples;
            const auto n = std::min (shorter.size(), reference.size());
            EXPECT_TRUE (std::equal (shorter.begin(), shorter.begin() + (long) n, reference.begin()))
                << e.what << ": a note of " << lengths[i] << " samples, peak " << dB (notes[i].peak) << ", the gate's "
                << dB (notes[gate].peak);
        }

        // Loudness and length only grow (within a crest of the waveform and
        // 2 ms of the last audible sample).
        for (std::size_t i = 1; i < lengths.size(); ++i)
        {
            EXPECT_GE (notes[i].peak, notes[i - 1].peak * 0.94f)
                << e.what << ": " << lengths[i] << " samples " << dB (notes[i].peak) << " after " << lengths[i - 1]
                << " samples " << dB (notes[i - 1].peak);
            EXPECT_GE (notes[i].end, notes[i - 1].end - 96)
                << e.what << ": " << lengths[i] << " samples end at " << notes[i].end << ", " << lengths[i - 1]
                << " samples at " << notes[i - 1].end;
        }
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
} // namespace
