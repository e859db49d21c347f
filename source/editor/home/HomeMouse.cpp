// Pointer gestures on HOME's two XY fields: a press on a point drags it, a
// press elsewhere moves the base position there and drags it; each drag is
// one undo step, and a double-click on the Vector field resets the base.
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/KorvaneDashboard.h"

void KorvaneDashboard::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.position;
    kvane::ui::HomeField field;
    if (scenesOpen && kvane::ui::inScenePressArea (layout.modulationCard(), position))
    {
        dragOnSceneField = true;
        field = kvane::ui::sceneField (layout.modulationCard());
    }
    else if ((viewMode == VectorView::surface || viewMode == VectorView::orbit)
             && kvane::ui::inVectorPressArea (layout.vectorCoreCard(), position.toInt()))
    {
        dragOnSceneField = false;
        field = kvane::ui::vectorField (layout.vectorCoreCard());
    }
    else
        return;
    model.endXyGesture();
    const int hit = kvane::ui::hitScenePoint (field, getScenePoints(), position);
    if (hit >= 0)
        model.selectedCorner = hit;
    const auto target = kvane::home::xyTargetOfPoint (hit);
    model.beginXyGesture (target, target != XyTarget::base ? "Move scene point" : "Move Vector base");
    refreshSceneControls();
    mouseDrag (e);
}

void KorvaneDashboard::mouseDrag (const juce::MouseEvent& e)
{
    if (! model.getXyEdit().fieldDragActive)
        return;
    const auto field = dragOnSceneField ? kvane::ui::sceneField (layout.modulationCard()) : kvane::ui::vectorField (layout.vectorCoreCard());
    if (field.bounds.isEmpty())
        return; // a card too small for its field ignores drags
    const auto p = kvane::ui::screenToField (field, e.position);
    model.dragXyTo (p.x, p.y);
    repaint (layout.vectorCoreCard());
    if (dragOnSceneField)
        repaint (layout.modulationCard());
}

void KorvaneDashboard::mouseUp (const juce::MouseEvent&)
{
    model.endXyGesture();
    refreshSceneControls();
}

void KorvaneDashboard::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto position = e.position.toInt();
    if (e.mods.isShiftDown() && kvane::ui::inVectorTitleStrip (layout.vectorCoreCard(), position))
    {
        model.endXyGesture();
        openVectorBreak();
        return;
    }
    if ((viewMode == VectorView::surface || viewMode == VectorView::orbit) && kvane::ui::inVectorPressArea (layout.vectorCoreCard(), position))
    {
        model.resetXyBase(); // joins the drag the second press began, if any
        repaint (layout.vectorCoreCard());
    }
}
