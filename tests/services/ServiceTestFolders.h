#pragma once

#include "platform/AppDataPaths.h"

#include <juce_core/juce_core.h>

namespace kvane::test
{
// A fresh folder under the test run's private application-data root.
inline juce::File makeServiceTestFolder (const juce::String& purpose)
{
    auto folder = platform::getUserApplicationDataRoot().getChildFile ("ServiceTests").getChildFile (purpose + "-" + juce::Uuid().toString().substring (0, 8));
    folder.createDirectory();
    return folder;
}
} // namespace kvane::test
