#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class KorvaneAudioProcessor;

// SCENE / MANUAL: whether a filter's cutoff follows the scenes, and the switch
// between the two. It shows only while a scene can move that cutoff. Switching
// to manual first writes the cutoff the listener hears into the cutoff
// parameter, so taking control never jumps; both changes are one undo step.
class KorvaneSceneCutoffButton : public juce::TextButton
{
public:
    KorvaneSceneCutoffButton();
    ~KorvaneSceneCutoffButton() override;

    // Filter 0 or 1 (clamped); installs the click handler and refreshes.
    void bind (KorvaneAudioProcessor& processorToUse, int filter);
    // The owner calls this on every refresh pass; nothing while unbound.
    void refresh();
    void toggleSceneCutoff();

    int getFilterIndex() const noexcept { return filterIndex; }

    // Run after every click, once the switch has been written.
    std::function<void()> onSceneModeChanged;

private:
    KorvaneAudioProcessor* processor = nullptr;
    int filterIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneSceneCutoffButton)
};
