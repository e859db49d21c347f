#pragma once

#include <functional>

namespace kvane::platform
{
// Turns SIGTERM (a desktop logout, a service manager) and SIGINT (Ctrl-C) into
// one call on the message thread, so a program asked to end by a signal
// quits as through its close button: state saved, services shut down.
//
// The handler only writes a byte to a pipe the message loop watches; nothing
// else runs inside it. A second signal before the program has ended is taken
// as "end now": the default action ends the process.
//
// One watch at a time, made and destroyed on the message thread once the
// message loop exists.
class QuitSignalWatch
{
public:
    explicit QuitSignalWatch (std::function<void()> onQuitRequested);
    ~QuitSignalWatch(); // the signals' previous handlers are back

    bool isWatching() const noexcept { return watching; }

    QuitSignalWatch (const QuitSignalWatch&) = delete;
    QuitSignalWatch& operator= (const QuitSignalWatch&) = delete;

private:
    std::function<void()> onQuit;
    bool watching = false;
};
} // namespace kvane::platform
