#include "engine/sources/OscillatorMath.h"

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
