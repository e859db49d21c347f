#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The wavetable browser's two small icon buttons: the auto-audition toggle (a
// speaker with the word AUTO, crossed out while off) and the replay button (a
// play triangle). The icon is lit in accent 0 and unlit in the muted text
// colour; with a look-and-feel of another kind only the background shows.
class KorvaneAuditionButton : public juce::TextButton
{
public:
    explicit KorvaneAuditionButton (bool replay) : isReplay (replay) {}

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // Whether the icon shows lit: replay while enabled, the toggle while on.
    bool isLit() const noexcept { return isReplay ? isEnabled() : getToggleState(); }

    const bool isReplay;
};
