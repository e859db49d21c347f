#include "processor/KorvaneKeyboardLatch.h"

namespace kvane
{
KorvaneKeyboardLatch::KorvaneKeyboardLatch (juce::MidiKeyboardState& state) : keyboardState (state)
{
    for (auto& c : latchedChannel)
        c.store (0);
    for (auto& v : latchedVelocity)
        v.store (0.0f);
}

KorvaneKeyboardLatch::~KorvaneKeyboardLatch()
{
    releaseAll();
    keyboardState.removeListener (this);
}

void KorvaneKeyboardLatch::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float)
{
    if (midiNoteNumber < 0 || midiNoteNumber > 127)
        return;
    int expected = midiChannel;
    latchedChannel[(size_t) midiNoteNumber].compare_exchange_strong (expected, 0);
}

void KorvaneKeyboardLatch::releaseAll()
{
    const juce::ScopedLock guard (lock);
    for (int note = 0; note < 128; ++note)
    {
        const int channel = latchedChannel[(size_t) note].exchange (0);
        if (channel != 0)
            keyboardState.noteOff (channel, note, 0.0f);
    }
}

void KorvaneKeyboardLatch::setLatchMode (bool shouldLatch)
{
    const juce::ScopedLock guard (lock);
    latchMode.store (shouldLatch);
    if (! shouldLatch)
        releaseAll();
}

bool KorvaneKeyboardLatch::handleLatchingClick (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock guard (lock);
    if (! latchMode.load() || midiNoteNumber < 0 || midiNoteNumber > 127)
        return false;

    auto& entry = latchedChannel[(size_t) midiNoteNumber];
    const int previous = entry.exchange (0);
    if (previous != 0)
    {
        keyboardState.noteOff (previous, midiNoteNumber, 0.0f);
        return true;
    }

    if (! keyboardState.isNoteOn (midiChannel, midiNoteNumber))
    {
        const float v = juce::jlimit (0.01f, 1.0f, velocity);
        latchedVelocity[(size_t) midiNoteNumber].store (v);
        entry.store (midiChannel);
        keyboardState.noteOn (midiChannel, midiNoteNumber, v);
    }
    return true;
}

int KorvaneKeyboardLatch::getNumHeldNotes() const noexcept
{
    int count = 0;
    for (const auto& c : latchedChannel)
        count += c.load() != 0 ? 1 : 0;
    return count;
}
} // namespace kvane
