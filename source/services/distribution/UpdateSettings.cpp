/*
 * Converts the update choices between the settings struct and a small JSON object on disk. Reading
 * is tolerant: a file that yields no object leaves the caller's struct alone, but once an object
 * is found, each field is set from it, with a default where a key is absent.
 */
#include "services/distribution/UpdateSettings.h"

namespace kvane::services::distribution
{
namespace
{
// Accepts integers only: a double, string or missing value leaves out untouched, so callers preset
// it to 0.
bool readInt64 (const juce::var& value, juce::int64& out)
{
    if (value.isInt() || value.isInt64())
    {
        out = static_cast<juce::int64> (value);
        return true;
    }
    return false;
}
} // namespace

void readUpdateSettings (const juce::File& file, juce::int64 nowMs, UpdateSettings& current)
{
    if (file.getSize() > maxSettingsFileBytes)
        return;

    // A missing or empty file parses as nothing, not as an empty object: a
    // folder that cannot be written must not turn the user's choices back
    // into the defaults at every reload.
    const auto parsed = juce::JSON::parse (file.existsAsFile() ? file.loadFileAsString() : juce::String());
    auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return;

    // An absent key does not keep the current value: {"lastCheck": 5} also turns automatic on and
    // empties both versions.
    const auto automatic = object->getProperty ("automatic");
    current.automatic = automatic.isBool() ? static_cast<bool> (automatic) : true;

    juce::int64 lastCheck = 0;
    readInt64 (object->getProperty ("lastCheck"), lastCheck);
    current.lastCheck = lastCheck > nowMs ? 0 : lastCheck;

    current.skippedVersion = object->hasProperty ("skippedVersion") ? object->getProperty ("skippedVersion").toString()
                                                                     : juce::String();
    current.noticeVersion = object->hasProperty ("noticeVersion") ? object->getProperty ("noticeVersion").toString()
                                                                   : juce::String();

    juce::int64 remindUntil = 0;
    readInt64 (object->getProperty ("remindUntil"), remindUntil);
    current.remindUntil = juce::jlimit<juce::int64> (0, nowMs + remindLaterWeekMs, remindUntil);
}

bool writeUpdateSettings (const juce::File& file, const UpdateSettings& settings)
{
    file.getParentDirectory().createDirectory();

    // The var built below takes a counted reference to this object and frees it, so there is no
    // delete.
    auto* object = new juce::DynamicObject();
    object->setProperty ("automatic", settings.automatic);
    object->setProperty ("lastCheck", settings.lastCheck);
    object->setProperty ("skippedVersion", settings.skippedVersion);
    object->setProperty ("remindUntil", settings.remindUntil);
    object->setProperty ("noticeVersion", settings.noticeVersion);

    const auto text = juce::JSON::toString (juce::var (object), false, 15);
    // Line ends are first reduced to "\n"; otherwise an existing "\r\n" would become "\r\r\n". The
    // nullptr makes JUCE leave them as they are.
    return file.replaceWithText (text.replace ("\r\n", "\n").replace ("\n", "\r\n"), false, false, nullptr);
}
} // namespace kvane::services::distribution
