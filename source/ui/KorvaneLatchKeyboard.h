#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace kvane
{
class KorvaneKeyboardLatch;
}

// The on-screen keyboard. While the processor's latch is on, a left click
// starts a note that keeps sounding after the mouse is released and a second
// click on the same key stops it; dragging across keys plays nothing then.
// With the latch off it is the library's keyboard.
class KorvaneLatchKeyboard : public juce::MidiKeyboardComponent
{
public:
    KorvaneLatchKeyboard (juce::MidiKeyboardState& state, kvane::KorvaneKeyboardLatch& latch);

    // The keys fill the width they are given (no scroll buttons): the key
    // width follows the width, over the range the width can show legibly.
    void resized() override;
    // The keys take the theme's colours: light keys in every theme, dark keys
    // and labels that read on them, the theme's accent for held keys.
    void lookAndFeelChanged() override;

protected:
    bool mouseDownOnKey (int midiNoteNumber, const juce::MouseEvent& e) override;
    bool mouseDraggedToKey (int midiNoteNumber, const juce::MouseEvent& e) override;

private:
    kvane::KorvaneKeyboardLatch& keyboardLatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneLatchKeyboard)
};
