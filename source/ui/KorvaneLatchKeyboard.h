#pragma once

#include "platform/JuceCompat.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>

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
    ~KorvaneLatchKeyboard() override;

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
    // The library's keyboard repaints a key when the state differs from what
    // its own timer saw last, while a paint draws the state of that moment: a
    // note that started and ended between two of its ticks, with something
    // else painting the keyboard in between (a page shown, the look changed),
    // left the key drawn down. Every key whose note changed is repainted at
    // the next tick instead, whatever the timer saw.
    struct ChangedKeys : kvane::compat::MidiKeyboardListener, juce::Timer
    {
        explicit ChangedKeys (KorvaneLatchKeyboard& k) : keyboard (k) {}
        // Any thread: the state calls its listeners where a note is played.
        void handleNoteOn (juce::MidiKeyboardState*, int, int note, float) override { mark (note); }
        void handleNoteOff (juce::MidiKeyboardState*, int, int note, float) override { mark (note); }
        void mark (int note) noexcept { words[(std::size_t) (note & 127) >> 6].fetch_or (std::uint64_t { 1 } << (note & 63)); }
        void timerCallback() override;

        KorvaneLatchKeyboard& keyboard;
        std::array<std::atomic<std::uint64_t>, 2> words {};
    };

    juce::MidiKeyboardState& keyboardState;
    kvane::KorvaneKeyboardLatch& keyboardLatch;
    ChangedKeys changedKeys { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneLatchKeyboard)
};
