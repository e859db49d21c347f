#pragma once

#include "content/KorvanePresetLibrary.h"

#include <array>

// The character layer of the classic built-in presets: what differs per preset
// as one table row; the rest follows fixed rules (CharacterLayer.cpp).
namespace kvane
{
struct CharacterRow
{
    const char* name;
    int firstRoute;  // r1: the first route after the core list's own
    int lastRoute;   // the block's last route; the vibrato layer starts after it
    int effectCode;  // slot 7: 12 Vadev Azedaza, 13 Ferrix, 14 Thermion (FxKind + 1)
    float effectMix;
    std::array<std::array<float, 2>, 3> slots; // slots 1-3: {type code, mix}; code 0 = slot not used
    std::array<int, 8> fxOrder;
    float sceneLevel; // k
    // Slot 7's own settings, by kind:
    //   Vadev Azedaza: twist, body Hz, bite, coupling, character
    //   Ferrix:        metal, tone Hz, attack, raw, -
    //   Thermion:      heat, body, pressure, tone Hz, keep low
    std::array<float, 5> effect;
    float eqInputDb, eqOutputDb;
    float lfo4RateHz;
    float lfo4EffectAmount;    // r1 + 2: LFO 4 (through Macro 2) on the effect
    float lfo4WavetableAmount; // r1 + 3: LFO 4 (through Macro 2) on the wavetable position
    float dnaGrain, dnaMotion, dnaMass;
    float nebulaAmount, nebulaSize, nebulaSpread, nebulaTravel;
    float sculptAmount;
};

const CharacterRow* findCharacterRow (const char* name) noexcept;

void applyCharacterLayer (KorvanePresetLibrary::FactoryPresetDefinition& definition, const CharacterRow& row);
} // namespace kvane
