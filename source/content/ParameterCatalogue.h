#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The parameter display catalogue: one display record per host parameter,
// sorted by section and then by name. Besides grouping parameters for display
// it is the one canonical order in which the preset library resets, writes,
// captures and varies parameters, which is why it lives below the UI layer and
// includes no component code.
namespace kvane::ui
{
struct ParameterCatalogueEntry
{
    juce::String id;
    juce::String name;        // at most 128 characters
    juce::String section;     // display name of the section
    juce::String label;       // unit label
    juce::String description; // one line
    float defaultValue = 0.0f; // normalised
    int numSteps = 0;
    bool isDiscrete = false;
};

// Rebuilds the catalogue from the processor's parameters that have a string
// id, sorted stably by section, then by name (natural order ignoring case:
// "LFO 2" before "LFO 10"); ties keep the processor's order.
void buildParameterCatalogue (std::vector<ParameterCatalogueEntry>& catalogue, const juce::AudioProcessor& processor);

// The entry with exactly that id, or null.
const ParameterCatalogueEntry* findCatalogueEntry (const std::vector<ParameterCatalogueEntry>& catalogue,
                                                   const juce::String& parameterId);

juce::String sectionDisplayName (const juce::String& parameterId);
juce::String parameterDescription (const juce::String& parameterId, const juce::String& parameterName);
} // namespace kvane::ui
