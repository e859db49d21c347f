/*
 * Collects the update service's English sentences in one place: constants where the wording is
 * fixed, and small inline functions where an address or version number has to be joined in.
 */
#pragma once

#include "services/distribution/UpdateConfiguration.h"

#include <juce_core/juce_core.h>

// The sentences the update service shows; the panel and the notice display
// them as they stand.
namespace kvane::services::distribution::statusTexts
{
constexpr const char* chooseCheckNow = "Choose Check now to look for an update.";
constexpr const char* updateAvailable = "A verified update is available.";
constexpr const char* verifyingSaved = "Verifying the previously downloaded installer...";
constexpr const char* checking = "Checking for updates...";
constexpr const char* anotherInstanceChecking = "Another Korvane instance is checking. Please try again shortly.";
constexpr const char* downloading = "Downloading installer. You can continue using Korvane.";
constexpr const char* cancelled = "Cancelled. Your installed version has not changed.";
// Begins with a space because it follows directly after another sentence, without a separator.
constexpr const char* failureSuffix = " Your installed version is unchanged. Try again later.";
constexpr const char* newerAlreadyAvailable = "A newer verified update is already available.";
constexpr const char* installerSaved = "Installer verified and saved. Save your work, close all DAWs and Korvane, "
                                       "then choose Show installer and run it.";
constexpr const char* savedInstallerChanged =
    "The saved installer is missing or has changed. Download it again to verify it.";

inline juce::String notConfigured()
{
    // Starting from a juce::String makes each + a concatenation; two plain character pointers
    // could not be added.
    return juce::String ("Updates are not configured in this build. Visit ") + makerWebAddress + " for releases.";
}

inline juce::String upToDate (const juce::String& installedVersion)
{
    // Given "1.2.0" this reads "You are up to date (1.2.0)."; an empty version would leave bare
    // brackets.
    return "You are up to date (" + installedVersion + ").";
}
} // namespace kvane::services::distribution::statusTexts
