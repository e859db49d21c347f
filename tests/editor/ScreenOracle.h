#pragma once

// What the window shows, kept as a real peer keeps it: an editor in a window
// whose repaint requests are heard but never reach the display; after each
// turn of the message loop the test paints only the areas asked for into a
// picture kept from the start, as the peer would into its back buffer. That
// picture is then compared pixel by pixel with the same editor painted whole
// and with a freshly opened editor on the same state. A change that never
// asks for its area shows as a difference from the whole painting; a kept
// picture that is not made again shows as one from the fresh editor.

#include "RepaintSpy.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KorvaneAudioProcessor;
class KorvaneAudioProcessorEditor;

namespace kvane::test
{
// Where two pictures differ: how many pixels, and the box around them.
struct PictureDifference
{
    int pixels = 0;
    juce::Rectangle<int> box;
    bool operator== (int n) const { return pixels == n; }
};
PictureDifference comparePictures (const juce::Image& a, const juce::Image& b);

// One editor of the processor in a window of its own, at a host scale (the
// factor a host or a high-density display puts between the editor's units
// and the device's pixels).
class KeptScreen
{
public:
    KeptScreen (KorvaneAudioProcessor& processor, float hostScale);
    ~KeptScreen();

    bool isShowing() const;
    KorvaneAudioProcessorEditor& editor() { return *ed; }

    // The areas asked for since the last call, painted into the kept picture.
    // False when nothing was asked for.
    bool paintAskedAreas();
    // The editor painted whole, as on a window opened afresh.
    juce::Image paintWhole();
    const juce::Image& shown() const { return screen; }
    const juce::RectangleList<int>& lastAskedAreas() const { return lastAsked; }
    // Whether every area asked for last lies within the components with these IDs.
    bool lastAskedWithin (const juce::StringArray& componentIds);
    // The components under a device area, to name what differs.
    juce::String describe (juce::Rectangle<int> deviceArea);
    // Where the component with this ID shows, in device pixels (empty when none does).
    juce::Rectangle<int> areaOf (const juce::String& componentId);
    // The kept picture against a whole paint, the components named left out
    // of both (views that run on clocks of their own).
    PictureDifference differenceFromWholePaint (const juce::StringArray& leftOut);
    // No control keeps the keyboard focus: the display's focus is shared with
    // the tests beside this one, and a focused control draws its focus,
    // which is no state of the sound. Pages build controls as they are shown.
    void dropFocus();
    // The window's size in device pixels; its scale follows the editor's.
    void fitWindow();

private:
    struct Window;
    KorvaneAudioProcessor& processor;
    float hostScale;
    std::unique_ptr<KorvaneAudioProcessorEditor> ed;
    std::unique_ptr<Window> window;
    RepaintRecorder* recorder = nullptr; // owned by the window
    juce::Image screen;
    juce::RectangleList<int> lastAsked;
};

// A processor that plays block by block on the test's thread, with the
// editor's message loop turning between blocks, in real time for the editor's
// timers. Its load figure is held at 0 (a measurement of the machine, not of
// the state), so that two editors read the same status strip.
class PlayingProcessor
{
public:
    explicit PlayingProcessor (KorvaneAudioProcessor& processor);
    // Renders this much sound at once (no waiting).
    void render (double seconds);
    void noteOn (int note, float velocity = 0.9f);
    void noteOff (int note);
    juce::MidiBuffer& pendingMidi() { return midi; }
    // Off: the host no longer calls the processor (its transport or its audio
    // device stopped), and render plays nothing.
    void setRunning (bool shouldRun) { running = shouldRun; }
    // On: the host plays on, but every block it asks for is one sample long,
    // so the engine goes on publishing its live state while what moves by
    // itself (a free-running vector) keeps still: a sound that moves for ever
    // held where it stands, to be compared with a fresh editor there.
    void setHeld (bool shouldHold) { held = shouldHold; }

private:
    KorvaneAudioProcessor& processor;
    juce::AudioBuffer<float> block { 2, 256 }, oneSample { 2, 1 }, none { 2, 0 };
    juce::MidiBuffer midi;
    bool running = true, held = false;
};

// Runs the message loop (the editor's timers, asynchronous updates) with the
// sound rendered as it goes, painting what the screen asks for, until the
// editor has asked for nothing for a while (two of its slow refresh passes)
// or the time runs out. Areas that lie wholly within the components named in
// animations (views that run on clocks of their own) do not count as asked.
// Returns whether it came to rest.
bool settle (KeptScreen& screen, PlayingProcessor& sound, double maxSeconds = 1.0, const juce::StringArray& animations = {});
} // namespace kvane::test
