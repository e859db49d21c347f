/*
 * Wraps POSIX getpid and a kill probe behind a 64-bit process identifier.
 */
#include "platform/ProcessInfo.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace kvane::platform
{
std::int64_t currentProcessId()
{
    return static_cast<std::int64_t> (::getpid());
}

ProcessLiveness probeProcess (std::int64_t processId)
{
    // To kill, zero and negative values mean process groups, and larger ones would not fit pid_t.
    if (processId <= 0 || processId > static_cast<std::int64_t> (INT32_MAX))
        return ProcessLiveness::gone;

    // Signal 0 checks existence and permission without delivering anything.
    if (::kill (static_cast<pid_t> (processId), 0) == 0)
        return ProcessLiveness::running;

    return errno == EPERM ? ProcessLiveness::otherUser : ProcessLiveness::gone;
}
} // namespace kvane::platform
