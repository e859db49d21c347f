#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

// The words in which the audio thread hands hardware XY positions to the
// message thread: a change number in the upper half, the value (0-1, as a
// float) in the lower half, per position group (0-3 scene banks, 4 the plain
// vector) and value (0 X, 1 Y, 2 depth).
namespace kvane::hardwarexy
{
inline std::uint64_t makeWord (std::uint32_t counter, float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return (static_cast<std::uint64_t> (counter) << 32) | bits;
}

inline float wordValue (std::uint64_t word) noexcept
{
    const auto bits = static_cast<std::uint32_t> (word & 0xffffffffu);
    float v;
    std::memcpy (&v, &bits, sizeof v);
    return v;
}

// The parameter a group's value lands in; the depth of the active bank is the
// vector amount itself.
inline juce::String targetParameterId (int group, int value, int activeBank)
{
    if (value < 2)
        return group == 4 ? juce::String (value == 0 ? "vectorX" : "vectorY")
                          : "scenePosition" + juce::String (group) + (value == 0 ? "X" : "Y");
    return group == activeBank ? juce::String ("vectorAmount") : "sceneLayerDepth" + juce::String (group);
}
using Words = std::array<std::atomic<std::uint64_t>, 15>;

// Calls fn (index, target parameter ID, pending word) for every value whose
// pending word differs from its published one.
template <typename Fn>
void forEachUnpublished (const Words& pending, const Words& published, int activeBank, Fn&& fn)
{
    for (int group = 0; group < 5; ++group)
    {
        for (int value = 0; value < 3; ++value)
        {
            const auto index = static_cast<std::size_t> (group * 3 + value);
            const auto word = pending[index].load();
            if (word != published[index].load())
                fn (index, targetParameterId (group, value, activeBank), word);
        }
    }
}
} // namespace kvane::hardwarexy
