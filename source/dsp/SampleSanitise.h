#pragma once

#include <cstdint>
#include <cstring>

namespace kvane
{
// 0 for zero, subnormal, infinite and not-a-number values, v otherwise. Used on
// every recursive state so a bad sample can neither poison a filter nor drag
// the CPU into denormal arithmetic.
inline float flushToZero (float v) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof bits);
    const auto exponent = bits & 0x7f800000u;
    return (exponent == 0u || exponent == 0x7f800000u) ? 0.0f : v;
}
} // namespace kvane
