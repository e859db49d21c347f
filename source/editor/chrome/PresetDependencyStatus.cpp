/*
 * Looks up a preset's four wavetables in the library, shows which are present and offers two ways
 * to restore missing user ones. A status refresh runs from a library rescan through
 * describeDependencies to the label and the buttons. A repair click rescans first, then asks for a
 * file or folder asynchronously and hands the answer to an apply method, which calls the library,
 * refreshes the status and reports last. The ids are fixed at the click, so a late answer still
 * refers to what was asked for.
 */
#include "editor/chrome/PresetDependencyStatus.h"

#include "ui/ComponentProperties.h"
#include "ui/LiteralTexts.h"
#include "ui/SelectorControls.h"
#include "ui/Translate.h"

namespace kvane::chrome
{
DependencyStatus describeDependencies (const std::array<juce::String, 4>& ids, const KorvaneWavetableLibrary& wavetables)
{
    static const char* const letters[] { "A", "B", "C", "D" };
    DependencyStatus status;
    juce::StringArray lines;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        auto id = ids[i].trim();
        // A blank id is replaced before the lookup, so its line shows this id or that entry's
        // name. It cannot become repairable, as it lacks the "user:" prefix.
        if (id.isEmpty())
            id = "factory:core";
        const auto* entry = wavetables.findEntry (id);
        // An entry without a name is shown by its id, and so is a missing one: a lost "user:Glass"
        // in the second slot reads "WT B: user:Glass  [MISSING]".
        const auto shown = entry != nullptr && entry->name.isNotEmpty() ? entry->name : id;
        lines.add ("WT " + juce::String (letters[i]) + ": " + shown
                   + (entry != nullptr ? juce::String ("  [OK]") : juce::String ("  [MISSING]")));
        // The two results need not add up to four, because a missing id without the "user:" prefix
        // goes into neither. Two found, one missing user id and one missing factory id give known
        // 2 and one repairable id.
        if (entry != nullptr)
            ++status.known;
        else if (id.startsWith ("user:"))
            status.repairable.add (id);
    }
    status.lines = lines.joinIntoString ("\n");
    status.tooltip = kvane::ui::translateWithArgs (
        "%1/4 wavetable dependencies are currently available. Relink restores missing user WAVs without changing the saved preset reference.",
        { juce::String (status.known) });
    return status;
}

// Failure outranks the count. Otherwise 2 repaired of 3 passed gives 1, while 3 of 3 gives 0, so a
// complete relink raises no notice.
int folderRelinkNotice (const KorvaneWavetableLibrary::RepairResult& result, int idsPassed) noexcept
{
    if (! result.success)
        return 2;
    return result.repairedCount < idsPassed ? 1 : 0;
}
} // namespace kvane::chrome

// The library is kept by reference and must outlive the panel. The click handlers may capture this
// because the buttons are members and go with the panel.
KorvanePresetDependencyPanel::KorvanePresetDependencyPanel (KorvaneWavetableLibrary& wavetables) : wavetableLibrary (wavetables)
{
    statusLabel.setJustificationType (juce::Justification::topLeft);
    statusLabel.setMinimumHorizontalScale (0.72f);
    statusLabel.setInterceptsMouseClicks (false, false);
    // Wavetable names and ids are shown as they are.
    statusLabel.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    kvane::ui::showTooltipAsTyped (statusLabel); // composed translated, with the wavetables' names and ids
    locateButton.setTooltip ("Locate the first missing user wavetable and restore it under the dependency ID expected by the preset.");
    relinkButton.setTooltip ("Scan a moved library folder recursively and repair exact filename matches for all missing "
                             "wavetable dependencies.");
    kvane::ui::setButtonRole (locateButton, 1);
    kvane::ui::setButtonRole (relinkButton, 1);
    locateButton.onClick = [this] { repairNextMissingPresetDependency(); };
    relinkButton.onClick = [this] { repairPresetDependenciesFromFolder(); };
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (locateButton);
    addAndMakeVisible (relinkButton);
}

KorvanePresetDependencyPanel::~KorvanePresetDependencyPanel() = default;

kvane::chrome::DependencyStatus KorvanePresetDependencyPanel::rescanAndDescribe()
{
    // Files added or removed outside the program count at once.
    wavetableLibrary.rescan();
    // With dependencyIds unset, four empty ids are described, and each of them then stands for
    // "factory:core".
    return kvane::chrome::describeDependencies (dependencyIds ? dependencyIds() : std::array<juce::String, 4> {},
                                                wavetableLibrary);
}

juce::StringArray KorvanePresetDependencyPanel::repairableNow()
{
    const auto status = rescanAndDescribe();
    // Nothing left to repair (fixed elsewhere meanwhile): the buttons follow.
    if (status.repairable.isEmpty())
        showStatus (status);
    return status.repairable;
}

void KorvanePresetDependencyPanel::refreshStatus()
{
    showStatus (rescanAndDescribe());
}

void KorvanePresetDependencyPanel::showStatus (const kvane::chrome::DependencyStatus& status)
{
    statusLabel.setText (status.lines, juce::dontSendNotification); // catalogue: wavetable names and ids, shown as they are
    statusLabel.setTooltip (status.tooltip);                         // catalogue: translated in describeDependencies
    locateButton.setEnabled (! status.repairable.isEmpty());
    relinkButton.setEnabled (! status.repairable.isEmpty());
}

void KorvanePresetDependencyPanel::choose (const juce::String& chooserTitle, bool folder,
                                           std::function<void (KorvanePresetDependencyPanel&, const juce::File&)> apply)
{
    // The dialog can outlast the panel, so the callback holds a SafePointer instead of a plain
    // this and drops the answer once the panel is gone.
    auto onChosen = [safeThis = juce::Component::SafePointer<KorvanePresetDependencyPanel> (this),
                     apply = std::move (apply)] (const juce::File& chosen) {
        if (auto* panel = safeThis.getComponent())
            apply (*panel, chosen);
    };
    if (fileChooser)
    {
        // onChosen is moved away here, so this branch has to return before the dialog code below
        // would use it.
        fileChooser (chooserTitle, folder, std::move (onChosen));
        return;
    }
    // Kept in a member because JUCE needs the object alive until the asynchronous answer; a local
    // would be destroyed when this method returns. A new request replaces the previous object.
    chooser = std::make_unique<juce::FileChooser> (chooserTitle, juce::File(), folder ? juce::String() : juce::String ("*.wav"), true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode
                              | (folder ? juce::FileBrowserComponent::canSelectDirectories : juce::FileBrowserComponent::canSelectFiles),
                          [onChosen] (const juce::FileChooser& answered) { onChosen (answered.getResult()); });
}

void KorvanePresetDependencyPanel::repairNextMissingPresetDependency()
{
    const auto repairable = repairableNow();
    if (repairable.isEmpty())
        return;
    // One id is handled per click, the first in slot order. Once it is repaired, the next click
    // finds the following one in its place.
    const auto expected = repairable[0];
    choose (kvane::ui::translateWithArgs ("Locate source WAV for %1", { expected }), false,
            [expected] (KorvanePresetDependencyPanel& panel, const juce::File& chosen) { panel.applyLocatedFile (expected, chosen); });
}

void KorvanePresetDependencyPanel::repairPresetDependenciesFromFolder()
{
    const auto ids = repairableNow();
    if (ids.isEmpty())
        return;
    choose (kvane::ui::translate ("Select the moved wavetable library folder"), true,
            [ids] (KorvanePresetDependencyPanel& panel, const juce::File& folder) { panel.applyRelinkFolder (ids, folder); });
}

void KorvanePresetDependencyPanel::applyLocatedFile (const juce::String& expectedId, const juce::File& chosen)
{
    // Cleared ahead of the cancel check, so a cancelled dialog also leaves 0 here. lastNoticeText
    // keeps its earlier text.
    lastNotice = 0;
    if (chosen == juce::File())
        return;
    const auto result = wavetableLibrary.repairMissingDependency (expectedId, chosen);
    // Runs after a failure too, and before the notice, so the label and buttons show the library's
    // present state by the time the message appears.
    refreshStatus();
    if (! result.success)
        notify (2, result.message);
}

void KorvanePresetDependencyPanel::applyRelinkFolder (const juce::StringArray& ids, const juce::File& folder)
{
    lastNotice = 0;
    if (folder == juce::File())
        return;
    const auto result = wavetableLibrary.repairMissingDependenciesFromFolder (ids, folder);
    refreshStatus();
    // ids.size() counts an id shared by two oscillators twice, just as it stands in the list given
    // to the library.
    if (const int kind = kvane::chrome::folderRelinkNotice (result, ids.size()); kind != 0)
        notify (kind, result.message);
}

void KorvanePresetDependencyPanel::notify (int kind, const juce::String& message)
{
    // Recorded before either route is taken. The callback receives the library's text
    // untranslated; translation happens for the message box alone.
    lastNotice = kind;
    lastNoticeText = message;
    if (onNotice)
    {
        onNotice (kind, message);
        return;
    }
    juce::AlertWindow::showMessageBoxAsync (kind == 2 ? juce::MessageBoxIconType::WarningIcon : juce::MessageBoxIconType::InfoIcon,
                                            kvane::ui::translate ("Wavetable relink"),
                                            kvane::ui::translate (message)); // catalogue: the library's repair message
}

void KorvanePresetDependencyPanel::resized()
{
    // The four lines above, two buttons of the drawer's button width below.
    auto b = getLocalBounds();
    auto buttons = b.removeFromBottom (30);
    b.removeFromBottom (10);
    statusLabel.setBounds (b);
    // The buttons shrink together when space is short: a width of 720 gives min(170, 354) = 170, a
    // width of 300 gives 144 with the 12 pixel gap kept.
    const int buttonWidth = juce::jmin (170, (buttons.getWidth() - 12) / 2);
    locateButton.setBounds (buttons.removeFromLeft (buttonWidth));
    buttons.removeFromLeft (12);
    relinkButton.setBounds (buttons.removeFromLeft (buttonWidth));
}
