#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

namespace kvane
{
// A voice's handle on rows that live in a render call's frame rather than in
// the voice: what is written and read within one call and never carried to
// the next (each sample's values of a run that ends before the call does)
// needs no copy per voice. The voices render one after another on the audio
// thread, so every one of them works in the same few kilobytes of the stack,
// which stay in the cache, instead of each pulling its own rows through it on
// every block. Indexed like the std::array it stands in for; empty (nullptr)
// between calls, where nothing reads it.
template <typename Row, std::size_t count>
struct CallRows
{
    Row* rows = nullptr;

    Row& operator[] (std::size_t i) const noexcept { return rows[i]; }
    Row* data() const noexcept { return rows; }
    static constexpr std::size_t size() noexcept { return count; }
};
} // namespace kvane

// Code written for the std::array takes its length as a tuple size.
template <typename Row, std::size_t count>
struct std::tuple_size<kvane::CallRows<Row, count>> : std::integral_constant<std::size_t, count>
{
};
