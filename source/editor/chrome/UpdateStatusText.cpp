#include "editor/chrome/UpdateStatusText.h"

#include "services/distribution/UpdateStatusTexts.h"
#include "ui/Translate.h"

namespace kvane::editor
{
namespace
{
using kvane::ui::translatable;
namespace texts = kvane::services::distribution::statusTexts;

// The service's sentences, marked here so the catalogue holds them; the
// service layer cannot reach the interface's translation.
const char* const sentences[] = {
    translatable ("Choose Check now to look for an update."),
    translatable ("A verified update is available."),
    translatable ("Verifying the previously downloaded installer..."),
    translatable ("Checking for updates..."),
    translatable ("Another Korvane instance is checking. Please try again shortly."),
    translatable ("Downloading installer. You can continue using Korvane."),
    translatable ("Cancelled. Your installed version has not changed."),
    translatable ("A newer verified update is already available."),
    translatable ("Installer verified and saved. Save your work, close all DAWs and Korvane, then choose Show installer and run it."),
    translatable ("The saved installer is missing or has changed. Download it again to verify it."),
    // Failure causes, each followed by the failure ending.
    translatable ("Could not reach the update server."),
    translatable ("Update information is too large."),
    translatable ("Update response exceeded its limit."),
    translatable ("Update connection was interrupted."),
    translatable ("Unrecognised update information."),
    translatable ("Update signature could not be verified. Nothing was downloaded."),
    translatable ("This update is for a different product, platform or release channel."),
    translatable ("Update information contains invalid release details."),
    translatable ("Could not download the installer."),
    translatable ("Installer size does not match the signed release."),
    translatable ("Could not create the download folder."),
    translatable ("Could not save the installer."),
    translatable ("Installer download exceeded its limit."),
    translatable ("Not enough space to save the installer."),
    translatable ("Installer download was incomplete."),
    translatable ("Installer verification failed. The downloaded file was rejected."),
    translatable ("Could not finish saving the installer."),
};

const char* const failureEnding = translatable ("Your installed version is unchanged. Try again later.");
const char* const upToDateSentence = translatable ("You are up to date (%1).");
const char* const notConfiguredSentence = translatable ("Updates are not configured in this build. Visit %1 for releases.");

// The text between a fixed start and end, or nothing when the text has another form.
bool between (const juce::String& text, const juce::String& start, const juce::String& end, juce::String& middle)
{
    if (text.length() <= start.length() + end.length() || ! text.startsWith (start) || ! text.endsWith (end))
        return false;
    middle = text.substring (start.length(), text.length() - end.length());
    return true;
}
} // namespace

const juce::StringArray& knownUpdateSentences()
{
    static const juce::StringArray list (sentences, (int) std::size (sentences));
    return list;
}

juce::String localiseUpdateStatus (const juce::String& serviceText)
{
    const juce::String ending (texts::failureSuffix); // starts with the space that joins it
    if (serviceText.endsWith (ending) && serviceText.length() > ending.length())
    {
        // The cause is empty only when the service has nothing more to say.
        const auto cause = serviceText.dropLastCharacters (ending.length());
        return localiseUpdateStatus (cause) + " " + kvane::ui::translate (failureEnding);
    }

    juce::String middle;
    if (between (serviceText, "You are up to date (", ").", middle))
        return kvane::ui::translateWithArgs (upToDateSentence, { middle });
    if (between (serviceText, "Updates are not configured in this build. Visit ", " for releases.", middle))
        return kvane::ui::translateWithArgs (notConfiguredSentence, { middle });

    // catalogue: a sentence of the service, every one of them marked in the table above
    return kvane::ui::translate (serviceText);
}
} // namespace kvane::editor
