#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kvane::services::distribution
{
class UpdateService;
}

// The UPDATES panel: installed and available versions, the service's status,
// the release notes, the daily-check option and the actions. It only reads
// the service's status and asks the service to act; every refusal (busy, no
// release, lock taken) shows as the service's own status after the next
// refresh, never as a dialog. Message thread only.
class KorvaneUpdatesPanel : public juce::Component
{
public:
    explicit KorvaneUpdatesPanel (kvane::services::distribution::UpdateService& service);

    // Every child from the service's current status. Cheap: the editor calls
    // it on every slow refresh pass while the panel is visible.
    void refresh();

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label title, versionLine, statusLine, installNote;
    juce::TextEditor notes;
    juce::ToggleButton automaticToggle { "Automatically check for updates (once a day)" };
    juce::TextButton checkButton { "CHECK NOW" };
    juce::TextButton downloadButton { "DOWNLOAD INSTALLER" };
    juce::TextButton showInstallerButton { "SHOW INSTALLER" };
    juce::TextButton cancelButton { "CANCEL" };
    juce::TextButton laterButton { "LATER (24H)" };
    juce::TextButton skipButton { "SKIP VERSION" };
    juce::TextButton closeButton { "CLOSE" };

private:
    kvane::services::distribution::UpdateService& service;
    bool laidOutRightToLeft = false; // the reading direction resized() last laid the rows out for

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneUpdatesPanel)
};
