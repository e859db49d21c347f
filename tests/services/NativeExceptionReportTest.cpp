/*
 * Checks the crash reports written for faults inside this module, in two ways. Some tests call the
 * report builder or the handler directly with a made-up fault. The others start a disabled test of
 * this binary in a child process, let a real signal kill it, and then read the crash file it left.
 * Folder and fault kind reach the child through environment variables, and the parent judges both
 * the wait status and the file. The report must be written, and the process must still die of its
 * own signal.
 */
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/ChildProcess.h"
#include "services/ServiceTestFolders.h"
#include "services/diagnostics/DiagnosticService.h"
#include "services/diagnostics/NativeExceptionReport.h"
#include "services/TestSigning.h"
#include "services/distribution/UpdateService.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kvane::services::diagnostics;

namespace
{
// Counts the heading that opens each report. The address of this function also serves below as an
// instruction address that surely lies in this module.
int countReports (const juce::File& crashFile)
{
    const auto text = crashFile.loadFileAsString();
    int count = 0;
    for (int at = text.indexOf ("Korvane native exception\n"); at >= 0; at = text.indexOf (at + 1, "Korvane native exception\n"))
        ++count;
    return count;
}

// Describes a fault without causing one, so the handler can be called like a normal function and
// the test process lives on.
kvane::platform::FaultInfo faultHere (int signal)
{
    kvane::platform::FaultInfo fault;
    fault.signal = signal;
    fault.instructionAddress = reinterpret_cast<std::uintptr_t> (&countReports);
    return fault;
}

// Gives the raw wait status. A child that skips its test or survives the fault exits normally, so
// WIFSIGNALED is false and the parent's check fails.
int runChild (const char* filter, const juce::File& folder, const char* mode)
{
    return kvane::test::waitForChild (kvane::test::startChildTest (
        filter, { "KORVANE_FAULT_CHILD_DIR=" + folder.getFullPathName().toStdString(),
                  std::string ("KORVANE_FAULT_CHILD_MODE=") + mode }));
}

// Looks only at the folder itself, not below it, so callers must pass the exact folder the service
// used.
juce::Array<juce::File> crashFilesIn (const juce::File& folder)
{
    return folder.findChildFiles (juce::File::findFiles, false, "*.crash.txt");
}

// Lies in the first page, which is not mapped, so access to it raises SIGSEGV. Being volatile, the
// value is unknown to the compiler, which therefore cannot treat the access as a known null-page
// access and remove it.
volatile std::uintptr_t unmappedAddress = 8;
// Depth counts up from 0 and never equals -1 before the stack runs out. As the value is volatile,
// the compiler has to assume that the recursion may end.
volatile int stopDepth = -1;

int recurseWithoutEnd (int depth)
{
    // Each level takes at least 4 KiB, so a stack of 8 MiB is used up within about 2048 calls.
    volatile char frame[4096];
    frame[0] = static_cast<char> (depth);
    if (depth == stopDepth)
        return 0;
    // Reading the frame after the call keeps this from being a tail call, which could be turned
    // into a loop that uses no stack.
    return recurseWithoutEnd (depth + 1) + frame[0];
}
} // namespace

TEST (NativeExceptionReport, ReportTextHasFixedWidthHexFields)
{
    char buffer[maxReportBytes];
    // The length is passed on to the String, so the check does not depend on a terminating zero in
    // the buffer.
    const auto size = buildNativeExceptionReport (buffer, exceptionCodes::accessViolation, 0x1234, 0x42);
    const juce::String text (buffer, size);
    EXPECT_TRUE (text.startsWith ("Korvane native exception\nversion=1.0.5\ncode=0x00000000c0000005\n"
                                  "module_offset=0x0000000000001234\nthread=0x0000000000000042\n"
                                  "first_chance=true\nHost may handle this exception."))
        << text;
    // The empty line separates reports, since one crash file can hold several.
    EXPECT_TRUE (text.endsWith ("\n\n"));
    EXPECT_LE (size, static_cast<std::size_t> (maxReportBytes));
}

TEST (NativeExceptionReport, SignalsMapToTheReportedCodes)
{
    // One object serves all the cases, so the loop must set both the signal and the overflow flag
    // each time. The flag is what separates the two SIGSEGV cases. SIGTRAP has no code and gives
    // 0.
    kvane::platform::FaultInfo fault;
    const struct
    {
        int signal;
        bool overflow;
        std::uint32_t code;
    } cases[] = {
        { SIGSEGV, false, exceptionCodes::accessViolation }, { SIGSEGV, true, exceptionCodes::stackOverflow },
        { SIGBUS, false, exceptionCodes::inPageError },      { SIGILL, false, exceptionCodes::illegalInstruction },
        { SIGFPE, false, exceptionCodes::integerDivideByZero }, { SIGTRAP, false, 0 },
    };
    for (const auto& c : cases)
    {
        fault.signal = c.signal;
        fault.stackOverflow = c.overflow;
        EXPECT_EQ (exceptionCodeForFault (fault), c.code) << c.signal;
    }
}

TEST (NativeExceptionReport, OnlyFaultsInThisModuleAreReportedAtMostSixteenTimes)
{
    const auto folder = kvane::test::makeServiceTestFolder ("faults");
    juce::File crash;
    {
        DiagnosticService service (folder);
        // The handler is static and takes no service, so a live service has to exist for its
        // reports to reach this file.
        crash = service.getCrashFile();
        std::uintptr_t start = 0, end = 0;
        ASSERT_TRUE (nativeExceptionReport::moduleRange (start, end));

        auto foreign = faultHere (SIGSEGV);
        // The C library stands for foreign code. The assertion after it makes sure that strlen
        // really lies outside the half-open range from start to end, otherwise the empty file
        // would prove nothing.
        foreign.instructionAddress = reinterpret_cast<std::uintptr_t> (dlsym (RTLD_DEFAULT, "strlen"));
        ASSERT_TRUE (foreign.instructionAddress < start || foreign.instructionAddress >= end);
        DiagnosticService::handleNativeException (foreign);
        // The address is inside the module this time, so it is the signal without a code that
        // keeps the report away.
        DiagnosticService::handleNativeException (faultHere (SIGTRAP));
        EXPECT_EQ (crash.getSize(), 0);

        // The signals alternate, so the 16 reports written hold eight of each kind and the last
        // four calls add nothing.
        for (int i = 0; i < 20; ++i)
            DiagnosticService::handleNativeException (faultHere (i % 2 == 0 ? SIGSEGV : SIGFPE));
        EXPECT_EQ (countReports (crash), 16);

        const auto text = crash.loadFileAsString();
        juce::String offset;
        const auto expected = reinterpret_cast<std::uintptr_t> (&countReports) - start;
        // Builds the 16 hex digits from the highest four bits down, independently of the report
        // builder: an offset of 0x1234 becomes twelve zeros followed by 1234.
        for (int shift = 60; shift >= 0; shift -= 4)
            offset << juce::String::charToString ("0123456789abcdef"[(expected >> shift) & 0xf]);
        EXPECT_TRUE (text.contains ("module_offset=0x" + offset + "\n"));
        EXPECT_TRUE (text.contains ("code=0x00000000c0000094\n"));
    }
    EXPECT_TRUE (crash.existsAsFile()); // a run with reports keeps them
}

// Runs only as the child of the test below: faults in this module or in the
// C library and must die of it.
TEST (NativeExceptionChild, DISABLED_Faults)
{
    // Without both variables the test skips, so a run that includes disabled tests does not kill
    // itself here.
    const char* dir = std::getenv ("KORVANE_FAULT_CHILD_DIR");
    const char* mode = std::getenv ("KORVANE_FAULT_CHILD_MODE");
    if (dir == nullptr || mode == nullptr)
        GTEST_SKIP() << "runs only as a child process";

    // Has to exist before the fault, as it sets up the handler and the crash file. Death by a
    // signal runs no destructors, so the file and the marker stay for the parent to inspect.
    static DiagnosticService service { juce::File (dir) };
    if (std::strcmp (mode, "inside") == 0)
    {
        *reinterpret_cast<volatile int*> (unmappedAddress) = 1;
    }
    else if (std::strcmp (mode, "overflow") == 0)
    {
        // The report is written on the alternate stack this thread got when
        // the service was made here.
        [[maybe_unused]] volatile int n = recurseWithoutEnd (0);
    }
    else
    {
        // The call goes through a pointer found at run time, because the compiler could expand a
        // direct strlen call inline, and the fault would then lie in this module.
        auto libcStrlen = reinterpret_cast<std::size_t (*) (const char*)> (dlsym (RTLD_DEFAULT, "strlen"));
        [[maybe_unused]] volatile auto n = libcStrlen (reinterpret_cast<const char*> (unmappedAddress));
    }
    ADD_FAILURE() << "the fault did not end the process";
}

TEST (NativeExceptionReport, ChildFaultingInThisModuleWritesOneReportAndStillDies)
{
    const auto folder = kvane::test::makeServiceTestFolder ("child-inside");
    // The child is started with disabled tests enabled, so the DISABLED_ name in the filter does
    // run.
    const int status = runChild ("NativeExceptionChild.DISABLED_Faults", folder, "inside");
    ASSERT_TRUE (WIFSIGNALED (status)) << status;
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);

    const auto crashFiles = crashFilesIn (folder);
    ASSERT_EQ (crashFiles.size(), 1);
    EXPECT_EQ (countReports (crashFiles[0]), 1);
    EXPECT_TRUE (crashFiles[0].loadFileAsString().contains ("code=0x00000000c0000005\n"));
    // The run ended without shutdown, so its marker stays for the next start to judge.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.running").size(), 1);
}

TEST (NativeExceptionReport, ChildFaultingInAnotherModuleWritesNothing)
{
    const auto folder = kvane::test::makeServiceTestFolder ("child-outside");
    const int status = runChild ("NativeExceptionChild.DISABLED_Faults", folder, "outside");
    ASSERT_TRUE (WIFSIGNALED (status)) << status;
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);

    const auto crashFiles = crashFilesIn (folder);
    // The file is there because the service made it at the start; its size of zero shows that the
    // handler left this fault unreported although the process died of it.
    ASSERT_EQ (crashFiles.size(), 1);
    EXPECT_EQ (crashFiles[0].getSize(), 0);
}

TEST (NativeExceptionReport, StackOverflowInThisModuleIsReportedAsSuch)
{
    const auto folder = kvane::test::makeServiceTestFolder ("child-overflow");
    const int status = runChild ("NativeExceptionChild.DISABLED_Faults", folder, "overflow");
    ASSERT_TRUE (WIFSIGNALED (status)) << status;
    EXPECT_EQ (WTERMSIG (status), SIGSEGV);

    const auto crashFiles = crashFilesIn (folder);
    ASSERT_EQ (crashFiles.size(), 1);
    EXPECT_EQ (countReports (crashFiles[0]), 1);
    // The signal is SIGSEGV just as for a bad pointer, so only this code shows that the overflow
    // was recognised.
    EXPECT_TRUE (crashFiles[0].loadFileAsString().contains ("code=0x00000000c00000fd\n"));
}

// Runs only as the child of the test below: the handler is registered on the
// main thread, and the stack overflows on another one.
TEST (NativeExceptionChild, DISABLED_OverflowsAnotherThread)
{
    const char* dir = std::getenv ("KORVANE_FAULT_CHILD_DIR");
    const char* mode = std::getenv ("KORVANE_FAULT_CHILD_MODE");
    if (dir == nullptr || mode == nullptr)
        GTEST_SKIP() << "runs only as a child process";

    const juce::File folder (dir);
    if (std::strcmp (mode, "audio") == 0)
    {
        // The host's audio thread, which only ever ran the processor's block.
        kvane::platform::setUserApplicationDataRootOverride (folder);
        // Made after the root override, since the processor's own service places its folder below
        // that root.
        static KorvaneAudioProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        std::thread audio ([]
                           {
                               juce::AudioBuffer<float> buffer (2, 256);
                               buffer.clear();
                               juce::MidiBuffer midi;
                               // Must come before the overflow: this call is the thread's only
                               // contact with the processor, so it is the only chance to give the
                               // thread an alternate signal stack.
                               processor.processBlock (buffer, midi);
                               [[maybe_unused]] volatile int n = recurseWithoutEnd (0);
                           });
        // Does not return when all goes well, because the signal ends the whole process and not
        // just this thread.
        audio.join();
    }
    else if (std::strcmp (mode, "diagnostics") == 0)
    {
        // An export's completion runs on the diagnostics thread.
        static DiagnosticService service { folder };
        service.requestSupportExport (folder.getSiblingFile ("overflow.zip"), "report",
                                      [] (bool) { [[maybe_unused]] volatile int n = recurseWithoutEnd (0); });
        // Keeps the main thread alive while the other thread overflows. If nothing has happened
        // after ten seconds, the failure below is reached.
        juce::Thread::sleep (10000);
    }
    else
    {
        // The stream factory runs on the updates thread.
        static DiagnosticService service { folder };
        static kvane::test::TestSigningKey key;
        kvane::services::distribution::UpdateConfiguration c;
        c.installedVersion = "1.0.5";
        c.keyId = "korvane-test-key-0001";
        c.publicKeyHex = key.publicKeyHex();
        c.channel = "stable";
        // Placed beside the service's folder, so update files do not mix with the files the parent
        // counts.
        c.settingsFolder = folder.getSiblingFile (folder.getFileName() + "-updates");
        c.updateHost = "https://127.0.0.1:9";
        // The factory overflows before it can hand out a stream, so no request is sent. Its return
        // value only satisfies the signature.
        static kvane::services::distribution::UpdateService updates (
            c, [] () -> std::shared_ptr<juce::WebInputStream>
            {
                [[maybe_unused]] volatile int n = recurseWithoutEnd (0);
                return {};
            });
        updates.requestCheck (true);
        juce::Thread::sleep (10000);
    }
    ADD_FAILURE() << "the overflow did not end the process";
}

// Only the thread that made the service used to have an alternate signal
// stack: an overflow anywhere else killed the process with an empty report.
TEST (NativeExceptionReport, StackOverflowOnAnotherThreadIsReported)
{
    // Every mode runs in its own child and folder; the mode is added to each message because the
    // checks are the same for all three.
    for (const char* mode : { "audio", "diagnostics", "updates" })
    {
        const auto folder = kvane::test::makeServiceTestFolder (juce::String ("child-thread-overflow-") + mode);
        const int status = runChild ("NativeExceptionChild.DISABLED_OverflowsAnotherThread", folder, mode);
        ASSERT_TRUE (WIFSIGNALED (status)) << mode << " " << status;
        EXPECT_EQ (WTERMSIG (status), SIGSEGV) << mode;

        // In audio mode the folder was the application-data root, so the crash file lies deeper;
        // in the other modes the service used the folder directly.
        const auto crashFiles = crashFilesIn (std::strcmp (mode, "audio") == 0
                                                  ? folder.getChildFile ("Brindle Mill Audio/Korvane/Diagnostics")
                                                  : folder);
        ASSERT_EQ (crashFiles.size(), 1) << mode;
        EXPECT_EQ (countReports (crashFiles[0]), 1) << mode;
        EXPECT_TRUE (crashFiles[0].loadFileAsString().contains ("code=0x00000000c00000fd\n")) << mode;
    }
}
