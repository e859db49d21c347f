#include "editor/ControlUndoSteps.h"

#include "editor/UndoSteps.h"
#include "ui/ParameterBinding.h"

namespace kvane::editor
{
void installControlUndoSteps()
{
    kvane::ui::setUndoStepOpener ([] (juce::AudioProcessorValueTreeState& tree, const juce::String& name) -> std::shared_ptr<void> {
        // A tree without history (a test's bare tree) records nothing.
        if (tree.undoManager == nullptr)
            return nullptr;
        return std::make_shared<UndoStep> (tree, *tree.undoManager, name);
    });
}
} // namespace kvane::editor
