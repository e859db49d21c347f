#pragma once

#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class KorvanePresetLibrary;

namespace kvane::editor
{
// The seed a variation uses for the seed field's text: the leading digits of
// the trimmed text as a 64-bit number; 0 or less (or no digits) gives 1, and
// anything above the 32-bit range gives 4294967295.
unsigned int variationSeedFromText (const juce::String& text);

// NEW SEED's text: the next 32-bit value of the generator as an unsigned
// decimal, with 1 in place of 0 (seed 0 would read back as 1 anyway, so the
// field never shows a seed that is not the one used).
juce::String newSeedText (juce::Random& random);
} // namespace kvane::editor

// The creative drawer ("drawer.compare"): the two runtime compare snapshots
// A and B (capture, restore, swap) and the seeded Randomize / Mutate with an
// amount and six section locks. The snapshots and the variation are the
// preset library's; the drawer gathers the settings, calls it and captures
// the result into B so RESTORE A / RESTORE B compare before and after.
//
// The seed, amount and locks are not stored: each new editor starts at
// "1337", 25 % and everything unlocked. The snapshots live in the library
// and outlast the editor.
class KorvaneCreativePresetDrawer : public juce::Component
{
public:
    explicit KorvaneCreativePresetDrawer (KorvanePresetLibrary& library);
    ~KorvaneCreativePresetDrawer() override;

    // Opening gives focus to RESTORE A when A holds a snapshot, else to
    // CAPTURE A. Closing only hides; onClosed tells the chrome (A/B button).
    void open();
    void close();

    // Status label, RESTORE / SWAP enablement and the A/B button's tooltip.
    void updateCompareStatus();
    void runControlledVariation (bool randomize);
    unsigned int getVariationSeed() const;

    // What the editor connects.
    std::function<void()> onStatusChanged;   // rebuild the status line (no transient message)
    std::function<void()> onSoundChanged;    // the sound was replaced: repaint the editor
    std::function<void()> onClosed;          // CLOSE: the A/B button goes off
    std::function<void (const juce::String&)> onCompareTooltipChanged; // the A/B button's tooltip

    void resized() override;

    // Controls, for the editor's focus handling and for tests.
    enum Button : int { captureA, restoreA, captureB, restoreB, swap, newSeed, randomize, mutate, closeButton, numButtons };
    juce::TextButton& getButton (Button which) noexcept { return buttons[(size_t) which]; }
    juce::TextEditor& getSeedField() noexcept { return seedEditor; }
    juce::Slider& getAmountSlider() noexcept { return amountSlider; }
    juce::ToggleButton& getLockButton (int index) noexcept { return sectionLockButtons[(size_t) index]; }
    juce::Label& getStatusLabel() noexcept { return compareStatusLabel; }
    const juce::String& getCompareTooltip() const noexcept { return compareTooltip; }

private:
    void capture (bool slotB);
    void restore (bool slotB);
    void statusChanged();

    KorvanePresetLibrary& library;
    KorvaneDrawerBackground background;
    juce::Label title, compareStatusLabel, seedCaption, amountCaption, locksCaption;
    std::array<juce::TextButton, numButtons> buttons;
    juce::TextEditor seedEditor;
    juce::Slider amountSlider;
    std::array<juce::ToggleButton, 6> sectionLockButtons;
    juce::String compareTooltip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneCreativePresetDrawer)
};
