#pragma once

#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"
#include "ui/ThemePalette.h"

// A knob with its caption, a read-out that opens for typed entry, and a
// tooltip with the base and the effective value. Pages bind it by parameter ID.
class KorvaneDial : public juce::Component
{
public:
    // The read-out under the knob: invisible until its inline editor opens;
    // the dial paints the caption or value in its place.
    class ValueEditor : public juce::Label
    {
    public:
        void paint (juce::Graphics&) override {}
        // The dial's own tooltip.
        juce::String getTooltip() override;
    };

    KorvaneDial();
    ~KorvaneDial() override;

    // Binds or re-binds the dial. An ID the tree does not have leaves the dial
    // visible but disabled.
    void bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
               const juce::String& caption, const juce::String& unit, int accent);
    void updateTooltip();
    juce::String readoutText() const;
    // The caption as the dial shows it, in the interface language.
    juce::String shownCaption() const;
    // The knob's tooltip: the caption and the value, the base value while
    // modulated, and the hints, in the language of the moment.
    juce::String tooltipText() const;
    // Replace the caption (and the readout's title) or the help line of the
    // tooltip; nothing happens, and no tooltip is rebuilt, when unchanged.
    // A caption is English of ours, translated where it is drawn, unless the
    // dial is marked to show its text as typed (kvane::ui::showTextAsTyped):
    // then it is drawn as it stands, as a macro's name is.
    void setCaption (const juce::String& newCaption);
    void setHelpText (const juce::String& newHelpText);
    const juce::String& getCaption() const noexcept { return caption; }
    // The caption row of the boxed style, in the dial's coordinates (empty
    // in the plain style, where the caption shares the read-out's row).
    juce::Rectangle<int> getCaptionArea() const noexcept;
    const juce::String& getHelpText() const noexcept { return helpText; }

    kvane::ui::ParameterSlider& getSlider() noexcept { return slider; }
    ValueEditor& getValueEditor() noexcept { return valueEditor; }
    bool isBound() const noexcept { return parameter != nullptr; }

    int ordinal = 0;
    int maxKnobDiameter = 74;
    // The boxed read-out style: the caption above the knob, which sits 16 px
    // lower, and the value always shown in a framed box (at most 82 x 20 px)
    // under it. Lay the dial out again after changing it.
    bool largeReadout = false;
    // The read-out while the value is exactly 0 ("Off"), when not empty.
    juce::String zeroText;

    void mouseDown (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void focusOfChildComponentChanged (juce::Component::FocusChangeType cause) override;
    void resized() override;

private:
    void prepareEditor();
    void commitTypedValue();
    void paintBoxedReadout (juce::Graphics& g, const kvane::ui::ThemePalette& palette, bool live);

    kvane::ui::ParameterSlider slider;
    ValueEditor valueEditor;
    juce::String caption, unit, helpText;
    juce::RangedAudioParameter* parameter = nullptr;
    std::unique_ptr<kvane::ui::ParameterBinding> binding;
    bool keyboardFocusHighlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneDial)
};
