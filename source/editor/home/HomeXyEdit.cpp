/*
 * Edits the X and Y of the home field so that one drag becomes one undo step. beginXyGesture opens
 * the step and stores the two parameters in xy, dragXyTo moves them, and endXyGesture closes the
 * step and clears xy. The reset uses the same begin and end unless a drag is already running, in
 * which case it joins that step.
 */
#include "editor/home/HomeModel.h"

#include "editor/UndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"

#include <cmath>

namespace kvane::home
{
// With sceneOwnXY on, each bank has its own pair, such as scenePosition2X for bank 2; otherwise
// they share vectorX and vectorY.
juce::RangedAudioParameter* HomeModel::baseParameter (bool yAxis) const
{
    const auto axis = yAxis ? "Y" : "X";
    if (get ("sceneOwnXY") >= 0.5f)
        return treeRef.getParameter ("scenePosition" + juce::String (activeBank()) + axis);
    return treeRef.getParameter (juce::String ("vector") + axis);
}

void HomeModel::beginXyGesture (XyTarget target, const juce::String& name)
{
    if (xy.fieldDragActive)
        return;
    editor::flushParameterTree (treeRef);
    processor.getUndoManager().beginNewTransaction (name);

    // Playing a scene bank at depth 0 would be silent: the first base move
    // brings the bank in at full depth, inside the same step.
    if (target == XyTarget::base && activeBank() > 0 && get ("vectorAmount") == 0.0f)
        set ("vectorAmount", 100.0f);

    // The pair is fixed here for the whole gesture, so a bank change during the drag neither
    // redirects the edit nor ends the host gesture on a different parameter.
    xy.fieldDragActive = true;
    xy.draggedPoint = target;
    if (target == XyTarget::base)
    {
        xy.x = baseParameter (false);
        xy.y = baseParameter (true);
    }
    else
    {
        const auto prefix = "sceneAnchor" + juce::String (activeBank()) + juce::String ((int) target);
        xy.x = treeRef.getParameter (prefix + "X");
        xy.y = treeRef.getParameter (prefix + "Y");
    }
    for (auto* parameter : { xy.x, xy.y })
        if (parameter != nullptr)
            parameter->beginChangeGesture();
}

// Without a running gesture the base pair moves instead. Field coordinates 0-1 become 0-100, so
// 0.25 is sent as 25.
void HomeModel::dragXyTo (float x, float y)
{
    auto* px = xy.fieldDragActive ? xy.x : baseParameter (false);
    auto* py = xy.fieldDragActive ? xy.y : baseParameter (true);
    setParameterIfChanged (px, juce::jlimit (0.0f, 1.0f, x) * 100.0f);
    setParameterIfChanged (py, juce::jlimit (0.0f, 1.0f, y) * 100.0f);
}

void HomeModel::endXyGesture()
{
    if (! xy.fieldDragActive)
        return;
    // Flushing before the new transaction keeps the last dragged values in the step that is
    // ending.
    editor::flushParameterTree (treeRef);
    processor.getUndoManager().beginNewTransaction();
    for (auto* parameter : { xy.x, xy.y })
        if (parameter != nullptr)
            parameter->endChangeGesture();
    xy = {};
}

void HomeModel::resetXyBase()
{
    const bool began = ! xy.fieldDragActive;
    if (began)
        beginXyGesture (XyTarget::base, "Reset Vector base");
    // The base pair the field shows, whatever the running edit moves.
    for (auto* parameter : { baseParameter (false), baseParameter (true) })
        if (parameter != nullptr && std::abs (parameter->getValue() - parameter->getDefaultValue()) >= 1.0e-7f)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    if (began)
        endXyGesture();
}
} // namespace kvane::home
