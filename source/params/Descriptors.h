#pragma once

#include "params/EffectRows.h"
#include "params/ModulationRows.h"
#include "params/PerformanceRows.h"
#include "params/SourceRows.h"

#include <array>
#include <cstddef>
#include <string_view>

// Every family table, and compile-time reads of one parameter's facts by its ID.
// The engine's defaults and the snapshot fill's limits read the descriptor
// through these, so a range or default is written only in its row; naming an ID
// that no row has fails the build.
namespace kvane::params
{
inline constexpr Rows allFamilies[] {
    // Sources and output.
    oscillatorAndFilterOneRows, voiceAndMasterRows, filterTwoAndRoutingRows, qualityAndFilterModelRows, warpOneTwoRows,
    unisonExtensionRows, oscillatorMemberRows, filterMixRows, filterSplitRows, filterModelV2Rows, noiseTypeRows,
    soundDnaRows, nebulaRows, voiceLimitRows, noiseExtensionRows, finishRows, filterSpreadRows, oscillatorEngineRows,
    fmOperatorGlobalRows, fmOperatorRows, filterSwitchRows, fixedVelocityEnabledRows, fixedVelocityLevelRows,
    // Modulation.
    ampEnvelopeRows, lfoOneTwoEnvelopeTwoThreeRows, pitchBendRows, macroRows, msegRows, scopeRows, lfoThreeFourRows,
    envelopeFourRows, modMidiControllerRows, lfoExtensionRows, envelopeShapeRows, envelopeVelocityRows,
    envelopeRetriggerRows, envelopeLoopRows, msegExtensionRows, midiInputRows, modRouteCoreRows, modRouteDetailRows,
    modRouteCurveModeRows, modRouteFxTargetRows, modRouteFxTargetCodeRows, modRouteFxTargetWideRows,
    modRouteSynthTargetCodeRows,
    // Performance and scenes.
    tempoArpChordRows, sequencerRows, sequencerStepRows, vectorRows, vectorSculptRows, homeSceneBankRows, sceneValueRows,
    sceneModeRows, scenePositionRows, sceneCustomLaneRows, sceneCustomCurveRows, sceneSwitchRows, sceneLayerDepthRows,
    sceneRelativeRows,
    // Effects.
    legacyEffectRows, rackModeRows, rackParallelMixRows, rackLevelRows, levelMatchRows, slotKindAndLevelRows,
    slotClassicKindRows, slotKindV2Rows, slotKindCodeAndEqRows, slotDynamicsRows, slotTempoRows, slotReactorRows,
    slotFerrixThermionRows, slotHoldRows, slotQualityRows,
};

/** The descriptor whose ID (or ID pattern, "osc<N>Gain") is id. */
consteval const Row& descriptor (std::string_view id)
{
    for (const auto& family : allFamilies)
        for (const auto& row : family)
            if (std::string_view (row.id) == id)
                return row;

    throw "no parameter has this ID";
}

// A parameter's default in its own unit, and in the engine's: percent as a
// fraction, milliseconds as seconds, degrees as turns. The quotients are taken
// in single precision, as the engine's own constants are.
consteval float defaultOf (std::string_view id, int member = 0, int inner = 0)
{
    return defaultOf (descriptor (id), member, inner);
}

consteval float defaultFraction (std::string_view id, int member = 0, int inner = 0)
{
    return defaultOf (id, member, inner) / 100.0f;
}

consteval float defaultSeconds (std::string_view id, int member = 0, int inner = 0)
{
    return defaultOf (id, member, inner) / 1000.0f;
}

consteval float defaultTurns (std::string_view id, int member = 0, int inner = 0)
{
    return defaultOf (id, member, inner) / 360.0f;
}

/** The default choice index, integer or switch of a parameter. */
consteval int defaultIndex (std::string_view id, int member = 0, int inner = 0)
{
    return static_cast<int> (defaultOf (id, member, inner));
}

consteval bool defaultOn (std::string_view id)
{
    return defaultOf (id) >= 0.5f;
}

// A parameter's range in its own unit; for a choice with its own items, the
// highest index.
consteval float minimumOf (std::string_view id) { return descriptor (id).minimum; }
consteval float maximumOf (std::string_view id) { return descriptor (id).maximum; }

consteval int lowestOf (std::string_view id) { return static_cast<int> (descriptor (id).minimum); }

consteval int highestOf (std::string_view id)
{
    const auto& row = descriptor (id);

    if (row.kind != Kind::Choice)
        return static_cast<int> (row.maximum);

    if (const auto* numbers = numbersOf (row.list))
        return numbers->highestIndex();

    if (row.items == nullptr)
        throw "a shared choice list has no count here";

    int separators = 0;
    for (const char* c = row.items; *c != 0; ++c)
        separators += *c == '|' ? 1 : 0;
    return separators;
}

/** The voices of each "Polyphony" choice, read from its items ("4|8|16|32|64"). */
inline constexpr auto voiceLimitChoices = [] () consteval
{
    std::array<int, static_cast<std::size_t> (highestOf ("voiceLimit") + 1)> voices {};
    std::size_t choice = 0;
    for (const char* c = descriptor ("voiceLimit").items; *c != 0; ++c)
    {
        if (*c == '|')
            ++choice;
        else
            voices[choice] = voices[choice] * 10 + (*c - '0');
    }
    return voices;
}();
} // namespace kvane::params
