#pragma once

#include "content/KorvanePresetLibrary.h"

#include <utility>
#include <vector>

// Helpers the built-in definitions are written with, and the layers that are
// added on top of a preset's own list by its name.
namespace kvane
{
// Route N as a route of macro N: 14 overrides of "mod<N>..." and "macro<N>" 0.
void addFactoryMacroRoute (KorvanePresetLibrary::FactoryPresetDefinition& definition, int route, int destination,
                           float amount, int fxTarget);

// setOverride for each entry in turn (first position kept, value replaced, or
// appended), through one transient index instead of a scan per entry.
void setOverrides (KorvanePresetLibrary::FactoryPresetDefinition& definition,
                   const std::vector<std::pair<juce::String, float>>& entries);

// The character, shared macro and vibrato layers chosen by the preset's name
// (none for a name without a block).
void applyFactoryPresetLayers (KorvanePresetLibrary::FactoryPresetDefinition& definition);
} // namespace kvane
