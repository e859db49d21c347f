#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace kvane::services::distribution
{
struct UpdateConfiguration
{
    juce::String installedVersion;
    juce::String keyId;
    juce::String publicKeyHex;
    juce::String channel;
    juce::File settingsFolder;

    // True when the build carries a signing key to verify manifests with.
    bool isConfigured() const { return keyId.length() == 52 && publicKeyHex.length() == 128; }

    // The configuration this build ships with.
    static UpdateConfiguration getDefault();
};

// Finds, downloads and verifies newer releases. One service per process; a
// processor takes its share only when its first editor asks for it.
class UpdateService
{
public:
    explicit UpdateService (UpdateConfiguration configuration);
    ~UpdateService();

    static std::shared_ptr<UpdateService> getShared();

    const UpdateConfiguration& getConfiguration() const noexcept { return configuration; }
    juce::String getStatusText() const;

private:
    UpdateConfiguration configuration;
    juce::CriticalSection stateLock;
    juce::String statusText;
};
} // namespace kvane::services::distribution
