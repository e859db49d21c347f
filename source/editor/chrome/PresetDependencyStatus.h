#pragma once

#include "content/KorvaneWavetableLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace kvane::chrome
{
// The four wavetables a preset needs (oscillators A-D; an empty id stands
// for "factory:core"), looked up in the wavetable library as it is now.
struct DependencyStatus
{
    juce::String lines;   // "WT A: name  [OK]" ... joined by "\n"
    juce::String tooltip; // "N/4 wavetable dependencies are currently available. ..."
    int known = 0;
    // The missing "user:" ids, A to D (an id two oscillators share twice):
    // only these can be repaired, and only inside the user folder.
    juce::StringArray repairable;
};
DependencyStatus describeDependencies (const std::array<juce::String, 4>& ids, const KorvaneWavetableLibrary& wavetables);

// How a folder relink is reported: 0 nothing, 1 information, 2 warning.
int folderRelinkNotice (const KorvaneWavetableLibrary::RepairResult& result, int idsPassed) noexcept;
} // namespace kvane::chrome

// "WAVETABLE DEPENDENCIES" of the save and manage drawer: the status label and
// LOCATE MISSING / RELINK FOLDER. Repairs go through the wavetable library,
// which only restores missing "user:" WAVs inside the user folder and copies
// the chosen file there (never links to it); the preset file is not changed.
// The drawer that embeds it gives the ids to describe (the managed preset's,
// else the loaded sound's) through dependencyIds.
class KorvanePresetDependencyPanel : public juce::Component
{
public:
    explicit KorvanePresetDependencyPanel (KorvaneWavetableLibrary& wavetables);
    ~KorvanePresetDependencyPanel() override;

    std::function<std::array<juce::String, 4>()> dependencyIds;
    // Shows a repair's notice (kind 1 information, 2 warning); unset, an
    // asynchronous message box "Wavetable relink" with the library's text.
    std::function<void (int kind, const juce::String& message)> onNotice;

    // Rescans the library, rewrites the label and enables the two buttons.
    void refreshStatus();
    void repairNextMissingPresetDependency();
    void repairPresetDependenciesFromFolder();

    // Opens a chooser for a WAV file (or, for a relink, a folder) and calls
    // onChosen with the answer (an empty file when cancelled). Unset, the
    // system's dialog; tests answer with files of their own.
    using FileChooser = std::function<void (const juce::String& chooserTitle, bool folder,
                                            std::function<void (const juce::File&)> onChosen)>;
    void setFileChooser (FileChooser chooser) { fileChooser = std::move (chooser); }

    // The choosers' answers (what the asynchronous callbacks run). An empty
    // file means cancelled and changes nothing.
    void applyLocatedFile (const juce::String& expectedId, const juce::File& chosen);
    void applyRelinkFolder (const juce::StringArray& ids, const juce::File& folder);

    void resized() override;

    juce::Label statusLabel;
    juce::TextButton locateButton { "LOCATE MISSING" }, relinkButton { "RELINK FOLDER" };
    // The last repair's notice, for tests: 0 none, 1 information, 2 warning.
    int lastNotice = 0;
    juce::String lastNoticeText;

private:
    kvane::chrome::DependencyStatus rescanAndDescribe();
    // The ids a repair would ask about now; when none, the status is shown anew.
    juce::StringArray repairableNow();
    void showStatus (const kvane::chrome::DependencyStatus& status);
    void notify (int kind, const juce::String& message);

    KorvaneWavetableLibrary& wavetableLibrary;
    // Asks through fileChooser or the system's dialog; the answer reaches
    // the panel only while it exists.
    void choose (const juce::String& chooserTitle, bool folder, std::function<void (KorvanePresetDependencyPanel&, const juce::File&)> apply);

    std::unique_ptr<juce::FileChooser> chooser;
    FileChooser fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvanePresetDependencyPanel)
};
