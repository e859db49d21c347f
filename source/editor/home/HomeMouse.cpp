// Pointer gestures on HOME's two XY fields: a press on a point drags it, a
// press elsewhere moves the base position there and drags it; each drag is
// one undo step, and a double-click on the Vector field resets the base.
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/KorvaneDashboard.h"

void KorvaneDashboard::mouseDown (const juce::MouseEvent& e)
{
    const auto position = e.position;
    kvane::ui::HomeField field;
    if (scenesOpen && kvane::ui::inScenePressArea (layout.modulation(), position))
    {
        dragOnSceneField = true;
        field = kvane::ui::sceneField (layout.modulation());
    }
    else if ((viewMode == 0 || viewMode == 3) && kvane::ui::inVectorPressArea (layout.vectorCore(), position.toInt()))
    {
        dragOnSceneField = false;
        field = kvane::ui::vectorField (layout.vectorCore());
    }
    else
        return;
    model.endXyEdit();
    const int hit = kvane::ui::hitScenePoint (field, getScenePoints(), position);
    if (hit >= 0)
        model.selectedCorner = hit;
    model.beginXyEdit (hit, hit >= 0 ? "Move scene point" : "Move Vector base");
    refreshSceneControls();
    mouseDrag (e);
}

void KorvaneDashboard::mouseDrag (const juce::MouseEvent& e)
{
    if (! model.getXyEdit().open)
        return;
    const auto field = dragOnSceneField ? kvane::ui::sceneField (layout.modulation()) : kvane::ui::vectorField (layout.vectorCore());
    if (field.bounds.isEmpty())
        return; // a card too small for its field ignores drags
    const auto p = kvane::ui::screenToField (field, e.position);
    model.moveXyEdit (p.x, p.y);
    repaint (layout.vectorCore());
    if (dragOnSceneField)
        repaint (layout.modulation());
}

void KorvaneDashboard::mouseUp (const juce::MouseEvent&)
{
    model.endXyEdit();
    refreshSceneControls();
}

void KorvaneDashboard::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto position = e.position.toInt();
    if (e.mods.isShiftDown() && kvane::ui::inVectorTitleStrip (layout.vectorCore(), position))
    {
        model.endXyEdit();
        openVectorBreak();
        return;
    }
    if ((viewMode == 0 || viewMode == 3) && kvane::ui::inVectorPressArea (layout.vectorCore(), position))
    {
        model.resetXyBase(); // joins the drag the second press began, if any
        repaint (layout.vectorCore());
    }
}
