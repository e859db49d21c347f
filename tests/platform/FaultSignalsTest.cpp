/*
 * Raises a real division fault while a DiagnosticService is alive, and checks that the crash file
 * is written, that the handler installed earlier still runs, and that it is back in place once the
 * service is destroyed. A second test checks the address range found for the test's own module.
 */
#include "platform/FaultSignals.h"
#include "services/ServiceTestFolders.h"
#include "services/diagnostics/DiagnosticService.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>

namespace
{
sigjmp_buf recovery;
std::atomic<int> hostHandlerCalls { 0 };

void hostHandler (int, siginfo_t*, void*)
{
    ++hostHandlerCalls;
    // Returning normally would run the faulting division again, so control jumps back into the
    // test.
    siglongjmp (recovery, 1);
}

// Volatile keeps the compiler from working out or dropping the division.
volatile int zero = 0;
volatile int numerator = 7;
} // namespace

// A host that handles a fault itself still gets it after the report is
// written, and carries on.
TEST (FaultSignals, PreviousHandlerStillHandlesTheFault)
{
    struct sigaction host {}, before {};
    host.sa_sigaction = hostHandler;
    host.sa_flags = SA_SIGINFO;
    sigemptyset (&host.sa_mask);
    // Installed before the service exists, so that this is the handler the service finds; before
    // is kept to undo it at the end.
    ASSERT_EQ (sigaction (SIGFPE, &host, &before), 0);

    const auto folder = kvane::test::makeServiceTestFolder ("chain");
    juce::File crash;
    {
        kvane::services::diagnostics::DiagnosticService service (folder);
        crash = service.getCrashFile();
        // Returns 0 at first and 1 after the jump, so the division is tried once. The second
        // argument saves the signal mask, which the jump then restores.
        if (sigsetjmp (recovery, 1) == 0)
        {
            [[maybe_unused]] volatile int result = numerator / zero;
            ADD_FAILURE() << "no fault";
        }
        EXPECT_EQ (hostHandlerCalls.load(), 1);
        EXPECT_TRUE (crash.loadFileAsString().contains ("code=0x00000000c0000094\n"));
    }

    // Our handler is gone again; the host's is back in place.
    struct sigaction now {};
    sigaction (SIGFPE, nullptr, &now);
    EXPECT_EQ (now.sa_sigaction, hostHandler);
    sigaction (SIGFPE, &before, nullptr);
}

TEST (FaultSignals, ModuleRangeHoldsOurCodeOnly)
{
    std::uintptr_t start = 0, end = 0;
    ASSERT_TRUE (kvane::platform::findModuleRange (reinterpret_cast<const void*> (&hostHandler), start, end));
    const auto here = reinterpret_cast<std::uintptr_t> (&hostHandler);
    // The range is half-open: start belongs to the module, end does not.
    EXPECT_LE (start, here);
    EXPECT_LT (here, end);
    const auto libc = reinterpret_cast<std::uintptr_t> (&::sigaction);
    EXPECT_TRUE (libc < start || libc >= end);
}
