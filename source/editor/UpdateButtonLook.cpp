#include "editor/UpdateButtonLook.h"

#include "ui/Translate.h"

namespace kvane::editor
{
namespace
{
// "UPDATE: 1.0.6" is translated piece by piece where the button draws it.
[[maybe_unused]] constexpr const char* updateLabel = kvane::ui::translatable ("UPDATE");
} // namespace

UpdateButtonLook updateButtonLook (bool hasRelease, bool showNotice, const juce::String& releaseVersion,
                                   const juce::String& installedVersion)
{
    if (hasRelease && showNotice)
        return { "UPDATE: " + releaseVersion, true };
    return { "v" + installedVersion + " / UPDATES", showNotice };
}
} // namespace kvane::editor
