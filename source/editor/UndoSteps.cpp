#include "editor/UndoSteps.h"

#include <cmath>

namespace kvane::editor
{
void flushParameterTree (juce::AudioProcessorValueTreeState& tree)
{
    // Copying the state makes the tree write every pending value first; the
    // copy itself is not needed.
    (void) tree.copyState();
}

bool writeParameterGesture (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float normalisedValue)
{
    auto* parameter = tree.getParameter (parameterId);
    if (parameter == nullptr || ! std::isfinite (normalisedValue))
        return false;
    const float value = juce::jlimit (0.0f, 1.0f, normalisedValue);
    if (std::abs (parameter->getValue() - value) < 1.0e-6f)
        return false;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
    return true;
}

bool writeParameterOutsideHistory (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, float normalisedValue)
{
    flushParameterTree (tree);
    if (! writeParameterGesture (tree, parameterId, normalisedValue))
        return false;
    // The tree records a value into the history only when its state holds
    // another one; holding this one already, it records nothing.
    auto* value = tree.getRawParameterValue (parameterId);
    auto state = tree.state.getChildWithProperty ("id", parameterId);
    if (value != nullptr && state.isValid())
        state.setProperty ("value", value->load(), nullptr);
    return true;
}

void closeHistoryStep (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history)
{
    flushParameterTree (tree);
    history.beginNewTransaction();
}

UndoStep::UndoStep (juce::AudioProcessorValueTreeState& t, juce::UndoManager& h, const juce::String& name) : tree (t), history (h)
{
    flushParameterTree (tree);
    history.beginNewTransaction (name);
}

UndoStep::~UndoStep() { close(); }

void UndoStep::close()
{
    if (! open)
        return;
    open = false;
    closeHistoryStep (tree, history);
}
} // namespace kvane::editor
