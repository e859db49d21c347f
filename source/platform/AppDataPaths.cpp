/*
 * Resolves the per-user folders afresh on each call, so a root override takes effect from the next
 * lookup; setter and readers share one folder guarded by a mutex.
 */
#include "platform/AppDataPaths.h"

#include <mutex>

namespace kvane::platform
{
namespace
{
struct RootOverride
{
    std::mutex lock;
    juce::File folder;
};

RootOverride& rootOverride()
{
    // Built on first use, so a call made during another file's static initialisation still finds a
    // constructed mutex.
    static RootOverride instance;
    return instance;
}
} // namespace

juce::File getUserApplicationDataRoot()
{
    auto& o = rootOverride();
    {
        const std::lock_guard<std::mutex> guard (o.lock);
        if (o.folder != juce::File())
            return o.folder;
    }
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getKorvaneDataFolder()
{
    return getUserApplicationDataRoot().getChildFile ("Brindle Mill Audio").getChildFile ("Korvane");
}

void setUserApplicationDataRootOverride (const juce::File& folder)
{
    auto& o = rootOverride();
    const std::lock_guard<std::mutex> guard (o.lock);
    o.folder = folder;
}
} // namespace kvane::platform
