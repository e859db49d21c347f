#include "engine/sources/OscillatorMath.h"
#include "engine/sources/ShapedLanes.h"

namespace kvane::oscmath
{
namespace
{
std::array<float, sineTableSize + 1> makeSineTable()
{
    constexpr double twoPi = 6.283185307179586476925286766559;
    std::array<float, sineTableSize + 1> table {};
    for (int i = 0; i < sineTableSize; ++i)
        table[(size_t) i] = static_cast<float> (std::sin (twoPi * i / sineTableSize));
    table[sineTableSize] = 0.0f;
    return table;
}
} // namespace

alignas (64) const std::array<float, sineTableSize + 1> sineTable = makeSineTable();
} // namespace kvane::oscmath

namespace kvane::shapedlanes
{
namespace
{
struct Slopes
{
    float entries[2 * oscmath::sineTableSize];
};

Slopes makeSineSlopes()
{
    Slopes slopes {};
    for (int i = 0; i < oscmath::sineTableSize; ++i)
    {
        const float a = oscmath::sineTable[(size_t) i];
        slopes.entries[2 * i] = a;
        slopes.entries[2 * i + 1] = oscmath::sineTable[(size_t) i + 1] - a;
    }
    return slopes;
}

// Defined after the sine table in this one file, so it is made from the
// table's entries once those are in place.
alignas (64) const Slopes slopes = makeSineSlopes();
} // namespace

const float* sineSlopes() noexcept { return slopes.entries; }
} // namespace kvane::shapedlanes
