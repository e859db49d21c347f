#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

#include <memory>

namespace kvane::test
{
// An editor on a processor, closed the way a host closes it.
struct ChromeEditor
{
    explicit ChromeEditor (KorvaneAudioProcessor& p) : processor (p)
    {
        editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    }
    ~ChromeEditor() { processor.editorBeingDeleted (editor.get()); }
    KorvaneAudioProcessorEditor* operator->() const { return editor.get(); }
    KorvaneAudioProcessorEditor& operator*() const { return *editor; }

    KorvaneAudioProcessor& processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};
} // namespace kvane::test
