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
    travel *= scale;
    return travel > 1.0 ? 0.5 / travel : 0.0;
}
} // namespace kvane::ui
