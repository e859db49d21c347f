/*
 * Reduces a filter's raw menu values to one family and one response for the drawings and menus.
 * Values are clamped first, then either the legacy pair is taken as it is or the V2 pair is
 * translated through two tables and checked by typeAcceptsResponse.
 */
#include "ui/FilterType.h"

#include <algorithm>
#include <array>

namespace kvane::ui
{
namespace
{
bool typeAcceptsResponse (int type, int response) noexcept
{
    if (response == 3) // bypass is open to every type
        return true;
    switch (type)
    {
        case 0: return response >= 0 && response <= 5;
        case 1: return response == 0;
        case 2:
        case 4: return response == 0 || response == 1 || response == 2 || response == 4;
        case 3: return response == 7 || response == 8;
        case 5: return response == 6;
        default: return false;
    }
}
} // namespace

EffectiveFilterType resolveFilterType (int model, int mode, int modelV2, int responseV2, bool steep) noexcept
{
    model = std::clamp (model, 0, 3);
    modelV2 = std::clamp (modelV2, 0, 5);
    mode = std::clamp (mode, 0, 3);
    responseV2 = std::clamp (responseV2, 0, 9);

    EffectiveFilterType result;
    if (modelV2 == 0)
    {
        // Legacy values skip the acceptance check, so a legacy comb can carry a low-pass response.
        result.family = model;
        result.response = mode;
        result.legacyModel = true;
        result.steepSlope = model == 1;
        result.menuItemId = model + 1;
        return result;
    }

    // Entry 0 of both tables is never read: zero is handled separately in each case.
    constexpr std::array<int, 6> typeOfModelV2 { 0, 0, 1, 4, 5, 3 };
    constexpr std::array<int, 10> responseOfV2 { 0, 0, 1, 2, 4, 5, 6, 7, 8, 3 };

    result.legacyModel = false;
    result.steepSlope = steep;
    result.menuItemId = modelV2 + 100;
    result.family = typeOfModelV2[static_cast<size_t> (modelV2)];
    const int fallback = result.family == 5 ? 6 : result.family == 3 ? 7 : 0;
    result.response = responseV2 == 0 ? fallback : responseOfV2[static_cast<size_t> (responseV2)];
    // For example, V2 model 2 is the ladder, so a V2 response of 2 (high-pass) is refused and
    // becomes low-pass.
    if (! typeAcceptsResponse (result.family, result.response))
        result.response = fallback;
    return result;
}
} // namespace kvane::ui
