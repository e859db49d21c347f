#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kvane::platform
{
// What the fault handler learns about one synchronous fault signal.
struct FaultInfo
{
    int signal = 0;                       // SIGSEGV, SIGBUS, SIGILL or SIGFPE
    std::uintptr_t instructionAddress = 0; // where the faulting instruction is
    bool stackOverflow = false;            // a SIGSEGV whose address lies at the stack pointer
};

// Called from inside the signal handler: only async-signal-safe work.
using FaultCallback = void (*) (const FaultInfo&) noexcept;

// Installs handlers for SIGSEGV, SIGBUS, SIGILL and SIGFPE that call the
// callback and then hand the signal to whatever handled it before (or to the
// default action, which ends the process by that signal). The calling thread
// gets an alternate signal stack when it has none, so a stack overflow on it
// can still be reported. Signals sent by other processes are passed on
// untouched. False when no handler could be installed.
bool installFaultHandlers (FaultCallback callback);

// Stops calling the callback and restores the previous handlers where ours
// is still the one installed (a handler chained on top of ours keeps ours).
void removeFaultHandlers();

// A signal stack mapped ahead of time for a thread that may not allocate when
// it takes one: the audio thread, which is the host's. Without an alternate
// stack, a stack overflow on a thread cannot run the handler at all.
class PreparedSignalStack
{
public:
    PreparedSignalStack();  // maps the memory: never on the audio thread
    ~PreparedSignalStack(); // unmaps it unless a thread took it (that thread keeps it while it lives)

    // Gives the calling thread this stack when it has none. No allocation and
    // no lock; the system calls run only when the calling thread differs from
    // the one before, so a steady audio thread pays one comparison per block.
    void offerToThisThread() noexcept;

    PreparedSignalStack (const PreparedSignalStack&) = delete;
    PreparedSignalStack& operator= (const PreparedSignalStack&) = delete;

private:
    void* memory = nullptr;
    std::atomic<bool> taken { false };
    std::atomic<unsigned long> lastThread { 0 };
};

// For the run of a thread Korvane starts: gives the thread its own alternate
// stack when it has none, and takes it away and frees it at the end of scope.
class ScopedThreadSignalStack
{
public:
    ScopedThreadSignalStack();
    ~ScopedThreadSignalStack();

    ScopedThreadSignalStack (const ScopedThreadSignalStack&) = delete;
    ScopedThreadSignalStack& operator= (const ScopedThreadSignalStack&) = delete;

private:
    void* memory = nullptr;
};

// The range [start, end) of the loaded object (executable or shared object)
// that holds the given address.
bool findModuleRange (const void* address, std::uintptr_t& start, std::uintptr_t& end);

// Kernel thread id; async-signal-safe.
std::uint64_t currentThreadIdForReport() noexcept;

// Opens a new file for appending; fails when the name exists. -1 on failure.
int createNewFileForAppend (const char* path) noexcept;

// One write(2) call (retried on EINTR); async-signal-safe.
void writeBytes (int fd, const char* data, std::size_t size) noexcept;

void closeFile (int fd) noexcept;
} // namespace kvane::platform
