#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class KorvaneAudioProcessor;

namespace kvane::services::diagnostics
{
class DiagnosticService;
}

// HELP / DIAGNOSTICS: whether the local log is written, how many native
// exception reports exist, what logs and reports hold, the diagnostics
// folder, and the support ZIP. It chooses its own language: Polish texts for
// the interface language "pl", English (through the language service)
// otherwise.
//
// The export is asynchronous twice over: the file chooser answers later, and
// the diagnostics thread writes the ZIP and posts the result back. Both
// answers hold only a weak reference to the panel, so a panel (or editor)
// closed meanwhile is never touched; the ZIP is still completed.
class KorvaneDiagnosticsPanel : public juce::Component
{
public:
    explicit KorvaneDiagnosticsPanel (KorvaneAudioProcessor& processor);
    ~KorvaneDiagnosticsPanel() override;

    // Every text for the current language, and the report count again.
    void refreshTexts();
    // Every text for the current language with the count last taken: no file
    // work, for the editor's refresh after a language change.
    void applyLanguage();

    // Asks where the ZIP goes, then starts the export.
    void exportReport();
    // The chooser's answer: an empty file (cancelled) changes nothing. The
    // ZIP goes to the chosen name with ".zip" in place of its extension; the
    // chooser only warned about the name as typed, so when that changed the
    // name and a file of the new name exists, the panel asks before
    // replacing it (REPLACE / CANCEL under the help text).
    void buildSupportReport (const juce::File& chosen, bool polish);
    bool isAskingToReplace() const noexcept { return replaceButton.isVisible(); }
    // The export's result, on the message thread.
    void showExportResult (bool saved, bool polish);

    // Opens the chooser and calls onChosen with the answer (an empty file when
    // cancelled). The panel's own asks the system's native dialog; tests
    // answer with a folder of their own instead.
    using TargetChooser = std::function<void (const juce::String& chooserTitle, const juce::File& defaultFile,
                                              std::function<void (const juce::File&)> onChosen)>;
    void setTargetChooser (TargetChooser chooser) { targetChooser = std::move (chooser); }

    // The service whose log, folder and export the panel shows: the
    // processor's unless a test hands in another (a disabled one, say).
    void useDiagnosticService (kvane::services::diagnostics::DiagnosticService& service);

    // Files directly in the folder named "*.crash.txt" that hold anything.
    static int countExceptionReports (const juce::File& folder);

    void paint (juce::Graphics& g) override;
    void resized() override;
    // Hiding the panel drops an unanswered replace question.
    void visibilityChanged() override;

    juce::Label title, statusLine, helpText, resultLine;
    juce::TextButton openFolderButton, exportButton, closeButton;
    juce::TextButton replaceButton, cancelReplaceButton;

private:
    void askBeforeReplacing (const juce::File& target, bool polish);
    void answerReplace (bool replace);
    void startExport (const juce::File& target, bool polish);

    KorvaneAudioProcessor& processor;
    kvane::services::diagnostics::DiagnosticService* diagnostics;
    std::unique_ptr<juce::FileChooser> chooser;
    TargetChooser targetChooser;
    int reportCount = 0;
    // The file the replace question is about, and the language it was asked in.
    juce::File pendingTarget;
    bool pendingPolish = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneDiagnosticsPanel)
};
