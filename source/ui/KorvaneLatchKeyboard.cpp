/*
 * Shows a piano keyboard that fits whole octaves to its width and, while the latch is on, passes
 * left clicks to the latch instead of pressing keys itself. Note changes may arrive on any thread
 * and only set bits in atomic words; a 20 Hz timer takes those bits and repaints the keys they
 * stand for, so painting stays on the message thread. On a resize the range is chosen first,
 * because the key width is the width divided by that range's white keys.
 */
#include "ui/KorvaneLatchKeyboard.h"

#include "processor/KorvaneKeyboardLatch.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/ThemePalette.h"

#include <algorithm>
#include <bit>

namespace
{
// White keys narrower than this make the octave labels unreadable; the
// keyboard then shows fewer octaves around the middle rather than clip them.
constexpr float minimumWhiteKeyWidth = 22.0f;
constexpr int lowestNote = 24, highestNote = 108; // C0 to C8

int whiteKeysBetween (int low, int high)
{
    // Both ends count: 24 to 108 is seven octaves of 7 white keys plus the top C, so 50.
    int count = 0;
    for (int note = low; note <= high; ++note)
        count += juce::MidiMessage::isMidiNoteBlack (note) ? 0 : 1;
    return count;
}
} // namespace

KorvaneLatchKeyboard::KorvaneLatchKeyboard (juce::MidiKeyboardState& state, kvane::KorvaneKeyboardLatch& latch)
    : juce::MidiKeyboardComponent (state, juce::MidiKeyboardComponent::horizontalKeyboard), keyboardState (state), keyboardLatch (latch)
{
    setComponentID ("synth.keyboard");
    setScrollButtonsVisible (false);
    setOctaveForMiddleC (4);
    setAvailableRange (lowestNote, highestNote);
    keyboardState.addListener (&changedKeys);
    changedKeys.startTimerHz (20);
}

KorvaneLatchKeyboard::~KorvaneLatchKeyboard()
{
    // The state holds a plain pointer to the listener, a member of this object, so it must be
    // removed before that member dies.
    keyboardState.removeListener (&changedKeys);
}

void KorvaneLatchKeyboard::ChangedKeys::timerCallback()
{
    // Taking and clearing a word in one exchange keeps a note marked meanwhile for the next tick.
    // The inner loop drops the lowest set bit each round; bit 5 of word 1 is note 69.
    for (std::size_t w = 0; w < words.size(); ++w)
        for (auto bits = words[w].exchange (0); bits != 0; bits &= bits - 1)
        {
            const int note = (int) (w * 64) + std::countr_zero (bits);
            if (keyboard.getRangeStart() <= note && note <= keyboard.getRangeEnd())
                keyboard.repaint (keyboard.getRectangleForKey (note).getSmallestIntegerContainer());
        }
}

void KorvaneLatchKeyboard::resized()
{
    // Drop whole octaves at the ends until the keys are wide enough, then
    // stretch them over the whole width.
    int low = lowestNote, high = highestNote;
    const auto width = (float) getWidth();
    // At 800 px, 50 keys would be 16 px wide; low moves to 36 (43 keys, 18.6 px), then high to 96
    // (36 keys, 22.2 px), which is enough. Two octaves always remain, however narrow the keys get.
    while (high - low > 24 && width / (float) whiteKeysBetween (low, high) < minimumWhiteKeyWidth)
    {
        low += 12;
        if (high - low > 24 && width / (float) whiteKeysBetween (low, high) < minimumWhiteKeyWidth)
            high -= 12;
    }
    if (low != getRangeStart() || high != getRangeEnd())
        setAvailableRange (low, high);
    setLowestVisibleKey (low);
    setKeyWidth (std::max (1.0f, width / (float) whiteKeysBetween (low, high)));
    juce::MidiKeyboardComponent::resized();
}

void KorvaneLatchKeyboard::lookAndFeelChanged()
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    if (lf == nullptr)
        return;
    const auto& p = lf->getPalette();
    const bool light = kvane::ui::isLightTheme (lf->getThemeIndex());
    const auto white = light ? p.surface.brighter (0.35f) : p.textPrimary.interpolatedWith (p.surface, 0.12f);
    const auto black = light ? p.textPrimary.interpolatedWith (p.surface, 0.15f) : p.windowBackground;
    setColour (whiteNoteColourId, white);
    setColour (blackNoteColourId, black);
    setColour (keySeparatorLineColourId, p.outlineStrong.withAlpha (0.6f));
    setColour (mouseOverKeyOverlayColourId, p.accent (0).withAlpha (0.22f));
    setColour (keyDownOverlayColourId, p.accent (0).withAlpha (0.72f));
    setColour (textLabelColourId, black.withAlpha (0.75f));
    setColour (shadowColourId, p.shadow.withAlpha (0.35f));
    repaint();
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
