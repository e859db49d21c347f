#pragma once

#include "ui/KorvaneDial.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The two panels that open over the ZUZAR IRU card, and the filter response
// area of a filter card. Each holds its controls and callbacks; how they are
// drawn in detail comes with the HOME drawing, until then they paint a card
// frame and caption.

// A panel with a caption, a CLOSE button and a row of dials.
class HomeOverlayPanel : public juce::Component
{
public:
    struct DialSpec
    {
        const char* parameterId;
        const char* caption; // marked translatable where the table is written
        const char* unit;
    };

    HomeOverlayPanel (juce::AudioProcessorValueTreeState& tree, const juce::String& componentId, const juce::String& title,
                      const std::vector<DialSpec>& dials, bool withSynthButton);

    std::function<void()> onClose;
    std::function<void()> onOpenSynthPage;

    KorvaneDial& getDial (int index) { return *dials[(size_t) juce::jlimit (0, (int) dials.size() - 1, index)]; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }
    juce::TextButton& getSynthButton() noexcept { return synthButton; }
    void setPalette (int themeIndex) { theme = themeIndex; repaint(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::String title;
    std::vector<std::unique_ptr<KorvaneDial>> dials;
    juce::TextButton closeButton, synthButton;
    bool hasSynthButton = false;
    int theme = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeOverlayPanel)
};

// The Sub / Noise panel: sub and noise levels, sub octave and wave.
std::unique_ptr<HomeOverlayPanel> createSubNoisePanel (juce::AudioProcessorValueTreeState& tree);
// The Nebula panel: the granular cloud's amount, size, spread and travel.
std::unique_ptr<HomeOverlayPanel> createNebulaPanel (juce::AudioProcessorValueTreeState& tree);

// The filter response area of a HOME filter card: it asks the card for what
// to show and reports a pause request (right-click, Space) and an exact
// cutoff request (Return, double-click).
class HomeFilterGraph : public juce::Component, public juce::SettableTooltipClient
{
public:
    HomeFilterGraph();

    std::function<void()> onClick;            // pause / resume the display
    std::function<void()> onResumeDisplay;    // an edit starts
    std::function<void()> onEditExactCutoff;
    std::function<bool()> canEdit;
    std::function<float()> getCutoffHz;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HomeFilterGraph)
};

// The animated waveform of an oscillator card; a click pauses it.
class HomePreviewButton : public juce::Button
{
public:
    HomePreviewButton() : juce::Button ({}) {}
    void paintButton (juce::Graphics&, bool, bool) override {}
};
