/*
 * Carries SIGTERM and SIGINT from a signal handler to the message thread through a non-blocking
 * pipe. The constructor opens the pipe, registers its read end with JUCE's event loop and then
 * installs the handlers; the destructor takes these down with the handlers first and the pipe
 * last. The pipe ends, the pending flag and the previous handlers are file-wide because a signal
 * handler receives no object.
 */
#include "platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kvane::platform
{
namespace
{
constexpr int quitSignals[] = { SIGTERM, SIGINT };

// Read by the handler: plain integers and lock-free atomics only.
volatile sig_atomic_t writeEnd = -1;
std::atomic<bool> quitPending { false };
static_assert (std::atomic<bool>::is_always_lock_free);

int readEnd = -1;
struct sigaction previous[std::size (quitSignals)] {};

void onQuitSignal (int signal)
{
    // write can change errno, and the handler may have interrupted code that is about to read it.
    const int savedErrno = errno;
    if (quitPending.exchange (true))
    {
        // Asked again while the orderly quit runs: end now.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset (&fallback.sa_mask);
        sigaction (signal, &fallback, nullptr);
        // The signal is blocked while its own handler runs, so the default action ends the process
        // once the handler returns.
        raise (signal);
    }
    else if (writeEnd >= 0)
    {
        const char byte = 'q';
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    }
    errno = savedErrno;
}
} // namespace

QuitSignalWatch::QuitSignalWatch (std::function<void()> onQuitRequested) : onQuit (std::move (onQuitRequested))
{
    int ends[2];
    // A second watch finds readEnd taken and stays inactive; its destructor then leaves the shared
    // state alone.
    if (readEnd >= 0 || ::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];
    quitPending = false;

    juce::LinuxEventLoop::registerFdCallback (readEnd,
                                              [this] (int fd)
                                              {
                                                  char drain[16];
                                                  while (::read (fd, drain, sizeof (drain)) > 0) {}
                                                  if (onQuit)
                                                      onQuit();
                                              });

    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        struct sigaction ours {};
        ours.sa_handler = onQuitSignal;
        // Restarted system calls: the rest of the program never sees EINTR
        // because of this handler.
        ours.sa_flags = SA_RESTART;
        sigemptyset (&ours.sa_mask);
        sigaction (quitSignals[i], &ours, &previous[i]);
    }
    watching = true;
}

QuitSignalWatch::~QuitSignalWatch()
{
    if (! watching)
        return;
    for (size_t i = 0; i < std::size (quitSignals); ++i)
        sigaction (quitSignals[i], &previous[i], nullptr);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    const int oldWrite = writeEnd;
    writeEnd = -1;
    ::close (oldWrite);
    ::close (readEnd);
    readEnd = -1;
}
} // namespace kvane::platform
