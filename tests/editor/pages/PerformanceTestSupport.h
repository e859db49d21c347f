#pragma once

// An open editor of a fresh processor for the PERFORMANCE and ARP / SEQ page
// tests, and the undo history read back as step names.

#include "TestHelpers.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace kvane::test
{
struct PageEditor
{
    PageEditor()
    {
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        editor->applyUiScale (1.0f);
        // What the construction wrote is not the tests' business.
        processor.getParameterTree().copyState();
        processor.getUndoManager().clearUndoHistory();
    }
    ~PageEditor()
    {
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    float plain (const juce::String& id)
    {
        auto* parameter = processor.getParameterTree().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
    void setPlain (const juce::String& id, float value) { processor.setParameterValue (id, value); }

    // The history's step names, oldest first; the history is left as it was.
    juce::StringArray stepNames()
    {
        processor.getParameterTree().copyState();
        return kvane::test::undoStepNames (processor.getUndoManager());
    }
    void forgetHistory()
    {
        processor.getParameterTree().copyState();
        processor.getUndoManager().clearUndoHistory();
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};
} // namespace kvane::test
