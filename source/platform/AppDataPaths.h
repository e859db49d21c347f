#pragma once

#include <juce_core/juce_core.h>

namespace kvane::platform
{
// The user application-data root every per-user file of the program lives
// under. It comes from this one place so that tests (and any tool that must
// not touch a real user's files) can point it at a folder of their own.
juce::File getUserApplicationDataRoot();

// application data / "Brindle Mill Audio" / "Korvane"
juce::File getKorvaneDataFolder();

// Redirects the root; an empty juce::File restores the real one.
void setUserApplicationDataRootOverride (const juce::File& folder);
} // namespace kvane::platform
