// The FX rack through the whole processor: a Delay in slot 1 echoes a note at
// its set time, and random settings of every FX parameter stay finite and
// bounded.

#include "processor/KorvaneAudioProcessor.h"

#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

// Converts from the parameter's own units to the normalised value that the host call takes. On an
// unknown ID the assertion fails the test but leaves only this helper; the caller goes on.
void setPlain (KorvaneAudioProcessor& p, const juce::String& id, float plain)
{
    auto* parameter = p.getParameterTree().getParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

// Renders the left channel, with the given events in block 0. The note-off opens block 4, so the
// key is held for 1024 samples, about 21 ms.
std::vector<float> renderLeft (KorvaneAudioProcessor& p, int blocks, const juce::MidiBuffer& first)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, block);
    for (int b = 0; b < blocks; ++b)
    {
        // The buffer is reused; without clearing, the output of one block would be handed in as
        // the input of the next.
        buffer.clear();
        juce::MidiBuffer midi;
        if (b == 0)
            midi = first;
        if (b == 4)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        p.processBlock (buffer, midi);
        for (int i = 0; i < block; ++i)
            out.push_back (buffer.getSample (0, i));
    }
    return out;
}

std::vector<float> renderDelayedNote (float feedbackPercent)
{
    KorvaneAudioProcessor p;
    setPlain (p, "fxRackMode", 1.0f);
    setPlain (p, "fxSlot1TypeCode", 5.0f); // Delay
    setPlain (p, "fxSlot1Mix", 100.0f);    // wet only: nothing before the echo
    setPlain (p, "fxSlot1DelayTimeLeftMs", 200.0f);
    setPlain (p, "fxSlot1DelayTimeRightMs", 200.0f);
    setPlain (p, "fxSlot1DelayFeedback", feedbackPercent);
    p.prepareToPlay (rate, block);

    juce::MidiBuffer on;
    on.addEvent (juce::MidiMessage::noteOn (1, 60, 0.9f), 0);
    // 120 blocks are 30720 samples or 640 ms, enough for the echo at 200 ms and its repeat at 400
    // ms.
    return renderLeft (p, 120, on);
}

// Index of the first sample where the two differ by more than the threshold, or -1 if none does,
// which then fails the caller's lower bounds. b must be at least as long as a.
int firstDifference (const std::vector<float>& a, const std::vector<float>& b, float threshold)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs (a[i] - b[i]) > threshold)
            return (int) i;
    return -1;
}

TEST (FxRackProcessor, DelayInSlotOneEchoesTheNoteAtTheSetTime)
{
    // The two renders differ only in feedback, so they should agree until the first repeat.
    // Comparing them finds that repeat even while the first echo is still sounding.
    const auto once = renderDelayedNote (0.0f);
    const auto repeated = renderDelayedNote (50.0f);
    const std::vector<float> silence (once.size(), 0.0f);

    // The first echo starts 200 ms after the note; the repeats of the
    // feedback 200 ms after that.
    const int echo = (int) (0.2 * rate);
    // The echo is due at sample 9600 and must start before 9800; the repeat is due at 19200 and
    // must start before 19600.
    const int onset = firstDifference (once, silence, 1.0e-4f);
    EXPECT_GE (onset, echo);
    EXPECT_LT (onset, echo + 200); // within the note's attack
    const int repeat = firstDifference (repeated, once, 1.0e-4f);
    EXPECT_GE (repeat, 2 * echo);
    EXPECT_LT (repeat, 2 * echo + 400);
}

TEST (FxRackProcessor, RandomFxSettingsStayFiniteAndBounded)
{
    KorvaneAudioProcessor p;
    p.prepareToPlay (rate, block);
    auto& tree = p.getParameterTree();

    std::vector<juce::RangedAudioParameter*> fxParameters;
    std::vector<std::atomic<float>*> values;
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged != nullptr && ranged->paramID.startsWith ("fx"))
        {
            fxParameters.push_back (ranged);
            values.push_back (tree.getRawParameterValue (ranged->paramID));
        }
    }
    // Keeps the test from passing on a nearly empty list: more than 200 parameters for each of the
    // 16 slots are expected.
    ASSERT_GT (fxParameters.size(), 16u * 200u);

    // The fixed seed gives the same settings on each run, so a failure can be reproduced.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    juce::AudioBuffer<float> buffer (2, block);
    float peak = 0.0f;
    bool finite = true;
    for (int b = 0; b < 200; ++b)
    {
        for (std::size_t i = 0; i < fxParameters.size(); ++i)
        {
            const auto& id = fxParameters[i]->paramID;
            // The random value is drawn even where it is replaced below. Type codes follow 1 + (b
            // + i) % 14 instead, moving one kind on with each block, and the rack mode is 1 for 15
            // blocks out of 20.
            float plain = fxParameters[i]->convertFrom0to1 (unit (random));
            if (id.endsWith ("TypeCode"))
                plain = (float) (1 + (b + (int) i) % 14); // every classic kind in turn, Empty included
            else if (id.endsWith ("TypeV2") || id.endsWith ("Type"))
                plain = 0.0f;
            else if (id == "fxRackMode")
                plain = b % 20 < 15 ? 1.0f : 0.0f;
            values[i]->store (plain);
        }
        p.markParametersChanged(); // no listener hears a store into the plain value

        juce::MidiBuffer midi;
        // A note starts every eighth block and is released six blocks later, so both held and
        // released notes meet the changing settings. Pitches stay within 36 to 83.
        if (b % 8 == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (b * 7) % 48, 1.0f), 0);
        if (b % 8 == 6)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < block; ++i)
            {
                const float v = buffer.getSample (c, i);
                // Tracked apart from the peak because std::max (peak, NaN) returns the peak, so a
                // NaN would not show there.
                finite = finite && std::isfinite (v);
                peak = std::max (peak, std::abs (v));
            }
    }
    EXPECT_TRUE (finite);
    // The bound is 24 dB above full scale, a sample value of about 15.85.
    EXPECT_LT (peak, std::pow (10.0f, 24.0f / 20.0f));
}
} // namespace
