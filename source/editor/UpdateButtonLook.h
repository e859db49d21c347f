#pragma once

#include <juce_core/juce_core.h>

namespace kvane::editor
{
// What the version / updates button of the status band shows: the release
// on offer while its notice is due, else the installed version. Highlighted
// buttons take the theme's first accent, the others the secondary text colour.
struct UpdateButtonLook
{
    juce::String text;
    bool highlighted = false;

    bool operator== (const UpdateButtonLook& other) const { return text == other.text && highlighted == other.highlighted; }
};

UpdateButtonLook updateButtonLook (bool hasRelease, bool showNotice, const juce::String& releaseVersion,
                                   const juce::String& installedVersion);
} // namespace kvane::editor
