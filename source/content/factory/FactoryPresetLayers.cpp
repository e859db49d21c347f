#include "content/factory/FactoryPresetLayers.h"

namespace kvane
{
void addFactoryMacroRoute (KorvanePresetLibrary::FactoryPresetDefinition& definition, int route, int destination,
                           float amount, int fxTarget)
{
    const auto prefix = "mod" + juce::String (route);
    const std::pair<const char*, float> fields[] = {
        { "Source", static_cast<float> (route + 7) },
        { "Destination", static_cast<float> (destination) },
        { "Amount", amount },
        { "Enabled", 1.0f },
        { "Via", 0.0f },
        { "SmoothingMs", 18.0f },
        { "FxTarget", static_cast<float> (fxTarget) },
        { "FxTargetWide", 0.0f },
        { "FxTargetCode", 0.0f },
        { "SynthTargetCode", 0.0f },
        { "Polarity", 0.0f },
        { "Curve", 0.0f },
        { "CurveMode", 0.0f },
    };
    for (const auto& [suffix, value] : fields)
        definition.setOverride (prefix + suffix, value);
    definition.setOverride ("macro" + juce::String (route), 0.0f);
}

void applyFactoryPresetLayers (KorvanePresetLibrary::FactoryPresetDefinition&)
{
    // The layer blocks arrive with the built-in sound set; Init has none.
}
} // namespace kvane
