#include "services/distribution/UpdateService.h"

#include "platform/AppDataPaths.h"
#include "services/SharedServiceHolder.h"

namespace kvane::services::distribution
{
namespace
{
constexpr const char* makerWebAddress = "https://www.brindlemillaudio.com";
}

UpdateConfiguration UpdateConfiguration::getDefault()
{
    UpdateConfiguration c;
    c.installedVersion = JucePlugin_VersionString;
    c.channel = "stable";
    c.settingsFolder = platform::getKorvaneDataFolder().getChildFile ("Updates");
    // No signing key is compiled into this build, so update checks stay off
    // until one is configured.
    return c;
}

UpdateService::UpdateService (UpdateConfiguration configurationToUse)
    : configuration (std::move (configurationToUse))
{
    statusText = configuration.isConfigured()
                     ? juce::String ("Choose Check now to look for an update.")
                     : "Updates are not configured in this build. Visit " + juce::String (makerWebAddress)
                           + " for releases.";
}

UpdateService::~UpdateService() = default;

std::shared_ptr<UpdateService> UpdateService::getShared()
{
    static SharedServiceHolder<UpdateService> holder;
    return holder.get ([] { return std::make_shared<UpdateService> (UpdateConfiguration::getDefault()); });
}

juce::String UpdateService::getStatusText() const
{
    const juce::ScopedLock guard (stateLock);
    return statusText;
}
} // namespace kvane::services::distribution
