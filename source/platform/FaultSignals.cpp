#include "platform/FaultSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace kvane::platform
{
namespace
{
constexpr int handledSignals[] = { SIGSEGV, SIGBUS, SIGILL, SIGFPE };
constexpr int signalCount = static_cast<int> (std::size (handledSignals));

struct Installed
{
    struct sigaction previous[signalCount] {};
    bool active[signalCount] {};
};

Installed installed;
std::atomic<FaultCallback> currentCallback { nullptr };

// Large enough for the report writer and the chained handler. Mapped once and
// never unmapped: a thread may keep it registered after this module is
// unloaded, and it must not point into freed memory then.
constexpr std::size_t alternateStackSize = 64 * 1024;
void* alternateStack = nullptr;

int indexOf (int signal) noexcept
{
    for (int i = 0; i < signalCount; ++i)
        if (handledSignals[i] == signal)
            return i;
    return -1;
}

std::uintptr_t instructionPointer (const siginfo_t* info, const void* context) noexcept
{
#if defined(__x86_64__)
    if (context != nullptr)
        return static_cast<std::uintptr_t> (static_cast<const ucontext_t*> (context)->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    if (context != nullptr)
        return static_cast<std::uintptr_t> (static_cast<const ucontext_t*> (context)->uc_mcontext.pc);
#endif
    // SIGILL, SIGFPE and SIGBUS report the instruction here; SIGSEGV reports
    // the data address, the nearest we have without a context.
    return reinterpret_cast<std::uintptr_t> (info->si_addr);
}

bool faultAtStackPointer (const siginfo_t* info, const void* context) noexcept
{
#if defined(__x86_64__)
    if (info->si_signo != SIGSEGV || context == nullptr)
        return false;
    const auto sp = static_cast<std::uintptr_t> (static_cast<const ucontext_t*> (context)->uc_mcontext.gregs[REG_RSP]);
    const auto address = reinterpret_cast<std::uintptr_t> (info->si_addr);
    const auto distance = address > sp ? address - sp : sp - address;
    return distance < 64 * 1024;
#else
    return false;
#endif
}

void passOn (int signal, siginfo_t* info, void* context) noexcept
{
    const int index = indexOf (signal);
    const struct sigaction& previous = installed.previous[index];
    const bool sentByProcess = info != nullptr && info->si_code <= 0;

    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr)
    {
        previous.sa_sigaction (signal, info, context);
        return;
    }
    if (previous.sa_handler == SIG_IGN && sentByProcess)
        return;
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN && previous.sa_handler != nullptr)
    {
        previous.sa_handler (signal);
        return;
    }

    // Default action: restore it. A hardware fault repeats when the faulting
    // instruction runs again on return; a sent signal is raised once more.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset (&fallback.sa_mask);
    sigaction (signal, &fallback, nullptr);
    if (sentByProcess)
        raise (signal);
}

void onFaultSignal (int signal, siginfo_t* info, void* context)
{
    const int savedErrno = errno;

    // Signals sent with kill() or raise() are no fault of the code running here.
    if (info != nullptr && info->si_code > 0)
        if (auto callback = currentCallback.load (std::memory_order_acquire))
        {
            FaultInfo fault;
            fault.signal = signal;
            fault.instructionAddress = instructionPointer (info, context);
            fault.stackOverflow = faultAtStackPointer (info, context);
            callback (fault);
        }

    errno = savedErrno;
    passOn (signal, info, context);
}

void giveThreadAnAlternateStack()
{
    stack_t current {};
    if (sigaltstack (nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0)
        return; // the thread already has one (the host's, perhaps): keep it

    if (alternateStack == nullptr)
    {
        void* block = ::mmap (nullptr, alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return;
        alternateStack = block;
    }

    stack_t ours {};
    ours.ss_sp = alternateStack;
    ours.ss_size = alternateStackSize;
    ours.ss_flags = 0;
    sigaltstack (&ours, nullptr);
}

void dropOurAlternateStack()
{
    stack_t current {};
    if (alternateStack != nullptr && sigaltstack (nullptr, &current) == 0 && current.ss_sp == alternateStack
        && (current.ss_flags & SS_ONSTACK) == 0)
    {
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        sigaltstack (&off, nullptr);
    }
}

// A stack with a guard page below it, so a handler that overruns it faults
// instead of writing over whatever lies beneath.
constexpr std::size_t guardSize = 4096;

void* mapGuardedStack() noexcept
{
    void* block = ::mmap (nullptr, guardSize + alternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    ::mprotect (block, guardSize, PROT_NONE);
    return static_cast<char*> (block) + guardSize;
}

void unmapGuardedStack (void* stack) noexcept
{
    if (stack != nullptr)
        ::munmap (static_cast<char*> (stack) - guardSize, guardSize + alternateStackSize);
}

bool threadHasAlternateStack() noexcept
{
    stack_t current {};
    return sigaltstack (nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) == 0;
}

bool installAlternateStack (void* stack) noexcept
{
    stack_t ours {};
    ours.ss_sp = stack;
    ours.ss_size = alternateStackSize;
    ours.ss_flags = 0;
    return sigaltstack (&ours, nullptr) == 0;
}

// Takes the stack away from the calling thread when it is still the one
// installed and no handler runs on it.
bool removeAlternateStack (void* stack) noexcept
{
    stack_t current {};
    if (stack == nullptr || sigaltstack (nullptr, &current) != 0 || current.ss_sp != stack
        || (current.ss_flags & (SS_ONSTACK | SS_DISABLE)) != 0)
        return false;
    stack_t off {};
    off.ss_flags = SS_DISABLE;
    return sigaltstack (&off, nullptr) == 0;
}

struct RangeSearch
{
    std::uintptr_t address = 0, start = 0, end = 0;
    bool found = false;
};

int visitObject (dl_phdr_info* info, size_t, void* data)
{
    auto& search = *static_cast<RangeSearch*> (data);
    std::uintptr_t low = UINTPTR_MAX, high = 0;
    bool holds = false;

    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        const auto begin = static_cast<std::uintptr_t> (info->dlpi_addr + header.p_vaddr);
        const auto finish = begin + static_cast<std::uintptr_t> (header.p_memsz);
        low = begin < low ? begin : low;
        high = finish > high ? finish : high;
        holds = holds || (search.address >= begin && search.address < finish);
    }

    if (! holds)
        return 0;
    search.start = low;
    search.end = high;
    search.found = true;
    return 1;
}
} // namespace

bool installFaultHandlers (FaultCallback callback)
{
    currentCallback.store (callback, std::memory_order_release);
    giveThreadAnAlternateStack();

    bool any = false;
    for (int i = 0; i < signalCount; ++i)
    {
        struct sigaction current {};
        if (sigaction (handledSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
            && current.sa_sigaction == onFaultSignal)
        {
            any = true; // already ours from an earlier registration
            continue;
        }

        struct sigaction ours {};
        ours.sa_sigaction = onFaultSignal;
        ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset (&ours.sa_mask);
        if (sigaction (handledSignals[i], &ours, &installed.previous[i]) == 0)
        {
            installed.active[i] = true;
            any = true;
        }
    }
    return any;
}

void removeFaultHandlers()
{
    currentCallback.store (nullptr, std::memory_order_release);

    for (int i = 0; i < signalCount; ++i)
    {
        if (! installed.active[i])
            continue;
        struct sigaction current {};
        if (sigaction (handledSignals[i], nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) != 0
            && current.sa_sigaction == onFaultSignal)
        {
            sigaction (handledSignals[i], &installed.previous[i], nullptr);
            installed.active[i] = false;
        }
    }

    dropOurAlternateStack();
}

PreparedSignalStack::PreparedSignalStack() : memory (mapGuardedStack()) {}

PreparedSignalStack::~PreparedSignalStack()
{
    // A thread that took the stack may still run (the host's audio thread
    // outlives a plug-in instance) and must never point at freed memory, so
    // a taken stack stays mapped. Each thread takes at most one.
    if (! taken.load())
        unmapGuardedStack (memory);
}

void PreparedSignalStack::offerToThisThread() noexcept
{
    const auto self = static_cast<unsigned long> (pthread_self());
    if (lastThread.load (std::memory_order_relaxed) == self)
        return;
    lastThread.store (self, std::memory_order_relaxed);

    if (memory == nullptr || taken.load() || threadHasAlternateStack())
        return;
    if (! taken.exchange (true) && ! installAlternateStack (memory))
        taken = false;
}

ScopedThreadSignalStack::ScopedThreadSignalStack()
{
    if (threadHasAlternateStack())
        return;
    memory = mapGuardedStack();
    if (memory != nullptr && ! installAlternateStack (memory))
    {
        unmapGuardedStack (memory);
        memory = nullptr;
    }
}

ScopedThreadSignalStack::~ScopedThreadSignalStack()
{
    // Freed only when it could be taken away; otherwise left for the thread.
    if (removeAlternateStack (memory))
        unmapGuardedStack (memory);
}

bool findModuleRange (const void* address, std::uintptr_t& start, std::uintptr_t& end)
{
    RangeSearch search;
    search.address = reinterpret_cast<std::uintptr_t> (address);
    dl_iterate_phdr (visitObject, &search);
    if (! search.found)
        return false;
    start = search.start;
    end = search.end;
    return true;
}

std::uint64_t currentThreadIdForReport() noexcept
{
    return static_cast<std::uint64_t> (::syscall (SYS_gettid));
}

int createNewFileForAppend (const char* path) noexcept
{
    int fd;
    do
        fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    return fd;
}

void writeBytes (int fd, const char* data, std::size_t size) noexcept
{
    ssize_t result;
    do
        result = ::write (fd, data, size);
    while (result < 0 && errno == EINTR);
}

void closeFile (int fd) noexcept
{
    if (fd >= 0)
        ::close (fd);
}
} // namespace kvane::platform
