/*
 * Turns a fault inside this module into a short text report, written to a file that was opened
 * beforehand. registerFor records the module's range, the owner and the descriptor in atomics and
 * then installs handleFault, which reads them when a signal arrives. Because a signal handler must
 * not allocate or take locks, the report is built by plain byte copies in a stack buffer.
 */
#include "services/diagnostics/NativeExceptionReport.h"

#include <atomic>
#include <csignal>

namespace kvane::services::diagnostics
{
namespace
{
// The range excludes its end. While both are zero, handleFault ignores every address.
std::atomic<std::uintptr_t> moduleStart { 0 }, moduleEnd { 0 };
std::atomic<int> crashFd { -1 };
std::atomic<int> writingFlag { 0 };
std::atomic<int> reportCount { 0 };
// Only compared, never dereferenced.
std::atomic<const void*> currentOwner { nullptr };

void appendText (char* buffer, std::size_t& pos, std::size_t capacity, const char* text) noexcept
{
    // Text beyond the capacity is cut off, and no terminating zero is written.
    while (*text != '\0' && pos < capacity)
        buffer[pos++] = *text++;
}
} // namespace

void appendHex64 (char* buffer, std::size_t& pos, std::size_t capacity, std::uint64_t value) noexcept
{
    constexpr char digits[] = "0123456789abcdef";
    // Starts with the top four bits and keeps leading zeros: 0xC0000005 becomes
    // "00000000c0000005".
    for (int shift = 60; shift >= 0 && pos < capacity; shift -= 4)
        buffer[pos++] = digits[(value >> shift) & 0xf];
}

std::size_t buildNativeExceptionReport (char (&buffer)[maxReportBytes], std::uint32_t code,
                                        std::uint64_t moduleOffset, std::uint64_t threadId) noexcept
{
    constexpr std::size_t capacity = maxReportBytes;
    std::size_t pos = 0;
    appendText (buffer, pos, capacity, "Korvane native exception\nversion=" JucePlugin_VersionString "\ncode=0x");
    appendHex64 (buffer, pos, capacity, code);
    appendText (buffer, pos, capacity, "\nmodule_offset=0x");
    appendHex64 (buffer, pos, capacity, moduleOffset);
    appendText (buffer, pos, capacity, "\nthread=0x");
    appendHex64 (buffer, pos, capacity, threadId);
    appendText (buffer, pos, capacity,
                "\nfirst_chance=true\nHost may handle this exception."
                " No memory contents or audio data were captured.\n\n");
    return pos;
}

std::uint32_t exceptionCodeForFault (const platform::FaultInfo& fault) noexcept
{
    switch (fault.signal)
    {
        // Both cases arrive as SIGSEGV; only the flag tells them apart.
        case SIGSEGV: return fault.stackOverflow ? exceptionCodes::stackOverflow : exceptionCodes::accessViolation;
        case SIGBUS: return exceptionCodes::inPageError;
        case SIGILL: return exceptionCodes::illegalInstruction;
        case SIGFPE: return exceptionCodes::integerDivideByZero;
        default: return 0;
    }
}

namespace nativeExceptionReport
{
int registerFor (const void* owner, const juce::File& crashFile)
{
    reportCount.store (0);
    writingFlag.store (0);

    std::uintptr_t start = 0, end = 0;
    // The handler's own address serves as a point known to lie in this module.
    if (platform::findModuleRange (reinterpret_cast<const void*> (&handleFault), start, end))
    {
        moduleStart.store (start);
        moduleEnd.store (end);
    }

    const int fd = platform::createNewFileForAppend (crashFile.getFullPathName().toRawUTF8());
    if (fd < 0)
        return -1;

    // Owner and descriptor are in place before the handlers, so even the first fault finds a file
    // to write to.
    currentOwner.store (owner);
    crashFd.store (fd);
    if (! platform::installFaultHandlers (&handleFault))
    {
        currentOwner.store (nullptr);
        crashFd.store (-1);
        platform::closeFile (fd);
        return -1;
    }
    return fd;
}

void unregisterFor (const void* owner, int fd)
{
    // A failed exchange overwrites expected, hence the copy. If A registers and then B, A's call
    // fails here, leaves B's handlers installed and closes only A's descriptor.
    const void* expected = owner;
    if (currentOwner.compare_exchange_strong (expected, nullptr))
    {
        platform::removeFaultHandlers();
        crashFd.store (-1);
    }

    // A report in progress keeps writing into this descriptor; leaving it
    // open is the lesser harm.
    if (fd >= 0 && writingFlag.load() == 0)
        platform::closeFile (fd);
}

void handleFault (const platform::FaultInfo& fault) noexcept
{
    // Range and code first: foreign faults cost a few comparisons.
    const auto address = fault.instructionAddress;
    if (address < moduleStart.load (std::memory_order_relaxed) || address >= moduleEnd.load (std::memory_order_relaxed))
        return;
    // Read once, so the check and the write use the same descriptor even if crashFd changes in
    // between.
    const int fd = crashFd.load();
    if (fd < 0)
        return;
    const auto code = exceptionCodeForFault (fault);
    if (code == 0)
        return;

    int idle = 0;
    // Gives up instead of waiting, since a fault inside the handler would wait for itself forever.
    if (! writingFlag.compare_exchange_strong (idle, 1))
        return; // another thread is writing, or this is a fault inside the handler

    // The 16th report is still written; later ones are counted but not written, so reportsBegun
    // can exceed the limit.
    if (reportCount.fetch_add (1) + 1 <= maxReportsPerRun)
    {
        char buffer[maxReportBytes];
        // An offset from the module's start does not depend on where it was loaded: address 0x5234
        // in a module at 0x5000 gives 0x234.
        const auto size = buildNativeExceptionReport (buffer, code, address - moduleStart.load(),
                                                      platform::currentThreadIdForReport());
        platform::writeBytes (fd, buffer, size);
    }

    writingFlag.store (0);
}

int reportsBegun() noexcept
{
    return reportCount.load();
}

bool moduleRange (std::uintptr_t& start, std::uintptr_t& end) noexcept
{
    start = moduleStart.load();
    end = moduleEnd.load();
    return end > start;
}
} // namespace nativeExceptionReport
} // namespace kvane::services::diagnostics
