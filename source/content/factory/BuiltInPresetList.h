#pragma once

#include <cstddef>

// The 32 built-in presets as data: texts and core override lists, in the
// order that gives each its built-in index. The builder walks this table; the
// layers chosen by name are added on top (FactoryPresetLayers).
namespace kvane
{
struct FactoryCoreOverride
{
    const char* id;
    float value;
};

struct BuiltInPresetRow
{
    const char* name;
    const char* category;
    const char* description;
    const FactoryCoreOverride* overrides;
    std::size_t overrideCount;
};

// Rows in built-in index order (Init first).
const BuiltInPresetRow* builtInPresetRows (std::size_t& count) noexcept;
} // namespace kvane
