/*
 * Keeps the ready-made racks in one constant table and hands them out by reference, so callers
 * share the data and own nothing. Lookup by index goes through the same table.
 */
#include "content/factory/FactoryFxRacks.h"

namespace kvane
{
namespace
{
constexpr int branchA = 0, branchB = 1, post = 2;
constexpr int linear = 0, parallel = 1, sendReturn = 2;
} // namespace

// A rack has room for five slots and those left out are zero, so the count after the list must
// match the entries given.
const std::array<FactoryFxRack, numFactoryFxRacks>& getFactoryFxRacks() noexcept
{
    // Kinds: 14 Space, 15 Echo, 16 Pitch, 17 Stereo, 19 Fuzz, 21 Buffer,
    // 26 ParamEQ, 28 CompV2, 29 LimitV2.
    static const std::array<FactoryFxRack, numFactoryFxRacks> racks { {
        { "Ambient Send",
          { { { 17, 0, branchA }, { 14, 5, branchB }, { 29, 1, post } } },
          3, sendReturn, false },
        { "Drive + POST Master",
          { { { 19, 0, branchA }, { 26, 0, post }, { 28, 1, post }, { 29, 1, post } } },
          4, linear, true },
        { "Parallel Texture",
          { { { 21, 0, branchA }, { 16, 6, branchA }, { 15, 0, branchB }, { 14, 6, branchB }, { 29, 1, post } } },
          5, parallel, false },
    } };
    return racks;
}

const FactoryFxRack& getFactoryFxRack (int index) noexcept
{
    return getFactoryFxRacks()[(std::size_t) (index == 0 || index == 1 ? index : 2)];
}
} // namespace kvane
