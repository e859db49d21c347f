#include "services/distribution/UpdateConfiguration.h"

#include "platform/AppDataPaths.h"
#include "services/distribution/ReleaseVersion.h"

// Set by the build only when a release signing key is configured; no key is
// part of the sources.
#ifndef KORVANE_UPDATE_KEY_ID
 #define KORVANE_UPDATE_KEY_ID ""
#endif
#ifndef KORVANE_UPDATE_PUBLIC_KEY
 #define KORVANE_UPDATE_PUBLIC_KEY ""
#endif

namespace kvane::services::distribution
{
bool UpdateConfiguration::isConfigured() const
{
    return keyId.isNotEmpty() && publicKeyHex.length() == 128 && (channel == "stable" || channel == "beta")
           && parseVersion (installedVersion).valid;
}

UpdateConfiguration UpdateConfiguration::getDefault()
{
    UpdateConfiguration c;
    c.installedVersion = JucePlugin_VersionString;
    c.keyId = KORVANE_UPDATE_KEY_ID;
    c.publicKeyHex = KORVANE_UPDATE_PUBLIC_KEY;
    c.channel = "stable";
    c.settingsFolder = platform::getKorvaneDataFolder().getChildFile ("Updates");
    c.updateHost = defaultUpdateHost;
    return c;
}
} // namespace kvane::services::distribution
