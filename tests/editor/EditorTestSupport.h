#pragma once

#include "ui/InterfaceLanguage.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::test
{
// Puts a component on the test display (xvfb), so that it is showing and its
// timers' refresh runs. Xvfb has no window manager, so some of the window
// properties JUCE asks for do not exist; such X errors are harmless here and
// must not end the process. False when there is no display.
bool showOnTestDisplay (juce::Component& component);

// Plays the processor block after block (the MIDI goes with the first block
// and is cleared) while the real message loop runs the timers, as in the
// program, for a while of real time.
void playInRealTime (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, juce::MidiBuffer& midi, double seconds);

// Runs every message already posted (async updates, posted callbacks), as
// the message loop would right after the call that posted them.
void dispatchPendingMessages();

// Only the error handling of showOnTestDisplay, for tests whose pop-ups and
// tooltips reach the display while the editor itself stays off it.
void ignoreTestDisplayErrors();

// The OPTIONS menu's item that chooses the locale with this code; -1 for none.
int languageMenuId (const juce::String& code);

// The interface in another language while it lives, English again after.
struct ScopedLanguage
{
    explicit ScopedLanguage (const char* code) { EXPECT_TRUE (kvane::ui::setInterfaceLanguage (code, false)); }
    ~ScopedLanguage() { kvane::ui::setInterfaceLanguage ("en", false); }
};
} // namespace kvane::test
