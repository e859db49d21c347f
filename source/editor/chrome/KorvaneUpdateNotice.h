#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kvane::services::distribution
{
class UpdateService;
}

// The small banner that announces an available release once per version.
// The editor fills its texts when it shows it (announce); "View update" hands
// over to the updates panel through the callback, "Remind later (7 days)" and
// "X" postpone it by a week. Hiding is all it does to itself.
class KorvaneUpdateNotice : public juce::Component
{
public:
    KorvaneUpdateNotice (kvane::services::distribution::UpdateService& service, std::function<void()> onViewUpdate);

    // The title and message for this release version, in the interface language.
    void announce (const juce::String& version);

    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label title, message;
    juce::TextButton viewButton { "View update" };
    juce::TextButton laterButton { "Remind later (7 days)" };
    juce::TextButton closeButton { "X" };

private:
    kvane::services::distribution::UpdateService& service;
    std::function<void()> onViewUpdate;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneUpdateNotice)
};
