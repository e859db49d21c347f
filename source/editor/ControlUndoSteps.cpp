/*
 * Gives parameter edits their undo steps by two routes. Bound controls get a step from the opener
 * installed here, while handlers call writeParameterStep, which opens one and passes the write on
 * to setParameterFromUi. Without a name from the handler, both routes take it from
 * controlStepName.
 */
#include "editor/ControlUndoSteps.h"

#include "editor/ControlStepNames.h"
#include "editor/UndoSteps.h"
#include "ui/ParameterBinding.h"

#include <cmath>

namespace kvane::editor
{
void installControlUndoSteps()
{
    kvane::ui::setUndoStepOpener ([] (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId,
                                      const juce::String& caption) -> std::shared_ptr<void> {
        // A tree without history (a test's bare tree) records nothing.
        if (tree.undoManager == nullptr)
            return nullptr;
        // The caller holds the step as an untyped pointer; it ends when the last copy is released.
        return std::make_shared<UndoStep> (tree, *tree.undoManager, controlStepName (tree, parameterId, caption));
    });
}
} // namespace kvane::editor

namespace kvane::editor
{
bool writeParameterStep (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history,
                         const juce::String& parameterId, float plainValue, const juce::String& stepName)
{
    auto* parameter = tree.getParameter (parameterId);
    // Tested before the step is built, so a refused write opens none.
    if (parameter == nullptr || ! std::isfinite (plainValue))
        return false;
    // A local, so it outlives the write in the return statement.
    UndoStep step (tree, history, stepName.isNotEmpty() ? stepName : controlStepName (tree, parameterId, {}));
    return setParameterFromUi (tree, parameterId, plainValue);
}

bool setParameterFromUi (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float plainValue)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr || ! std::isfinite (plainValue))
        return false;
    return writeParameterGesture (tree, parameterId, parameter->convertTo0to1 (plainValue));
}
} // namespace kvane::editor
