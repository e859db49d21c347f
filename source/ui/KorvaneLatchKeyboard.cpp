#include "ui/KorvaneLatchKeyboard.h"

#include "processor/KorvaneKeyboardLatch.h"

KorvaneLatchKeyboard::KorvaneLatchKeyboard (juce::MidiKeyboardState& state, kvane::KorvaneKeyboardLatch& latch)
    : juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard), keyboardLatch (latch)
{
    setComponentID ("synth.keyboard");
}

bool KorvaneLatchKeyboard::mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e)
{
    if (! keyboardLatch.isLatchMode())
        return true;
    if (! e.mods.isLeftButtonDown())
        return false;

    const int channel = getMidiChannel();
    if (channel >= 1 && channel <= 16)
    {
        const float velocity = getNoteAndVelocityAtPosition (e.position).velocity;
        keyboardLatch.handleLatchingClick (channel, midiNoteNumber, velocity);
    }
    // The base never presses the key itself, so the note outlives the click
    // and a second click can release it.
    return false;
}

bool KorvaneLatchKeyboard::mouseDraggedToKey (int, const juce::MouseEvent&)
{
    return ! keyboardLatch.isLatchMode();
}
