#pragma once

#include "engine/snapshot/EngineParametersScene.h"
#include "ui/KorvanePageBackground.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class KorvaneAudioProcessor;

// The HOME page: the dashboard a musician meets first. It asks the editor for
// the other pages through the callbacks below, which stay empty until the
// editor sets them. Its 20 Hz timer runs only while it shows.
class KorvaneDashboard : public juce::Component, private juce::Timer
{
public:
    KorvaneDashboard (KorvaneAudioProcessor& processor, int themeIndex);
    ~KorvaneDashboard() override;

    // 1 synth voice, 2 modulation matrix, 3 routing, 5 FX, 10-13 wavetable of oscillator A-D.
    std::function<void (int code)> onOpenPage;
    std::function<void (int slot)> onOpenFxSlot;
    std::function<void (int filter)> onOpenFilterModel;
    std::function<void()> onOpenVectorMotion;
    std::function<void()> onToggleMidiXy;

    // Theme 0-12 (clamped); recolours the page and its children.
    void setTheme (int index);
    int getThemeIndex() const noexcept { return themeIndex; }
    // Brings the vector view forward with its break panel; the view itself
    // is not built yet.
    void openVectorBreak();

    // The scene reads the dashboard shows.
    int getActiveSceneBank() const;
    std::array<kvane::ScenePoint, 4> getScenePoints() const;
    float getSceneTargetCurrentValue (int row) const;
    juce::String formatSceneTargetValue (int row, float value) const;
    juce::String formatSceneTargetPosition (int row, float position) const;
    std::array<float, 4> getBlendedSceneValues (int bank) const;

    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override {}

    KorvaneAudioProcessor& processor;
    int themeIndex = 0;
    KorvanePageBackground background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneDashboard)
};
