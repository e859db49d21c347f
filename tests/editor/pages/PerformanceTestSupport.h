#pragma once

// An open editor of a fresh processor for the PERFORMANCE and ARP / SEQ page
// tests, and the undo history read back as step names.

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
        auto& history = processor.getUndoManager();
        processor.getParameterTree().copyState();
        juce::StringArray names;
        while (history.canUndo())
        {
            names.insert (0, history.getUndoDescription());
            history.undo();
        }
        for (int i = 0; i < names.size(); ++i)
            history.redo();
        return names;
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
