#pragma once

#include "engine/EngineEvent.h"

#include <array>

namespace kvane
{
// The events of one sample on their way from the arpeggiator to note dispatch.
// Fixed capacity: an append to a full list is dropped.
struct EngineEventList
{
    static constexpr int capacity = 128;

    std::array<EngineEvent, capacity> events {};
    int count = 0;

    void clear() noexcept { count = 0; }

    void add (const EngineEvent& e) noexcept
    {
        if (count < capacity)
            events[(std::size_t) count++] = e;
    }

    const EngineEvent* begin() const noexcept { return events.data(); }
    const EngineEvent* end() const noexcept { return events.data() + count; }
};
} // namespace kvane
