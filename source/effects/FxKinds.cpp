/*
 * Translates effect kind numbers into display names and parameter stems, and a slot's stored
 * parameters into a kind. Both lookups read plain tables for classic kinds, ask the descriptor
 * table for extended ones, and fall back to a neutral string. Resolving a kind rounds each stored
 * float, then tries the newest parameter first.
 */
#include "effects/FxKinds.h"

#include "effects/ExtendedFxDescriptors.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
const std::array<const char*, numClassicFxKinds> fxKindNames {
    "Empty", "Distortion", "Chorus", "Phaser", "Delay", "Reverb", "Dimension",
    "Flanger", "3-Band EQ", "Compressor", "Limiter", "Vadev Azedaza", "FERRIX", "THERMION"
};

namespace
{
constexpr std::array<const char*, numClassicFxKinds> classicParameterStems {
    "", "Dist", "Chorus", "Phaser", "Delay", "Reverb", "Dimension",
    "Flanger", "Eq", "Compressor", "Limiter", "Reactor", "Ferrix", "Thermion"
};

// Stored kind values come from the host or an old state and may be anything;
// the clamp keeps the conversion to an integer defined.
long nearestInteger (float value) noexcept
{
    if (! std::isfinite (value))
        return 0;

    // std::lround has no defined result for values that long cannot hold, so 1.0e9 is cut to
    // 1000000 first.
    return std::lround (std::fmin (std::fmax (value, -1.0e6f), 1.0e6f));
}
} // namespace

const char* getFxKindDisplayName (int kind) noexcept
{
    // Stops at 11 because the table spells kinds 12 and 13 in capitals.
    if (kind >= 0 && kind <= static_cast<int> (FxKind::VadevAzedaza))
        return fxKindNames[static_cast<std::size_t> (kind)];

    if (kind == static_cast<int> (FxKind::Ferrix))
        return "Ferrix";

    if (kind == static_cast<int> (FxKind::Thermion))
        return "Thermion";

    if (isExtendedFxKind (kind))
        return getExtendedFxDescriptor (kind).title;

    return fxKindNames[0];
}

const char* getFxKindParameterStem (int kind) noexcept
{
    if (kind >= 0 && kind < numClassicFxKinds)
        return classicParameterStems[static_cast<std::size_t> (kind)];

    if (isExtendedFxKind (kind))
        return getExtendedFxDescriptor (kind).id;

    return "";
}

FxKind resolveFxSlotKind (float typeCode, float typeV2, float legacyType) noexcept
{
    if (auto code = nearestInteger (typeCode); code > 0)
    {
        code = std::min (code, 255L);
        // Code 13 gives kind 12, Ferrix; code 31 gives Empty at once, without trying the older
        // parameters.
        return code > numFxKinds ? FxKind::Empty : static_cast<FxKind> (code - 1);
    }

    // A stored 12 is held to 8 and gives kind 7, Flanger.
    if (auto v2 = nearestInteger (typeV2); v2 > 0)
        return static_cast<FxKind> (std::min (std::min (v2, 8L) - 1, 7L));

    const auto legacy = nearestInteger (legacyType);
    // A stored 9 is held to 5, Reverb; -3 gives Empty.
    return static_cast<FxKind> (legacy < 0 ? 0L : std::min (legacy, 5L));
}
} // namespace kvane
