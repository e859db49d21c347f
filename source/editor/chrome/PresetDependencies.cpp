// The save drawer's wavetable dependencies: whether the four wavetables of the
// preset in question are available, and repairing missing user WAVs through
// the wavetable library (which restores them under the id the preset expects,
// inside the user folder; the preset file is not changed).

#include "editor/chrome/SavePresetDrawer.h"

#include "content/KorvaneWavetableLibrary.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

namespace kvane::editor
{
// The lookup is passed in, so this needs no library of its own; a null name means the wavetable is
// missing. The returned pointer is read within the same pass and not kept. Available and
// repairable need not add up to 4, because a missing factory id counts in neither: two found, one
// missing "user:" id and one missing factory id give 2 and 1.
DependencyStatus describeDependencies (const std::array<juce::String, 4>& ids,
                                       const std::function<const juce::String* (const juce::String&)>& nameOf)
{
    DependencyStatus status;
    juce::StringArray lines;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto id = ids[i].trim();
        if (id.isEmpty())
            id = "factory:core";
        const auto* name = nameOf (id);
        // The slot index gives the letter: 0 is A and 3 is D.
        const juce::String letter = juce::String::charToString ((juce::juce_wchar) ('A' + (int) i));
        lines.add ("WT " + letter + ": " + (name != nullptr ? *name : id) + (name != nullptr ? "  [OK]" : "  [MISSING]"));
        if (name != nullptr)
            ++status.available;
        else if (id.startsWith ("user:"))
            ++status.repairable;
    }
    status.lines = lines.joinIntoString ("\n");
    return status;
}
} // namespace kvane::editor

namespace
{
// Repairable missing ids in the order A-D; an id two oscillators share comes twice.
juce::StringArray repairableMissing (KorvaneWavetableLibrary& wavetables, const std::array<juce::String, 4>& ids)
{
    juce::StringArray missing;
    for (const auto& raw : ids)
    {
        const auto id = raw.trim();
        // Only "user:" ids can be repaired. An empty id needs no default here, since it fails the
        // prefix test and is skipped.
        if (id.startsWith ("user:") && wavetables.findEntry (id) == nullptr)
            missing.add (id);
    }
    return missing;
}
} // namespace

std::array<juce::String, 4> KorvaneSavePresetDrawer::getDependencyWavetableIds() const
{
    // While a stored preset is being managed, its own ids count, whatever is loaded. Otherwise the
    // ids come from the processor's four oscillators, which is what a save would be about.
    if (managing && managedPresetId.isNotEmpty())
    {
        if (const auto* entry = library.findPreset (managedPresetId))
            return entry->wavetableIds;
        // The managed preset is no longer in the library. Four empty ids are returned instead of
        // the live oscillators' ids, which belong to another sound; describeDependencies then
        // reads each one as "factory:core".
        return {};
    }
    std::array<juce::String, 4> ids;
    for (int slot = 0; slot < 4; ++slot)
        ids[(size_t) slot] = processor.getOscillatorWavetableId (slot);
    return ids;
}

void KorvaneSavePresetDrawer::refreshDependencyStatus()
{
    auto& wavetables = processor.getWavetableLibrary();
    // Files added or removed outside the program count at once.
    wavetables.rescan();
    // The lambda hands out pointers into the library's entries. They are used up before
    // describeDependencies returns, and no rescan may come between the lookup and that use.
    const auto status = kvane::editor::describeDependencies (
        getDependencyWavetableIds(), [&wavetables] (const juce::String& id) -> const juce::String*
        {
            const auto* entry = wavetables.findEntry (id);
            return entry != nullptr ? &entry->name : nullptr;
        });
    // catalogue: wavetable names and ids with fixed markers
    dependencyLabel.setText (status.lines, juce::dontSendNotification);
    dependencyLabel.getProperties().set ("kvaneLiteralText", true);
    dependencyLabel.setTooltip (kvane::ui::translateWithArgs (
        "%1/4 wavetable dependencies are currently available. Relink restores missing user WAVs without changing the "
        "saved preset reference.",
        { juce::String (status.available) }));
    // Both repairs work on missing "user:" ids only, so a preset that lacks just a factory
    // wavetable leaves the buttons disabled.
    locateButton.setEnabled (status.repairable > 0);
    relinkButton.setEnabled (status.repairable > 0);
}

// Handles one wavetable per call, the first missing one in slot order. After a successful repair
// the next call finds the following one.
void KorvaneSavePresetDrawer::repairNextMissingDependency()
{
    auto& wavetables = processor.getWavetableLibrary();
    wavetables.rescan();
    const auto missing = repairableMissing (wavetables, getDependencyWavetableIds());
    // The rescan may have found the files again since the label was last written. Then there is
    // nothing to ask for, and only the display is brought up to date.
    if (missing.isEmpty())
    {
        refreshDependencyStatus();
        return;
    }
    const auto expected = missing[0];
    // The chooser is a member because launchAsync returns at once and the object has to live until
    // the dialog closes. Assigning a new one destroys the previous one.
    chooser = std::make_unique<juce::FileChooser> (kvane::ui::translateWithArgs ("Locate source WAV for %1", { expected }),
                                                   juce::File(), "*.wav", true);
    // The drawer may be deleted while the dialog is open, so the callback holds a SafePointer,
    // which turns null, instead of this. The expected id is captured by value because the local is
    // gone by then.
    juce::Component::SafePointer<KorvaneSavePresetDrawer> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe, expected] (const juce::FileChooser& fc)
                          {
                              auto* drawer = safe.getComponent();
                              const auto file = fc.getResult();
                              // A cancelled dialog yields an empty File, which ends the callback
                              // without a message.
                              if (drawer == nullptr || file == juce::File())
                                  return;
                              const auto result = drawer->processor.getWavetableLibrary().repairMissingDependency (expected, file);
                              // Refreshed after failure as well, so the label and buttons are
                              // current before a message appears. Success shows only in the label.
                              drawer->refreshDependencyStatus();
                              if (! result.success)
                                  drawer->showRelinkResult (false, result.message);
                          });
}

// Takes every missing user id in one go, unlike the single-file repair. The list is fixed when the
// dialog opens and is captured by value for the callback.
void KorvaneSavePresetDrawer::repairDependenciesFromFolder()
{
    auto& wavetables = processor.getWavetableLibrary();
    wavetables.rescan();
    const auto missing = repairableMissing (wavetables, getDependencyWavetableIds());
    if (missing.isEmpty())
    {
        refreshDependencyStatus();
        return;
    }
    chooser = std::make_unique<juce::FileChooser> (kvane::ui::translate ("Select the moved wavetable library folder"),
                                                   juce::File(), juce::String(), true);
    juce::Component::SafePointer<KorvaneSavePresetDrawer> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [safe, missing] (const juce::FileChooser& fc)
                          {
                              auto* drawer = safe.getComponent();
                              const auto folder = fc.getResult();
                              if (drawer == nullptr || folder == juce::File())
                                  return;
                              const auto result = drawer->processor.getWavetableLibrary()
                                                      .repairMissingDependenciesFromFolder (missing, folder);
                              drawer->refreshDependencyStatus();
                              // A partial repair informs; a failed one warns.
                              if (! result.success || result.repairedCount < missing.size())
                                  drawer->showRelinkResult (result.success, result.message);
                          });
}

// The flag only picks the icon. The single-file repair passes false, since one file cannot be
// partly repaired.
void KorvaneSavePresetDrawer::showRelinkResult (bool partial, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (partial ? juce::MessageBoxIconType::InfoIcon
                                                    : juce::MessageBoxIconType::WarningIcon,
                                            kvane::ui::translate ("Wavetable relink"),
                                            kvane::ui::translate (message)); // catalogue: the library's repair message
}
