#include "ui/ParameterSlider.h"

namespace kvane::ui
{
namespace
{
bool isRotaryStyle (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
           || style == juce::Slider::RotaryVerticalDrag || style == juce::Slider::RotaryHorizontalVerticalDrag;
}
} // namespace

juce::Component* valuePopupParent (juce::Component& component)
{
    auto* parent = component.getParentComponent();
    if (parent == nullptr)
        return nullptr;
    for (;; parent = parent->getParentComponent())
        if (parent->isTransformed() || parent->getParentComponent() == nullptr)
            return parent;
}

void ParameterSlider::enableValuePopup (bool onDrag, bool onHover, int hoverTimeoutMs)
{
    popupOnDrag = onDrag;
    popupOnHover = onHover;
    popupHoverTimeoutMs = hoverTimeoutMs;
    placeValuePopup();
}

void ParameterSlider::placeValuePopup()
{
    setPopupDisplayEnabled (popupOnDrag, popupOnHover, valuePopupParent (*this), popupHoverTimeoutMs);
}

void ParameterSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    placeValuePopup();
}

void ParameterSlider::mouseEnter (const juce::MouseEvent& e)
{
    // A scale set since the slider joined its window changes which ancestor
    // holds the bubble; entering comes before any hover or drag shows it.
    placeValuePopup();
    juce::Slider::mouseEnter (e);
}

void ParameterSlider::mouseDown (const juce::MouseEvent& e)
{
    placeValuePopup();
    fineDragActive = isRotaryStyle (getSliderStyle());
    lastMouse = virtualMouse = e.position;
    juce::Slider::mouseDown (e);
}

void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
{
    if (! fineDragActive)
    {
        juce::Slider::mouseDrag (e);
        return;
    }
    // Only the increments are scaled, so pressing or releasing Shift in
    // mid-drag never makes the knob jump.
    const float factor = e.mods.isShiftDown() ? 0.1f : 1.0f;
    virtualMouse += (e.position - lastMouse) * factor;
    lastMouse = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (virtualMouse));
}

void ParameterSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    fineDragActive = false;
}

bool ParameterSlider::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool arrow = code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey
                       || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey;
    const auto mods = key.getModifiers();
    if (! arrow || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return juce::Slider::keyPressed (key);
    if (! isEnabled())
        return false;
    const juce::Slider::ScopedDragNotification gesture (*this);
    return juce::Slider::keyPressed (key);
}

void ParameterSlider::startedDragging()
{
    flushParameterTree();
}

void ParameterSlider::stoppedDragging()
{
    flushParameterTree();
}

void ParameterSlider::flushParameterTree()
{
    // Copying the state makes the tree write every pending parameter value
    // into its ValueTree; the copy itself is not needed.
    if (state != nullptr)
        (void) state->copyState();
}
} // namespace kvane::ui
