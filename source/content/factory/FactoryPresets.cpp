// The built-in preset list. Its position is the built-in index that ids
// ("factory:" + index) and catalogue entries refer to, so presets are only
// ever appended. Init is the parameter defaults with nothing on top.

#include "content/KorvanePresetLibrary.h"
#include "content/factory/BuiltInPresetList.h"
#include "content/factory/FactoryPresetLayers.h"

#include <cstring>

void KorvanePresetLibrary::FactoryPresetDefinition::setOverride (const juce::String& id, float value)
{
    // Byte comparison of the UTF-8 texts: exact and case-sensitive like ==, but
    // without decoding each character (the build makes thousands of these scans).
    const char* wanted = id.toRawUTF8();
    for (auto& o : overrides)
    {
        if (std::strcmp (o.id.toRawUTF8(), wanted) == 0)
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
    appendFactoryPreset (std::move (definition));
}

void KorvanePresetLibrary::appendFactoryPreset (FactoryPresetDefinition definition)
{
    kvane::applyFactoryPresetLayers (definition);
    factoryPresets.push_back (std::move (definition));
}

void KorvanePresetLibrary::buildFactoryPresets()
{
    factoryPresets.clear();
    std::size_t count = 0;
    const auto* rows = kvane::builtInPresetRows (count);
    factoryPresets.reserve (count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto& row = rows[i];
        FactoryPresetDefinition definition;
        definition.name = row.name;
        definition.category = row.category;
        definition.description = row.description;
        definition.overrides.reserve (256);
        for (std::size_t j = 0; j < row.overrideCount; ++j)
            definition.overrides.push_back ({ row.overrides[j].id, row.overrides[j].value });
        appendFactoryPreset (std::move (definition));
    }
}
