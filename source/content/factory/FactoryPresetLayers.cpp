// The three layers laid over a built-in preset's core list, chosen by its
// name. Inside the character and vibrato blocks the writes run in ascending
// byte order of the id (so "mod10..." precedes "mod9..."): a block is
// collected, sorted and then written, which keeps every definition's list in
// the same order however the block is assembled here.

#include "content/factory/FactoryPresetLayers.h"
#include "content/factory/CharacterLayerTable.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvane
{
namespace
{
using Definition = KorvanePresetLibrary::FactoryPresetDefinition;

bool named (const char* name, std::initializer_list<const char*> names)
{
    for (auto* n : names)
        if (std::strcmp (name, n) == 0)
            return true;
    return false;
}

// A block of writes that are applied in byte order of the id.
struct SortedBlock
{
    std::vector<std::pair<juce::String, float>> entries;

    void set (const juce::String& id, float value) { entries.emplace_back (id, value); }

    void route (int n, const char* suffix, float value) { set ("mod" + juce::String (n) + suffix, value); }

    void writeTo (Definition& definition)
    {
        // Byte order of UTF-8 ids (all ASCII), not a locale or natural order.
        std::stable_sort (entries.begin(), entries.end(), [] (const auto& a, const auto& b) {
            return std::strcmp (a.first.toRawUTF8(), b.first.toRawUTF8()) < 0;
        });
        setOverrides (definition, entries);
    }
};

//==============================================================================
// Shared macro layer of the six engine presets: a delay and a reverb whose mixes
// the Space and Echo macros open, and one route per macro.
constexpr const char* sharedMacroNames[8] = { "Brightness", "Pitch", "Resonance", "Level",
                                              "Space",      "Echo",  "Drive",     "Contour" };

bool hasSharedMacroLayer (const char* name)
{
    return named (name, { "Velvet Voltage", "Hardline Stack", "Electric Alloy", "Operator Glass", "Operator Current",
                          "Hybrid Horizon" });
}

void applySharedMacroLayer (Definition& definition)
{
    static constexpr std::pair<const char*, float> rack[] = {
        { "fxRackMode", 1 },           { "fxSlot1TypeCode", 5 },          { "fxSlot1Enabled", 1 },
        { "fxSlot1Mix", 0 },           { "fxSlot1DelayTempoSync", 0 },    { "fxSlot1DelayTimeLeftMs", 250 },
        { "fxSlot1DelayTimeRightMs", 375 }, { "fxSlot1DelayFeedback", 24 }, { "fxSlot2TypeCode", 6 },
        { "fxSlot2Enabled", 1 },       { "fxSlot2Mix", 0 },
    };
    for (const auto& [id, value] : rack)
        definition.setOverride (id, value);

    struct MacroRoute
    {
        int destination;
        float amount;
        int fxTarget;
    };
    static constexpr MacroRoute routes[8] = {
        { 3, 24, 0 }, { 31, 5, 0 }, { 4, 12, 0 }, { 33, -12, 0 }, { 0, 18, 6 }, { 0, 18, 3 }, { 38, 4, 0 }, { 3, -18, 0 },
    };
    for (int n = 1; n <= 8; ++n)
        addFactoryMacroRoute (definition, n, routes[n - 1].destination, routes[n - 1].amount, routes[n - 1].fxTarget);

    std::copy (std::begin (sharedMacroNames), std::end (sharedMacroNames), definition.macroNames.begin());
    definition.fxOrder = { 0, 1, 2, 3, 4, 5, 6, 7 };
    definition.hasLayout = true;
}

//==============================================================================
// Vibrato layer: LFO 3 as a mod-wheel vibrato on route R, and the mod wheel
// dipping the level on route R + 1. R is the first route the preset leaves free.
int vibratoRoute (const char* name)
{
    if (named (name, { "Init", "Pressure Sweep", "OSC D Filter Check" }))
        return 0;
    if (hasSharedMacroLayer (name))
        return 9;
    if (const auto* row = findCharacterRow (name))
        return row->lastRoute + 1;
    return 0;
}

void applyVibratoLayer (Definition& definition, int r)
{
    SortedBlock block;
    static constexpr std::pair<const char*, float> lfo[] = {
        { "lfo3DelayMs", 0 }, { "lfo3FadeInMs", 40 },   { "lfo3Polarity", 0 },         { "lfo3RateHz2", 5.2f },
        { "lfo3Retrigger", 1 }, { "lfo3Scope", 0 },     { "lfo3SlewMs", 0 },           { "lfo3TempoSync", 0 },
        { "lfo3TransportRetrigger", 0 }, { "lfo3UseRateHz2", 1 }, { "lfo3Wave", 0 },   { "lfo3WaveExtension", 0 },
    };
    for (const auto& [id, value] : lfo)
        block.set (id, value);

    struct Route
    {
        int n, source, via, destination;
        float amount;
    };
    const Route routes[] = { { r, 28, 6, 31, 1.5f }, { r + 1, 6, 0, 33, -12.0f } };
    for (const auto& route : routes)
    {
        block.route (route.n, "Source", (float) route.source);
        block.route (route.n, "Via", (float) route.via);
        block.route (route.n, "Destination", (float) route.destination);
        block.route (route.n, "Amount", route.amount);
        block.route (route.n, "Enabled", 1);
        block.route (route.n, "SmoothingMs", 18);
        for (auto* suffix : { "FxTarget", "FxTargetCode", "FxTargetWide", "SynthTargetCode", "Polarity", "Curve", "CurveMode" })
            block.route (route.n, suffix, 0);
    }
    block.writeTo (definition);
}
} // namespace

//==============================================================================
void setOverrides (KorvanePresetLibrary::FactoryPresetDefinition& definition,
                   const std::vector<std::pair<juce::String, float>>& entries)
{
    // Keys view the ids' own text, which stays put when the vector moves them.
    std::unordered_map<std::string_view, size_t> index;
    index.reserve (definition.overrides.size() + entries.size());
    for (size_t i = 0; i < definition.overrides.size(); ++i)
        index.emplace (definition.overrides[i].id.toRawUTF8(), i); // keeps the first of equal ids
    for (const auto& [id, value] : entries)
    {
        if (const auto found = index.find (id.toRawUTF8()); found != index.end())
        {
            definition.overrides[found->second].value = value;
            continue;
        }
        definition.overrides.push_back ({ id, value });
        index.emplace (definition.overrides.back().id.toRawUTF8(), definition.overrides.size() - 1);
    }
}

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

void applyFactoryPresetLayers (KorvanePresetLibrary::FactoryPresetDefinition& definition)
{
    if (definition.name == nullptr)
        return;
    if (const auto* row = findCharacterRow (definition.name))
        applyCharacterLayer (definition, *row);
    else if (hasSharedMacroLayer (definition.name))
        applySharedMacroLayer (definition);
    if (const int r = vibratoRoute (definition.name); r > 0)
        applyVibratoLayer (definition, r);
}
} // namespace kvane
