#pragma once

#include <juce_core/juce_core.h>

namespace kvane::services::distribution
{
// The user's update choices as "settings.json" holds them.
struct UpdateSettings
{
    bool automatic = true;
    juce::int64 lastCheck = 0;
    juce::String skippedVersion;
    juce::int64 remindUntil = 0;
    juce::String noticeVersion;
};

constexpr juce::int64 maxSettingsFileBytes = 8192;
constexpr juce::int64 remindLaterWeekMs = 604800000;
constexpr juce::int64 remindLaterDayMs = 86400000;

// Reads the file over current. An oversized, unreadable, missing, empty or
// non-object file changes nothing (the size is checked before anything is
// read). Times in the future are pulled back: a
// lastCheck after now becomes 0, remindUntil is clamped to [0, now + 7 days].
void readUpdateSettings (const juce::File& file, juce::int64 nowMs, UpdateSettings& current);

// Replaces the file with the settings as indented JSON ("\r\n" line ends),
// creating its folder when missing. False when the file was not written.
bool writeUpdateSettings (const juce::File& file, const UpdateSettings& settings);
} // namespace kvane::services::distribution
