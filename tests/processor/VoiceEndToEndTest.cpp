// A MIDI note through the whole processor: the default patch sounds at the
// note's pitch, stays finite and below full scale, and falls silent after the
// release; a large unison chord stays finite.

#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"
#include "engine/SpectrumTestUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// What one run produced, gathered over all its blocks; the peak covers both channels.
struct Rendered
{
    std::vector<float> left, right;
    bool finite = true;
    float peak = 0.0f;
};

// Renders blocks x 512 samples with the given MIDI in the first block only. The processor keeps
// its state between calls, so a later run without MIDI carries on with the notes still held.
Rendered run (KorvaneAudioProcessor& p, int blocks, juce::MidiBuffer first = {})
{
    Rendered out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        juce::MidiBuffer midi;
        if (b == 0)
            midi = first;
        // The buffer is reused, so without this the previous block's output would go in as input.
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
        {
            const float l = buffer.getSample (0, i), r = buffer.getSample (1, i);
            // NaN compares false, so std::max would keep the old peak and hide it. This flag
            // catches it, and stays false once a bad sample has been seen.
            out.finite = out.finite && std::isfinite (l) && std::isfinite (r);
            out.peak = std::max ({ out.peak, std::abs (l), std::abs (r) });
            out.left.push_back (l);
            out.right.push_back (r);
        }
    }
    return out;
}

TEST (VoiceEndToEnd, DefaultPatchPlaysTheNoteAndFallsSilent)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (rate, block);

    // Equal temperament from A4 = 69: 57 is an octave down, 76 is seven semitones up, 440 x
    // 2^(7/12) = 659.2551. One processor plays all three, so each note must be gone before the
    // next starts.
    for (const auto& [note, hz] : { std::pair { 69, 440.0 }, { 57, 220.0 }, { 76, 659.2551 } })
    {
        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        // 24 blocks are 12,288 samples, so the last 8192 analysed below begin about 85 ms after
        // the note-on.
        const auto sounding = run (p, 24, on);
        EXPECT_TRUE (sounding.finite) << note;
        EXPECT_GT (sounding.peak, 0.01f) << note;
        EXPECT_LT (sounding.peak, 1.0f) << note;

        // The loudest bin of the held note is its fundamental.
        std::vector<float> tail (sounding.left.end() - 8192, sounding.left.end());
        const auto power = kvane::test::powerSpectrum (tail);
        // Bin 0 (DC) is skipped, yet the index still counts from begin(). A bin is 48000 / 8192 =
        // 5.86 Hz wide, so 440 Hz peaks at bin 75 (439.5 Hz), within the one-bin tolerance.
        const auto loudest = std::max_element (power.begin() + 1, power.end()) - power.begin();
        EXPECT_NEAR (loudest * rate / 8192.0, hz, rate / 8192.0) << note;

        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        // 48 blocks last 0.512 s, about twice the release; only the final block has to be silent.
        const auto released = run (p, 48, off); // the default release is 0.25 s
        EXPECT_TRUE (released.finite) << note;
        float last = 0.0f;
        for (size_t i = released.left.size() - block; i < released.left.size(); ++i)
            last = std::max ({ last, std::abs (released.left[i]), std::abs (released.right[i]) });
        EXPECT_LT (last, 1.0e-6f) << note;
        EXPECT_EQ (p.getEngine().getActiveVoiceCount(), 0) << note;
    }
    p.releaseResources();
}

TEST (VoiceEndToEnd, AmpEnvelopeRetriggerChoice)
{
    // "From Zero" (choice 0) restarts the amplitude envelope at level 0 when a
    // sounding voice is retriggered, "From Current" carries on from its level.
    for (const auto& [choice, fromZero] : { std::pair { 0.0f, true }, { 1.0f, false } })
    {
        KorvaneAudioProcessor p;
        auto& tree = p.getParameterTree();
        kvane::test::setPlainValue (tree, "ampEnvRetrigger", choice);
        // In Mono the second note takes over voice 0 instead of starting another voice, so the
        // reference taken below follows both notes.
        kvane::test::setPlainValue (tree, "voiceMode", 1.0f); // Mono, retrigger Full
        p.prepareToPlay (rate, block);

        juce::MidiBuffer first;
        first.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        run (p, 20, first); // into the sustain
        const auto& voice = p.getEngine().getVoice (0);
        // The sustain level must be reached first, as both limits at the end are judged against
        // it.
        ASSERT_NEAR (voice.getLevel(), 0.75f, 1.0e-3f);

        juce::MidiBuffer second;
        // So late in the block, hardly any of the retriggered envelope has run when the level is
        // read: a restart is still near 0, while a carried-on envelope is already climbing from
        // 0.75.
        second.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), block - 1); // the block's last sample
        run (p, 1, second);
        EXPECT_EQ (voice.getNote(), 64);
        if (fromZero)
            EXPECT_LT (voice.getLevel(), 0.05f) << choice;
        else
            EXPECT_GT (voice.getLevel(), 0.75f) << choice;
        p.releaseResources();
    }
}

TEST (VoiceEndToEnd, SixtyFourNoteChordWithUnisonEightStaysFinite)
{
    KorvaneAudioProcessor p;
    auto& tree = p.getParameterTree();
    kvane::test::setPlainValue (tree, "voiceLimit", 4.0f); // 64 voices
    kvane::test::setPlainValue (tree, "unisonVoices", 8.0f);
    for (const auto* id : { "osc2Gain", "osc3Gain", "osc4Gain" })
        kvane::test::setPlainValue (tree, id, -6.0f);
    kvane::test::setPlainValue (tree, "filterResonance", 100.0f);
    p.prepareToPlay (rate, block);

    juce::MidiBuffer chord;
    // Notes 30 to 93, all at sample 0 and full velocity, fill the voice limit exactly.
    for (int n = 0; n < 64; ++n)
        chord.addEvent (juce::MidiMessage::noteOn (1, 30 + n, 1.0f), 0);
    const auto out = run (p, 40, chord);
    EXPECT_TRUE (out.finite);
    EXPECT_GT (out.peak, 0.01f);
    // No note-off was sent, so all 64 must still sound; unison copies do not count as voices of
    // their own.
    EXPECT_EQ (p.getEngine().getActiveVoiceCount(), 64);
    p.releaseResources();
}
} // namespace
