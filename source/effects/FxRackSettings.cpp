/*
 * Fills new settings records with their starting values and turns stored numbers into record
 * positions and beat lengths. The slot constructor and releaseHolds both write to the per-kind
 * parameter arrays, which extendedFor finds by kind number. Division indices outside the tables
 * get a fixed or clamped result, so the lookups stay in bounds.
 */
#include "effects/FxRackSettings.h"

#include "effects/FxKinds.h"

#include <algorithm>

namespace kvane
{
FxSlotSettings::FxSlotSettings() noexcept
{
    for (int k = 0; k < numExtendedFxKinds; ++k)
    {
        const auto& descriptor = extendedFxDescriptors[(std::size_t) k];
        auto& settings = extended[(std::size_t) k];
        // Entries from parameterCount on keep the zero of their initialiser.
        for (int p = 0; p < descriptor.parameterCount; ++p)
            settings.params[(std::size_t) p] = descriptor.parameters[(std::size_t) p].defaultValue;
    }
}

ExtendedFxSettings& FxSlotSettings::extendedFor (int kindNumber) noexcept
{
    return extended[(std::size_t) std::clamp (kindNumber - firstExtendedFxKind, 0, numExtendedFxKinds - 1)];
}

const ExtendedFxSettings& FxSlotSettings::extendedFor (int kindNumber) const noexcept
{
    return extended[(std::size_t) std::clamp (kindNumber - firstExtendedFxKind, 0, numExtendedFxKinds - 1)];
}

FxRackSettings::FxRackSettings() noexcept
{
    for (int i = 0; i < numFxSlots; ++i)
        fxSlotOrder[(std::size_t) i] = i;
}

int holdParameterIndexOf (int kindNumber) noexcept
{
    switch (static_cast<FxKind> (kindNumber))
    {
        case FxKind::Space: return 6;    // P7 FREEZE
        case FxKind::Buffer: return 5;   // P6 HOLD
        case FxKind::Spectral: return 0; // P1 HOLD
        default: return -1;
    }
}

void FxRackSettings::releaseHolds() noexcept
{
    // Each kind listed here needs an index in holdParameterIndexOf, since its -1 would be cast to
    // a huge subscript.
    for (auto& slot : fxSlots)
        for (const auto kind : { FxKind::Space, FxKind::Buffer, FxKind::Spectral })
            slot.extendedFor ((int) kind).params[(std::size_t) holdParameterIndexOf ((int) kind)] = 0.0f;
}

float syncDivisionBeats (int index) noexcept
{
    if (index < 0)
        return 0.0625f;

    constexpr float base[] { 0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f, 32.0f, 64.0f };
    constexpr float factor[] { 1.0f, 1.5f, 2.0f / 3.0f };
    // Three factors per base: index 4 gives 0.125 * 1.5 = 0.1875 beats, and 32 is the last entry,
    // 64 * 2/3.
    index = std::min (index, 32);
    return base[index / 3] * factor[index % 3];
}

float preDelayDivisionBeats (int index) noexcept
{
    if (index < 0)
        return 0.03125f;
    // The table ends at index 8, 0.125 * 2/3 beats; 9 would read past base.
    if (index >= 9)
        return 0.25f;

    constexpr float base[] { 0.03125f, 0.0625f, 0.125f };
    constexpr float factor[] { 1.0f, 1.5f, 2.0f / 3.0f };
    return base[index / 3] * factor[index % 3];
}
} // namespace kvane
