#pragma once

#include <juce_core/juce_core.h>

namespace kvane::services::distribution
{
// Time and size bounds of the update jobs. Fixed in a build; tests shorten
// the deadlines so that a stalled server does not hold them for minutes.
struct UpdateLimits
{
    int connectTimeoutMs = 8000;
    int manifestReadMs = 30000;
    juce::int64 downloadMs = 1800000;
    // How long the service thread waits for another process's updates lock
    // before it loads the settings without it.
    int startupLockWaitMs = 2000;
};

struct UpdateConfiguration
{
    juce::String installedVersion;
    juce::String keyId;
    juce::String publicKeyHex; // X then Y, 32 bytes each, big-endian, as 128 hex digits
    juce::String channel;
    juce::File settingsFolder;
    juce::String updateHost; // scheme and host of manifests and installers
    UpdateLimits limits;

    // A key identifier, a 128-digit public key, a known channel and a valid
    // installed version.
    bool isConfigured() const;

    // The configuration this build ships with. The signing key comes from the
    // build (KORVANE_UPDATE_KEY_ID / KORVANE_UPDATE_PUBLIC_KEY); without one,
    // updates stay "not configured".
    static UpdateConfiguration getDefault();
};

constexpr const char* defaultUpdateHost = "https://updates.brindlemillaudio.com";
constexpr const char* makerWebAddress = "https://www.brindlemillaudio.com";
} // namespace kvane::services::distribution
