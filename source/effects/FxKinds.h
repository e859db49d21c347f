#pragma once

#include <array>
#include <cstdint>

namespace kvane
{
/** The effect kind an FX slot holds. Kinds 14-29 are the extended kinds, one per
    row of the extended effect descriptor table, in table order. */
enum class FxKind : std::int32_t
{
    Empty = 0,
    Distortion = 1,
    Chorus = 2,
    Phaser = 3,
    Delay = 4,
    Reverb = 5,
    Dimension = 6,
    Flanger = 7,
    ThreeBandEq = 8,
    Compressor = 9,
    Limiter = 10,
    VadevAzedaza = 11, // parameter stem "Reactor"
    Ferrix = 12,
    Thermion = 13,
    Space = 14,
    Echo = 15,
    Pitch = 16,
    Stereo = 17,
    Motion = 18,
    Fuzz = 19,
    LoFi = 20,
    Buffer = 21,
    Spectral = 22,
    Ensemble = 23,
    Sweep = 24,
    Comb = 25,
    ParamEq = 26,
    Dynamics = 27,
    CompV2 = 28,
    LimitV2 = 29
};

inline constexpr int numFxKinds = 30;
inline constexpr int numClassicFxKinds = 14;
inline constexpr int firstExtendedFxKind = 14;
inline constexpr int lastExtendedFxKind = 29;

constexpr bool isExtendedFxKind (int kind) noexcept
{
    return kind >= firstExtendedFxKind && kind <= lastExtendedFxKind;
}

/** Names of the kinds 0-13, indexed by kind ("Empty" .. "THERMION"). */
extern const std::array<const char*, numClassicFxKinds> fxKindNames;

/** The name the editor shows for a kind: kinds 0-11 from fxKindNames, "Ferrix" and
    "Thermion" for 12 and 13, the descriptor title for 14-29, "Empty" otherwise. */
const char* getFxKindDisplayName (int kind) noexcept;

/** The word that slot parameter IDs use for a kind's settings ("Dist", "Reactor",
    "Space", ...); empty for kind 0 and for numbers outside 0-29. */
const char* getFxKindParameterStem (int kind) noexcept;

/** The kind an FX slot holds, from its three stored kind parameters (plain values).

    The newest parameter that is set wins: TypeCode holds kind + 1 (0 = not set;
    codes above 30 are unknown kinds and read as Empty), TypeV2 holds kind + 1 for the
    kinds 0-7 (0 = not set), Type holds the kinds 0-5 directly. So a state saved before
    the newer parameters existed, which restores them at 0, keeps its older kind.
    Values are taken to the nearest integer (halves away from zero); a value that is
    not finite counts as 0. */
FxKind resolveFxSlotKind (float typeCode, float typeV2, float legacyType) noexcept;
} // namespace kvane
