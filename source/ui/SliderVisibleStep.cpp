/*
 * Turns a slider's on-screen size into a threshold for redrawing: one function measures the
 * smallest visible move, one captures what a value would draw, and the last compares two captures
 * against that threshold.
 */
#include "ui/SliderVisibleStep.h"

#include <cmath>

namespace kvane::ui
{
double visiblePositionStep (const juce::Slider& slider)
{
    double scale = juce::Component::getApproximateScaleFactorForComponent (&slider);
    if (auto* peer = slider.getPeer())
        scale *= peer->getPlatformScaleFactor();
    double travel = 0.0;
    if (slider.isRotary())
    {
        const auto rotary = slider.getRotaryParameters();
        travel = 0.5 * std::min (slider.getWidth(), slider.getHeight()) * std::abs ((double) rotary.endAngleRadians - rotary.startAngleRadians);
    }
    else
        travel = std::max (slider.getWidth(), slider.getHeight());
    // A 200-pixel track at scale 1.5 spans 300 device pixels, so the step is 0.5 / 300, about
    // 0.0017.
    travel *= scale;
    // A step of 0 makes the comparison in looksVisiblyDifferent true even for an unmoved pointer.
    return travel > 1.0 ? 0.5 / travel : 0.0;
}

SliderLook sliderLookFor (juce::Slider& slider, double shownValue)
{
    SliderLook look;
    look.position = slider.valueToProportionOfLength (shownValue);
    look.apart = positionsApart ((float) look.position, (float) slider.valueToProportionOfLength (slider.getValue()));
    if (slider.getTextBoxPosition() != juce::Slider::NoTextBox)
        look.text = slider.getTextFromValue (shownValue);
    return look;
}

bool looksVisiblyDifferent (const juce::Slider& slider, const SliderLook& drawn, const SliderLook& now)
{
    return drawn.apart != now.apart || drawn.text != now.text
           || std::abs (now.position - drawn.position) >= visiblePositionStep (slider);
}
} // namespace kvane::ui
