/*
 * Wires the panel's controls to the update service and fills them from its status. The toggle,
 * check, download and cancel handlers call the service first and then refresh(), which reads the
 * status back, so the screen shows what the service made of a request and not what was clicked.
 * LATER, SKIP and CLOSE tell the service and then hide the panel. No status is kept between
 * refreshes; the one remembered value is the reading direction of the last layout, which refresh()
 * compares to decide whether the rows must be laid out again.
 */
#include "editor/chrome/KorvaneUpdatesPanel.h"

#include "editor/chrome/ServicePanelCard.h"
#include "editor/chrome/UpdateStatusText.h"
#include "services/distribution/UpdateService.h"
#include "ui/ComponentProperties.h"
#include "ui/Translate.h"

namespace
{
// Texts this panel composes itself are already in the interface language;
// the look-and-feel must not translate them again.
void markComposed (juce::Component& c)
{
    c.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
}
} // namespace

KorvaneUpdatesPanel::KorvaneUpdatesPanel (kvane::services::distribution::UpdateService& s) : service (s)
{
    setComponentID ("updates.panel");

    title.setText ("KORVANE / UPDATES", juce::dontSendNotification);
    title.setFont (juce::Font (19.0f, juce::Font::bold));
    statusLine.setFont (juce::Font (14.0f));
    statusLine.setJustificationType (juce::Justification::topLeft);
    markComposed (versionLine);
    markComposed (statusLine);

    installNote.setFont (juce::Font (13.0f));
    installNote.setJustificationType (juce::Justification::topLeft);
    markComposed (installNote);

    notes.setComponentID ("updates.notes");
    notes.setMultiLine (true, true);
    notes.setReadOnly (true);
    notes.setScrollbarsShown (true);
    notes.setCaretVisible (false);

    automaticToggle.setComponentID ("updates.automatic");
    automaticToggle.setTooltip ("Checks run at most once a day when an editor opens. They only request a public file and send no personal data.");
    checkButton.setComponentID ("updates.check");
    downloadButton.setComponentID ("updates.download");

    // The list type is spelled out because these are pointers to different classes, from which a
    // bare braced list could not deduce a common type.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &title, &versionLine, &statusLine, &installNote, &notes, &automaticToggle, &checkButton, &downloadButton,
             &showInstallerButton, &cancelButton, &laterButton, &skipButton, &closeButton })
        addAndMakeVisible (child);

    automaticToggle.onClick = [this] {
        service.setAutomatic (automaticToggle.getToggleState());
        refresh();
    };
    checkButton.onClick = [this] {
        service.requestCheck (true);
        refresh();
    };
    downloadButton.onClick = [this] {
        service.requestDownload();
        refresh();
    };
    showInstallerButton.onClick = [this] {
        // Asked for again at the click, because the file may have been moved or deleted since the
        // last refresh; then nothing happens.
        const auto installer = service.getStatus().savedInstaller;
        if (installer.existsAsFile())
            installer.revealToUser();
    };
    cancelButton.onClick = [this] {
        service.cancel();
        refresh();
    };
    // The button says 24 hours, so it postpones by one day (the notice's own
    // "Remind later" postpones by seven).
    laterButton.onClick = [this] {
        service.remindLaterOneDay();
        setVisible (false);
    };
    skipButton.onClick = [this] {
        service.skipAvailableVersion();
        setVisible (false);
    };
    closeButton.onClick = [this] {
        // Closing is also reported to the service, so it is more than hiding the panel.
        service.acknowledgeAvailableVersion();
        setVisible (false);
    };

    refresh();
}

void KorvaneUpdatesPanel::refresh()
{
    if (laidOutRightToLeft != kvane::editor::interfaceReadsRightToLeft())
        resized(); // the language changed its reading direction
    // A copy, so all the lines below describe the same status even if the service moves on
    // meanwhile.
    const auto status = service.getStatus();
    const auto& configuration = service.getConfiguration();

    // Three sentences, each translated on its own (the catalogue holds them
    // apart); composed here so a language change reaches them at the next refresh.
    installNote.setText (kvane::ui::translate ("Save your project and close all DAWs / Korvane before running the installer.") + " "
                             + kvane::ui::translate ("Your presets and wavetables stay where they are.") + " "
                             + kvane::ui::translate ("Installation starts only when you run the downloaded file."),
                         juce::dontSendNotification); // catalogue: three catalogued sentences joined

    auto version = kvane::ui::translate ("Installed:") + " " + configuration.installedVersion + "  /  " + configuration.channel;
    if (status.hasRelease)
        version << "    " << kvane::ui::translate ("Available:") << " " << status.release.version;
    versionLine.setText (version, juce::dontSendNotification); // catalogue: composed of catalogued labels and versions

    auto statusText = kvane::editor::localiseUpdateStatus (status.statusText);
    // The cast cuts the fraction off: a progress of 0.456 shows 45%, and 100% appears only once
    // progress reaches 1.
    if (status.downloading)
        statusText << "  " << juce::String ((int) (status.progress * 100.0f)) << "%";
    statusLine.setText (statusText, juce::dontSendNotification); // catalogue: the service's sentence, translated above

    // Replaced only when it changes, so the reader's scroll position survives refreshes.
    const auto notesText = status.hasRelease
                               ? status.release.notes
                               : kvane::ui::translate ("Release notes will appear here when a newer verified release is available.");
    if (notes.getText() != notesText)
        notes.setText (notesText, false); // catalogue: the release's own notes, or the placeholder translated above

    const bool configured = service.isConfigured();
    // Set without notification: a notifying change would run onClick, which calls the service and
    // then this method again.
    automaticToggle.setToggleState (status.automatic, juce::dontSendNotification);
    automaticToggle.setEnabled (configured);

    const bool busy = status.checking || status.downloading || status.verifying;
    checkButton.setEnabled (configured && ! busy);
    downloadButton.setEnabled (status.hasRelease && ! busy);

    // The disk is checked at each refresh, so deleting the saved installer brings the download
    // button back.
    const bool installerSaved = status.savedInstaller != juce::File() && status.savedInstaller.existsAsFile();
    showInstallerButton.setVisible (installerSaved);
    // Both buttons have the same bounds in resized(), so exactly one of them may be visible.
    downloadButton.setVisible (! installerSaved);

    cancelButton.setVisible (busy);
    laterButton.setEnabled (status.hasRelease);
    skipButton.setEnabled (status.hasRelease);
}

void KorvaneUpdatesPanel::paint (juce::Graphics& g)
{
    kvane::editor::paintServicePanelCard (*this, g, 1.0f);
}

void KorvaneUpdatesPanel::resized()
{
    // Positions are for left-to-right reading. The bottom row has fixed widths with 10 px gaps and
    // ends at 565 + 130 = 695, so with the 24 px margin the panel needs a width of at least 719.
    const int w = getWidth();
    title.setBounds (24, 17, 500, 30);
    closeButton.setBounds (w - 90, 18, 66, 28);
    versionLine.setBounds (24, 55, w - 48, 28);
    statusLine.setBounds (24, 91, w - 48, 64);
    notes.setBounds (24, 165, w - 48, 150);
    installNote.setBounds (24, 323, w - 48, 72); // three lines at the largest text size
    automaticToggle.setBounds (24, 401, w - 48, 28);
    checkButton.setBounds (24, 444, 120, 34);
    downloadButton.setBounds (154, 444, 185, 34);
    showInstallerButton.setBounds (154, 444, 185, 34);
    cancelButton.setBounds (349, 444, 80, 34);
    laterButton.setBounds (439, 444, 116, 34);
    skipButton.setBounds (565, 444, 130, 34);
    laidOutRightToLeft = kvane::editor::interfaceReadsRightToLeft();
    // Has to come last: it works on the left-to-right bounds set above, and a child placed after
    // it would stay unmirrored.
    kvane::editor::mirrorChildrenForInterfaceDirection (*this);
}
