#pragma once

#include <atomic>
#include <cstdint>

namespace kvane
{
// The processor's guarded copy of the scene block of the engine snapshot.
// changeCounter is odd while the HOME page edits scenes.
struct EngineParameterCache
{
    std::atomic<std::uint64_t> changeCounter { 0 };
};
} // namespace kvane
