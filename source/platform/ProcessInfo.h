#pragma once

#include <cstdint>

namespace kvane::platform
{
// Identifier of the running process.
std::int64_t currentProcessId();

enum class ProcessLiveness
{
    running,
    gone,
    otherUser // exists but belongs to someone we may not signal
};

// Whether the process with the given identifier still runs.
ProcessLiveness probeProcess (std::int64_t processId);
} // namespace kvane::platform
