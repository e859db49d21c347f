#pragma once

#include <juce_core/juce_core.h>

namespace kvane::services::distribution
{
struct ReleaseVersion
{
    int major = 0, minor = 0, patch = 0;
    bool valid = false;
};

// Three dot-separated numbers of 1-5 digits, no leading zeros, each at most
// 65,535, at most 17 characters in all; anything else is invalid.
ReleaseVersion parseVersion (const juce::String& text);

// Negative, zero or positive as a is below, equal to or above b (both valid).
int compareVersions (const ReleaseVersion& a, const ReleaseVersion& b);

// A release counts as newer only when it is valid and, when the installed
// version is valid too, strictly greater.
bool isNewerThanInstalled (const juce::String& release, const juce::String& installed);

// A candidate is older than the available release when both are valid and it
// is strictly less, or when it is invalid and the available one valid.
bool isOlderThanAvailable (const juce::String& candidate, const juce::String& available);
} // namespace kvane::services::distribution
