// The built-in preset list. Its position is the built-in index that ids
// ("factory:" + index) and catalogue entries refer to, so presets are only
// ever appended. Init is the parameter defaults with nothing on top.

#include "content/KorvanePresetLibrary.h"
#include "content/factory/FactoryPresetLayers.h"

void KorvanePresetLibrary::FactoryPresetDefinition::setOverride (const juce::String& id, float value)
{
    for (auto& o : overrides)
    {
        if (o.id == id)
        {
            o.value = value;
            return;
        }
    }
    overrides.push_back ({ id, value });
}

void KorvanePresetLibrary::addFactoryPreset (const char* name, const char* category, const char* description,
                                             std::initializer_list<ParameterOverride> list)
{
    FactoryPresetDefinition definition;
    definition.name = name;
    definition.category = category;
    definition.description = description;
    definition.overrides.assign (list.begin(), list.end());
    kvane::applyFactoryPresetLayers (definition);
    factoryPresets.push_back (std::move (definition));
}

void KorvanePresetLibrary::buildFactoryPresets()
{
    factoryPresets.clear();
    addFactoryPreset ("Init", "Init", "Clean default state for sound design.", {});
}
