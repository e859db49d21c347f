// Character layer of the classic built-in presets: envelope curves, an FX rack
// (delay, reverb, a character effect in slot 7 and an EQ in slot 8), LFO
// rates, the routes that give the eight macros their jobs, the TONE and FX
// scenes, the timbre colour and the layout. The block is written in byte order
// of the id.

#include "content/factory/CharacterLayerTable.h"
#include "content/factory/FactoryPresetLayers.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kvane
{
namespace
{
using Definition = KorvanePresetLibrary::FactoryPresetDefinition;

// Slot type codes as the table and the rack code use them. They are small whole numbers, so the
// exact float comparisons with them further down hold.
constexpr float delay = 5, reverb = 6, chorus = 3, distortion = 2, phaser = 4;
constexpr int reactor = 12, ferrix = 13, thermion = 14;
// Holds each of 0 to 7 once and ends in 7, as do the orders written out in the rows below. Keep
// both when adding a row.
constexpr std::array<int, 8> usualOrder { 2, 3, 4, 5, 6, 0, 1, 7 };
// Both effects start at mix 0: they sit enabled in slots 1 and 2 until the Echo and Space routes
// open them. The zero code in the third pair leaves slot 3 unwritten.
constexpr std::array<std::array<float, 2>, 3> delayReverb { { { delay, 0 }, { reverb, 0 }, { 0, 0 } } };

// clang-format off
const CharacterRow rows[] = {
    // name                     r1 last kind     mix  slots 1-3                                      fxOrder                       k   slot 7                        EQ in/out   LFO4   fx  wt   grain motion mass  nebula: amt size spread travel  sculpt
    { "ZBQ Wide Saw",            1, 10, reactor,  21, delayReverb,                                     usualOrder,                   4, { 44,  760, 20, 12, 1 },     24, 1.59f, 0.456f, 11,  7,    5,  5, 0.75f,   0, 54, 46, 40,  14 },
    { "Neon Bass",               1, 10, reactor,  32, delayReverb,                                     usualOrder,                   6, { 36,  180, 34, 18, 1 },      12.93f, 12,  0.233f,  6,  4,    3,  2, 18,      0, 30, 20, 20,  10 },
    { "Dark Reactor Pad",        2, 11, reactor,  18, delayReverb,                                     usualOrder,                   3, { 52,  520, 14, 22, 1 },      10.73f, 12, 0.117f, 13,  9,    8, 22,  6,     18, 78, 70, 56,  26 },
    { "Sync Vector Lead",        1, 10, reactor,  18, delayReverb,                                     usualOrder,                   3, { 40, 1200, 28, 10, 1 },      13.08f, 12,  0.52f,   7,  4,    4,  6,  2,      0, 46, 40, 30,  12 },
    { "Analog Brass",            1, 10, reactor,  27, delayReverb,                                     usualOrder,                   6, { 34,  640, 24, 14, 1 },      6.8f, 12,  0.31f,   5, 3.5f,  6,  4,  8,      0, 50, 44, 28,  16 },
    { "Metal Keys",              1, 10, ferrix,   18, delayReverb,                                     usualOrder,                   3, { 58, 2400, 62, 30, 0 },      9.48f, 12, 0.38f,   8,  5,   10,  6,  0,      6, 52, 48, 34,  18 },
    { "Comb Pluck",              1, 10, ferrix,   18, delayReverb,                                     usualOrder,                   3, { 48, 1400, 72, 24, 0 },      12.96f, 12,     0.42f,   6,  3,   12,  4,  3,      4, 44, 40, 30,  12 },
    { "PWM Motion",              2, 12, reactor,  15, delayReverb,                                     usualOrder,                   2, { 46,  820, 18, 16, 1 },      0, 10.32f,  0.682f,  9,  6,    4, 18,  2,      8, 50, 52, 48,  18 },
    { "Glass Motion",            2, 11, ferrix,   27, delayReverb,                                     usualOrder,                   6, { 54, 3200, 40, 18, 0 },      21.87f, 12, 0.27f,  10,  8,    6, 16,  0,     14, 64, 60, 50,  20 },
    { "Pressure Sweep",          3, 12, reactor,  15, delayReverb,                                     usualOrder,                   2, { 42,  700, 22, 12, 1 },      4.55f, 12,  0.35f,   6,  4,    4,  8,  4,      0, 48, 40, 32,  14 },
    { "Sub Gravity",             1,  9, thermion,  9, delayReverb,                                     usualOrder,                   4, { 30,   62, 22, 3600, 1 },     4.15f, 12,  0.15f, 2.5f, 0,    0,  0, 40,      0, 24, 10, 10,   0 },
    { "Nuclear Atmosphere",      3, 12, reactor,  21, delayReverb,                                     usualOrder,                   4, { 58,  460, 16, 26, 2 },      24, 12,    0.14f,  12,  9,   14, 24,  4,     24, 84, 76, 62,  30 },
    { "Wide Chorus Heaven",      1, 10, thermion, 18, { { { chorus, 36 }, { reverb, 28 }, { delay, 0 } } }, { 0, 6, 1, 3, 4, 5, 2, 7 }, 3, { 24,   40, 18, 9000, 0 },     9.83f, 12, 0.19f,   8,  6,    4, 14,  2,     20, 80, 82, 48,  24 },
    { "Tape Space Bass",         1, 10, thermion, 23, { { { distortion, 32 }, { delay, 14 }, { reverb, 0 } } }, { 0, 6, 1, 3, 4, 5, 2, 7 }, 3, { 46,   58, 30, 4200, 1 }, 4.55f, 12,     0.21f,   5,  3,   10,  4, 22,      0, 36, 24, 24,  20 },
    { "Vadev Azedaza",           1, 11, reactor,  18, { { { phaser, 38 }, { delay, 0 }, { reverb, 0 } } }, { 0, 3, 4, 5, 6, 1, 2, 7 }, 3, { 60,  900, 26, 20, 2 },     5.33f, 12,  0.6f,   10,  6,    6, 16,  2,      6, 50, 56, 44,  18 },
    { "Cathedral Glass",         1, 10, ferrix,   24, { { { reverb, 42 }, { delay, 0 }, { 0, 0 } } },   { 6, 0, 2, 3, 4, 5, 1, 7 },   5, { 50, 3600, 30, 14, 0 },      4.13f, 12,    0.13f,   9,  7,    8, 12,  0,     26, 90, 84, 58,  28 },
    { "Macro Morph Performance", 3, 12, reactor,  15, delayReverb,                                     usualOrder,                   2, { 40,  680, 22, 14, 1 },      4.51f, 12,  0.4f,    8,  5,    4, 10,  4,      0, 48, 44, 36,  14 },
    { "Nuclear Sequence",        2, 12, reactor,  24, delayReverb,                                     usualOrder,                   5, { 48,  880, 30, 18, 1 },      8.66f, 12,  0.58f,   9,  5,    6, 14,  4,      6, 50, 48, 40,  16 },
    { "One Finger Minor 7",      1, 10, reactor,  27, delayReverb,                                     usualOrder,                   6, { 38,  700, 20, 14, 1 },      0, 9.39f,  0.29f,   7,  5,    5,  8,  4,      8, 58, 54, 36,  16 },
    { "Nuclear Sequence 32",     2, 12, reactor,  24, delayReverb,                                     usualOrder,                   5, { 50,  940, 32, 18, 1 },      5.69f, 12,  0.62f,  10,  5,    6, 16,  4,      6, 50, 50, 42,  16 },
    { "Four Source Foundation",  1, 10, reactor,  24, delayReverb,                                     usualOrder,                   5, { 36,  620, 18, 16, 1 },      7.55f, 12,  0.26f,   6,  5,    4,  8,  6,      6, 56, 58, 40,  16 },
    { "Rizovi Dire Morph",       1, 10, reactor,  27, delayReverb,                                     usualOrder,                   6, { 40,  760, 20, 14, 1 },      6.7f, 12,  0.24f,   7,  6,    5, 12,  4,     10, 60, 62, 50,  18 },
    { "Vector Orbit Motion",     1, 10, reactor,  18, delayReverb,                                     usualOrder,                   3, { 42,  800, 18, 14, 1 },      7.03f, 12,  0.33f,   8,  6,    5, 14,  4,      8, 56, 60, 52,  18 },
    { "MSEG Vector Sweep",       2, 11, reactor,  15, delayReverb,                                     usualOrder,                   2, { 44,  720, 20, 16, 1 },      3.39f, 12,  0.36f,   8,  6,    5, 14,  4,      8, 56, 58, 50,  18 },
};
// clang-format on

bool named (const char* name, std::initializer_list<const char*> names)
{
    // Exact, case-sensitive match. A preset renamed in the table but not in these lists silently
    // falls back to the general values.
    for (auto* n : names)
        if (std::strcmp (name, n) == 0)
            return true;
    return false;
}

// Picks the slow envelope curves, the long LFO 4 fade-in, noise type 1, sculpt mode 2 and the
// vector drift. Names with "Pad" or "Motion" in them get nothing by that alone.
bool isPadVariant (const char* name)
{
    return named (name, { "Dark Reactor Pad", "Nuclear Atmosphere", "Wide Chorus Heaven", "Cathedral Glass" });
}

// Selects the lower Echo and Space amounts, the smaller FX scene values and the timbre's keep-low
// switch.
bool isFocusedBass (const char* name) { return named (name, { "Neon Bass", "Sub Gravity", "Tape Space Bass" }); }

// The four presets with a looping ENV 3 on the cutoff; their index in the
// per-preset ENV 3 values below.
int loopingEnv3Index (const char* name)
{
    // The order is shared with env3Amount, attack and decay in applyCharacterLayer. "Nuclear
    // Sequence" gives 2, hence amount 8, attack 17 ms and decay 265 ms. A name added here needs a
    // value in each of those arrays and a higher loop limit.
    const char* names[] = { "PWM Motion", "Vadev Azedaza", "Nuclear Sequence", "Nuclear Sequence 32" };
    for (int i = 0; i < 4; ++i)
        if (std::strcmp (name, names[i]) == 0)
            return i;
    // Callers test for >= 0 before using the result as an array index.
    return -1;
}

// The groups do not follow isFocusedBass: "Tape Space Bass" gets 212.5 ms, while the two other
// basses get 102 ms. A name in no group, such as "Dark Reactor Pad", gets 250 ms.
float env2ReleaseMs (const char* name)
{
    if (named (name, { "Neon Bass", "Sub Gravity" }))
        return 102;
    if (named (name, { "Sync Vector Lead" }))
        return 204;
    if (named (name, { "PWM Motion", "Pressure Sweep", "Tape Space Bass", "Vadev Azedaza", "Macro Morph Performance",
                       "Nuclear Sequence", "Nuclear Sequence 32", "Four Source Foundation", "MSEG Vector Sweep" }))
        return 212.5f;
    return 250;
}

// Gives the word that follows "fx" in the ids of the older chain. Each type code used in slots 1-3
// needs a word here, because the caller builds its id prefix from the result without a null check.
const char* fxKindWord (float code)
{
    if (code == chorus) return "Chorus";
    if (code == reverb) return "Reverb";
    if (code == distortion) return "Dist";
    if (code == delay) return "Delay";
    if (code == phaser) return "Phaser";
    return nullptr;
}

// Returns the first entry with this id, or null if the core list has none. The pointer leads into
// definition.overrides, so it must not be used after that list has been added to.
const float* coreValue (const Definition& definition, const char* id)
{
    for (const auto& o : definition.overrides)
        if (o.id == id)
            return &o.value;
    return nullptr;
}

// Gathers the writes so that the definition stays untouched while the core values are still being
// read. The same id may be set twice: the later value wins, because the sort is stable and
// setOverrides works through the entries in turn.
struct Block
{
    std::vector<std::pair<juce::String, float>> entries;

    void set (const juce::String& id, float value) { entries.emplace_back (id, value); }
    // Builds the id from the route number: route (5, "Amount", 24) sets "mod5Amount".
    void route (int n, const char* suffix, float value) { set ("mod" + juce::String (n) + suffix, value); }
};
} // namespace

// Null means the preset has no character layer. applyFactoryPresetLayers then tries the shared
// macro layer, and vibratoRoute uses the row's lastRoute to find its first free route. The name
// itself must not be null; the pointer returned leads into the constant table.
const CharacterRow* findCharacterRow (const char* name) noexcept
{
    for (const auto& row : rows)
        if (std::strcmp (row.name, name) == 0)
            return &row;
    return nullptr;
}

// Adds the layer to a definition that already holds its core sound, since LFO rates, rack settings
// and scenes are derived from it. All overrides go through one block that is written near the end;
// the macro names, effect order and layout flag are set directly.
void applyCharacterLayer (Definition& definition, const CharacterRow& row)
{
    const char* name = row.name;
    const bool pad = isPadVariant (name), bass = isFocusedBass (name);
    const bool subGravity = std::strcmp (name, "Sub Gravity") == 0;
    const bool tapeSpace = std::strcmp (name, "Tape Space Bass") == 0;
    const int env3 = loopingEnv3Index (name);
    Block b;

    // 1. Envelope curves: pads swell and let go slowly, the rest snap.
    b.set ("env2DecayCurve", 30);
    b.set ("env2ReleaseCurve", 25);
    b.set ("ampEnvAttackCurve", pad ? 18.0f : -10.0f);
    // This group cuts across the pad and bass lists: "Wide Chorus Heaven" is the one pad in it,
    // and "Neon Bass" stays at 34.
    b.set ("ampEnvDecayCurve", named (name, { "Sub Gravity", "Tape Space Bass", "Wide Chorus Heaven" }) ? 22.0f : 34.0f);
    b.set ("ampEnvReleaseCurve", pad ? 18.0f : 28.0f);
    b.set ("env2AttackCurve", pad ? 22.0f : -12.0f);
    b.set ("env2Velocity", pad ? 16.0f : 28.0f);
    b.set ("env2ReleaseMs", env2ReleaseMs (name));

    // 2. The rack: slots 1-3, the character effect in 7, the EQ in 8.
    b.set ("fxRackMode", 1);
    // Slot numbers counted from 1, found while the slots are written and used later to aim the
    // Echo and Space routes. 0 stands for not found; every row in the table holds both kinds.
    int delaySlot = 0, reverbSlot = 0;
    for (int s = 0; s < 3; ++s)
    {
        const auto [code, mix] = row.slots[(size_t) s];
        // A zero code writes nothing for the slot, so whatever the core list says about it stays.
        if (code == 0)
            continue;
        const auto slot = "fxSlot" + juce::String (s + 1);
        b.set (slot + "TypeCode", code);
        b.set (slot + "Enabled", 1);
        b.set (slot + "Mix", mix);
        if (code == delay) delaySlot = s + 1;
        if (code == reverb) reverbSlot = s + 1;

        // A core sound written for the older fixed chain keeps its settings in
        // the rack slot of that kind (enable and mix are the slot's own above).
        const auto word = juce::String ("fx") + fxKindWord (code);
        // Dropping the first two characters keeps the kind word: with a delay in slot 1,
        // "fxDelayFeedback" becomes "fxSlot1DelayFeedback". The older entry stays in the list as
        // well.
        for (const auto& o : definition.overrides)
            if (o.id.startsWith (word) && o.id != word + "Enabled" && o.id != word + "Mix")
                b.set (slot + o.id.substring (2), o.value);
    }
    if (std::strcmp (name, "Wide Chorus Heaven") == 0)
    {
        // Set after the copied core settings, so these values win over a copy with the same id.
        // The slot numbers rely on this preset's row having the chorus in slot 1 and the reverb in
        // slot 2.
        b.set ("fxSlot1ChorusFeedback", 10);
        b.set ("fxSlot2ReverbPreDelayMs", 12);
    }
    if (tapeSpace)
    {
        // Relies in the same way on distortion in slot 1 and delay in slot 2 of this row.
        b.set ("fxSlot1DistOutputDb", 0);
        b.set ("fxSlot2DelayCrossFeedback", 12);
    }

    b.set ("fxSlot7TypeCode", (float) row.effectCode);
    b.set ("fxSlot7Enabled", 1);
    b.set ("fxSlot7Mix", row.effectMix);
    b.set ("fxSlot7OutputDb", -1.5f);
    // The five numbers change meaning with the effect kind, so a row's effectCode cannot be
    // changed without rewriting them.
    const auto& e = row.effect;
    if (row.effectCode == reactor)
    {
        b.set ("fxSlot7ReactorTwist", e[0]);
        b.set ("fxSlot7ReactorBodyHz", e[1]);
        b.set ("fxSlot7ReactorBite", e[2]);
        b.set ("fxSlot7ReactorCoupling", e[3]);
        b.set ("fxSlot7ReactorCharacter", e[4]);
        b.set ("fxSlot7ReactorKeepLow", 1);
        b.set ("fxSlot7ReactorQuality", 1);
    }
    else if (row.effectCode == ferrix)
    {
        // Ferrix has four settings of its own; the fifth number of its rows is not read.
        b.set ("fxSlot7FerrixMetal", e[0]);
        b.set ("fxSlot7FerrixToneHz", e[1]);
        b.set ("fxSlot7FerrixAttack", e[2]);
        b.set ("fxSlot7FerrixRaw", e[3]);
        b.set ("fxSlot7FerrixKeepLow", 1);
        b.set ("fxSlot7FerrixQuality", 1);
    }
    else
    {
        b.set ("fxSlot7ThermionHeat", e[0]);
        b.set ("fxSlot7ThermionBody", e[1]);
        b.set ("fxSlot7ThermionPressure", e[2]);
        b.set ("fxSlot7ThermionToneHz", e[3]);
        // Here keep-low comes from the row, where the other two kinds fix it at 1: it is 1 for the
        // two basses and 0 for "Wide Chorus Heaven".
        b.set ("fxSlot7ThermionKeepLow", e[4]);
        b.set ("fxSlot7ThermionMode", 0);
    }
    b.set ("fxSlot8TypeCode", 9);
    b.set ("fxSlot8Mix", 100);
    b.set ("fxSlot8InputDb", row.eqInputDb);
    b.set ("fxSlot8OutputDb", row.eqOutputDb);

    // 3. LFOs on their free-running second rate; LFO 4 is the slow motion source.
    const auto* lfo1 = coreValue (definition, "lfo1RateHz");
    const auto* lfo2 = coreValue (definition, "lfo2RateHz");
    // The switches set below move the LFOs to the second rate, so the core rates are copied over
    // to keep their speed. The fallbacks apply when the core list names no rate.
    b.set ("lfo1RateHz2", lfo1 != nullptr ? *lfo1 : 1.0f);
    b.set ("lfo2RateHz2", lfo2 != nullptr ? *lfo2 : 0.35f);
    // The vibrato layer, which runs afterwards, replaces this with 5.2 Hz. "Pressure Sweep" has no
    // vibrato layer and keeps 0.18 Hz.
    b.set ("lfo3RateHz2", 0.18f);
    for (auto* id : { "lfo1UseRateHz2", "lfo2UseRateHz2", "lfo3UseRateHz2", "lfo4UseRateHz2" })
        b.set (id, 1);
    b.set ("lfo4Wave", 1);
    b.set ("lfo4Retrigger", 0);
    b.set ("lfo4Scope", 0);
    b.set ("lfo4SyncDivision", 21);
    b.set ("lfo4RateHz2", row.lfo4RateHz);
    b.set ("lfo4FadeInMs", pad ? 1400.0f : 90.0f);
    b.set ("lfo4SlewMs", env3 >= 0 ? 55.0f : 14.0f);
    // The four presets with a looping ENV 3 tie LFO 4 to the tempo, using the division set above.
    // The row's rate in Hz is written either way.
    b.set ("lfo4TempoSync", env3 >= 0 ? 1.0f : 0.0f);
    b.set ("lfo4WaveExtension", env3 >= 0 ? 2.0f : 0.0f);

    // 4. Routes from r1 upwards. The first three drive the character effect
    // (FX target code + 1 in FxTargetCode); Echo and Space follow the slot of
    // their effect through the older FxTarget code (slot s's mix is 3 s).
    int n = row.firstRoute;
    // Writes both target fields and the destination each time, so a route aims at one thing: an
    // effect parameter with destination 0, or a destination with fxCode 0.
    const auto fullRoute = [&b] (int route, float source, float via, float destination, float fxCode, float amount) {
        b.route (route, "Source", source);
        b.route (route, "Via", via);
        b.route (route, "Destination", destination);
        b.route (route, "FxTarget", 0);
        b.route (route, "FxTargetCode", fxCode);
        b.route (route, "Amount", amount);
        b.route (route, "Enabled", 1);
        b.route (route, "SmoothingMs", 18);
    };
    // Macro N is source N + 7, as in addFactoryMacroRoute. So 10 is macro 3, 14 is macro 7, and 9
    // as the via makes the Motion macro control how far LFO 4 reaches.
    const float macro2 = 9, lfo4 = 29;
    if (row.effectCode == reactor)
    {
        // Macro 3 and LFO 4 share target 50, so the Motion macro adds movement around the value
        // macro 3 sets. Macro 7 takes the second target.
        fullRoute (n++, 10, 0, 0, 50, 38);
        fullRoute (n++, 14, 0, 0, 52, 19);
        fullRoute (n++, lfo4, macro2, 0, 50, row.lfo4EffectAmount);
    }
    else if (row.effectCode == ferrix)
    {
        fullRoute (n++, 10, 0, 0, 82, 36);
        fullRoute (n++, 14, 0, 0, 85, 21);
        // Unlike the other two kinds, LFO 4 moves a different target (83) from the one macro 3
        // drives (82).
        fullRoute (n++, lfo4, macro2, 0, 83, row.lfo4EffectAmount);
    }
    else
    {
        fullRoute (n++, 10, 0, 0, 114, subGravity ? 28.0f : 42.0f);
        // The second route starts from macro 4 (Body) here, not from macro 7 (Drive) as for the
        // other two kinds.
        fullRoute (n++, 11, 0, 0, 115, (subGravity || tapeSpace) ? 10.0f : 16.0f);
        fullRoute (n++, lfo4, macro2, 0, 114, row.lfo4EffectAmount);
    }
    // "Sub Gravity" gets no wavetable route and does not read its row's amount. Its block is one
    // route shorter and ends at 9 where it would otherwise reach 10.
    if (! subGravity)
        fullRoute (n++, lfo4, macro2, named (name, { "Neon Bass", "Tape Space Bass" }) ? 1.0f : 30.0f, 0,
                   row.lfo4WavetableAmount);
    if (env3 >= 0)
    {
        // In the order of loopingEnv3Index. This extra route is why these four rows span eleven
        // routes, for example 2 to 12 for "PWM Motion".
        const float env3Amount[] = { 5, 6, 8, 8 };
        fullRoute (n++, 4, macro2, 3, 0, env3Amount[env3]);
    }
    const float sendAmount = bass ? 15.0f : 24.0f;
    // Source 13 is the Echo macro and 12 the Space macro. With the delay in slot 1 and the reverb
    // in slot 2 the targets are 3 and 6; "Wide Chorus Heaven" has its delay in slot 3, which gives
    // 9.
    for (const auto& [source, slot] : { std::pair<float, int> { 13, delaySlot }, { 12, reverbSlot } })
    {
        b.route (n, "Source", source);
        b.route (n, "Destination", 0);
        b.route (n, "FxTarget", (float) (3 * slot));
        b.route (n, "Amount", sendAmount);
        b.route (n, "SmoothingMs", 18);
        ++n;
    }
    // Macros 1, 4, 7 and 8 on the synth itself. Body or Drive, whichever also feeds the character
    // effect above, thus moves two things at once.
    for (const auto& [source, destination, amount] : { std::tuple<float, float, float> { 8, 3, 15 }, { 11, 34, 12 },
                                                      { 14, 38, 12 }, { 15, 30, 12 } })
    {
        b.route (n, "Source", source);
        b.route (n, "Destination", destination);
        b.route (n, "Amount", amount);
        b.route (n, "SmoothingMs", 18);
        ++n;
    }
    // n is one past the last route written. The vibrato layer starts at lastRoute + 1, so a wrong
    // number in the row would make it overwrite a route of this block or leave a gap. Adding or
    // removing a route above means changing lastRoute in the rows concerned.
    jassert (n - 1 == row.lastRoute);

    // 5. TONE and FX scenes, from the core sound's position, cutoff and drive.
    const auto* wp = coreValue (definition, "wavetablePosition");
    const auto* cp = coreValue (definition, "filterCutoffHz");
    const auto* dp = coreValue (definition, "filterDriveDb");
    // Without core values the scenes start from position 0, a cutoff of 18000 Hz and no drive.
    const double w = wp != nullptr ? *wp : 0.0, c = cp != nullptr ? *cp : 18000.0, d = dp != nullptr ? *dp : 0.0;
    const double k = row.sceneLevel;
    const char corners[] = { 'A', 'B', 'C', 'D' };
    // Clamped to 0-100 when written: a position of 10 gives -10, 22, 3 and 36, stored as 0, 22, 3
    // and 36.
    const double tone1[] = { w - 20, w + 12, w - 7, w + 26 };
    // The cap holds back the two corners that open the filter. A cutoff of 9000 Hz gives 5850,
    // 12600, 7650 and 16000, the last cut down from 18000.
    const double tone2[] = { 0.65 * c, std::min (1.4 * c, 16000.0), 0.85 * c, std::min (2.0 * c, 16000.0) };
    const double tone3[] = { 8, 24, 36, 12 }, tone3Sub[] = { 0, 4, 6, 2 };
    const double tone4[] = { d, d + 2, d + 4, d + 1 };
    const double fx1[] = { k, k + 4, k + 10, k + 2 };
    // Rows are FX controls 2 to 4 and columns the corners A to D, hence the [j][i] below: fx[1][2]
    // = 25 becomes "sceneFxC3".
    const double fx[3][4] = { { 8, 14, 24, 30 }, { 14, 19, 25, 36 }, { 18, 24, 32, 44 } };
    const double fxBass[3][4] = { { 3, 8, 12, 18 }, { 0, 2, 4, 7 }, { 0, 4, 7, 10 } };
    for (int i = 0; i < 4; ++i)
    {
        const auto corner = juce::String::charToString (corners[i]);
        b.set ("sceneTone" + corner + "1", (float) std::clamp (tone1[i], 0.0, 100.0));
        b.set ("sceneTone" + corner + "2", (float) tone2[i]);
        b.set ("sceneTone" + corner + "3", (float) (subGravity ? tone3Sub[i] : tone3[i]));
        b.set ("sceneTone" + corner + "4", (float) tone4[i]);
        b.set ("sceneFx" + corner + "1", (float) fx1[i]);
        for (int j = 0; j < 3; ++j)
            b.set ("sceneFx" + corner + juce::String (j + 2), (float) (bass ? fxBass[j][i] : fx[j][i]));
    }

    // 6. Timbre colour.
    b.set ("soundDnaGrain", row.dnaGrain);
    b.set ("soundDnaMotion", row.dnaMotion);
    b.set ("soundDnaMass", row.dnaMass);
    b.set ("soundDnaKeepLow", bass ? 1.0f : 0.0f);
    b.set ("nebulaAmount", row.nebulaAmount);
    b.set ("nebulaSize", row.nebulaSize);
    b.set ("nebulaSpread", row.nebulaSpread);
    b.set ("nebulaTravel", row.nebulaTravel);
    // "Neon Bass" gets type 0 although it counts as a focused bass elsewhere.
    b.set ("noiseType", pad ? 1.0f : (subGravity || tapeSpace) ? 2.0f : 0.0f);
    // "Sub Gravity" writes no sculpt settings, so those of its core list, if it has them, stay.
    if (! subGravity)
    {
        b.set ("vectorSculptMode", (pad || tapeSpace) ? 2.0f : 1.0f);
        b.set ("vectorSculptAmount", row.sculptAmount);
    }

    // 7. Extras: a slow vector drift for the pads, a looping ENV 3 for the
    // four rhythmic presets.
    if (pad)
    {
        const bool slowest = named (name, { "Dark Reactor Pad", "Wide Chorus Heaven" });
        const bool atmosphere = std::strcmp (name, "Nuclear Atmosphere") == 0;
        b.set ("homeSceneBank", 1);
        b.set ("vectorMotionEnabled", 1);
        b.set ("vectorMotionRateMode", 0);
        b.set ("vectorMotionDepthX", 17);
        b.set ("vectorMotionDepthY", 13);
        // Rate and amount rise together: 0.069 Hz with 21, 0.083 Hz with 24, and 0.097 Hz with 27
        // for the remaining pad, "Cathedral Glass".
        b.set ("vectorMotionRateHz", slowest ? 0.069f : atmosphere ? 0.083f : 0.097f);
        b.set ("vectorAmount", slowest ? 21.0f : atmosphere ? 24.0f : 27.0f);
    }
    if (env3 >= 0)
    {
        // Indexed by loopingEnv3Index. Attack, hold and decay add up to 162 ms for "PWM Motion" (8
        // + 9 + 145) and 291 ms for the two sequences.
        const float attack[] = { 8, 11, 17, 17 }, decay[] = { 145, 185, 265, 265 };
        b.set ("env3Loop", 1);
        b.set ("env3HoldMs", 9);
        b.set ("env3Sustain", 0);
        b.set ("env3Velocity", 15);
        b.set ("env3DecayCurve", 38);
        b.set ("env3ReleaseCurve", 22);
        b.set ("env3ReleaseMs", 170);
        b.set ("env3AttackMs", attack[env3]);
        b.set ("env3DecayMs", decay[env3]);
    }

    // Plain byte order puts "mod10Amount" before "mod1Amount", since '0' sorts below 'A'.
    // Stability matters: equal ids keep the order they were set in, so the later value still wins.
    std::stable_sort (b.entries.begin(), b.entries.end(), [] (const auto& x, const auto& y) {
        return std::strcmp (x.first.toRawUTF8(), y.first.toRawUTF8()) < 0;
    });
    // Ids already in the core list keep their place and take the new value; the others are
    // appended in sorted order. The pointers from coreValue must not be used after this call.
    setOverrides (definition, b.entries);

    // 8. Layout: macro 3 carries the name of the character effect's first control.
    const char* third = row.effectCode == reactor ? "Phase" : row.effectCode == ferrix ? "Metal" : "Heat";
    // Entry i names macro i + 1, so the order has to agree with the route sources above: "Space"
    // is fifth, macro 5, source 12.
    definition.macroNames = { "Brightness", "Motion", third, "Body", "Space", "Echo", "Drive", "Contour" };
    definition.fxOrder = row.fxOrder;
    definition.hasLayout = true;
}
} // namespace kvane
