/*
 * Checks the diagnostic log service through the files it leaves on disk: run file names, the
 * bounded event queue, the size limit, shutdown, an unusable folder, pruning, and one log shared
 * by two processors. Events pass through a queue to a background thread, so a test reads the log
 * only after flush() has returned true or the service has been destroyed. Tests that make their
 * own service give it a fresh folder, so the file counts and contents they expect come from that
 * test alone.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "services/ServiceTestFolders.h"
#include "services/diagnostics/DiagnosticService.h"

#include <gtest/gtest.h>

#include <climits>
#include <unistd.h>

using kvane::services::diagnostics::DiagnosticService;
using kvane::services::diagnostics::isRunFileName;

namespace
{
// Resumes one character past each hit, so overlapping matches would count separately. indexOf()
// gives -1 when no hit is left, which ends the loop.
int countOccurrences (const juce::String& text, const juce::String& what)
{
    int count = 0;
    for (int at = text.indexOf (what); at >= 0; at = text.indexOf (at + 1, what))
        ++count;
    return count;
}

// Holds the diagnostics thread inside an export callback until released, so
// events pile up in the queue.
struct BlockedThread
{
    // A WaitableEvent stays signalled until a wait takes it, so neither side misses a signal that
    // arrives before it starts to wait.
    juce::WaitableEvent entered, release;

    // Returns once the callback is running, so from then on the diagnostics thread takes nothing
    // from the queue. The callback uses this object's events, so the object has to outlive it. The
    // ASSERT macros leave by a plain return, which is why this is a void function.
    void block (DiagnosticService& service, const juce::File& target)
    {
        ASSERT_TRUE (service.requestSupportExport (target, "report", [this] (bool)
                                                   {
                                                       entered.signal();
                                                       // The time limit lets the diagnostics thread go on
                                                       // by itself if a failing test never signals release.
                                                       release.wait (10000);
                                                   }));
        ASSERT_TRUE (entered.wait (5000));
    }
};
} // namespace

// A run name has four pieces joined by hyphens: 8 date digits, 6 time digits, a process id and 8
// hex digits in either case. Only the .log and .crash.txt suffixes count as run files; the
// .running marker with the same base name does not.
TEST (DiagnosticRunFiles, NamesFollowTheRunPattern)
{
    const struct
    {
        const char* name;
        bool isRunFile;
    } cases[] = {
        { "20260101-120000-4321-abcdef01.log", true },
        { "20260101-120000-1-ABCDEF01.crash.txt", true },
        { "20260101-120000-4321-abcdef01.running", false },
        { "notes.log", false },
        { "20260101-1200-4321-abcdef01.log", false },     // time piece of 4 digits
        { "2026010-120000-4321-abcdef01.log", false },    // date piece of 7 digits
        { "20260101-120000--abcdef01.log", false },       // empty process id
        { "20260101-120000-4321-abcdef0.log", false },    // 7 hex digits
        { "20260101-120000-4321-abcdefg1.log", false },   // not hex
        { "20260101-120000-4321-abcdef01-2.log", false }, // five pieces
        { "20260101-120000-4321-abcdef01.LOG", false },   // suffix is case-sensitive
    };
    for (const auto& c : cases)
        EXPECT_EQ (isRunFileName (c.name), c.isRunFile) << c.name;
}

TEST (DiagnosticService, FullQueueDropsAndReportsTheCount)
{
    const auto folder = kvane::test::makeServiceTestFolder ("queue");
    DiagnosticService service (folder);
    ASSERT_TRUE (service.isEnabled());

    BlockedThread blocked;
    blocked.block (service, folder.getSiblingFile ("queue-export.zip"));
    // The loop index goes in as value b, so the log shows which events survived. With room for
    // 256, events 0 to 255 are kept and 256 to 299 are dropped, which makes 300 - 256 = 44.
    for (int i = 0; i < 300; ++i)
        service.logEvent (2, 1, 48000.0, i);
    blocked.release.signal();
    ASSERT_TRUE (service.flush (5000));

    const auto log = service.getLogFile().loadFileAsString();
    EXPECT_EQ (countOccurrences (log, " event=prepared a=48000.00 b="), 256);
    EXPECT_EQ (countOccurrences (log, "queue_dropped="), 1);
    // The line end is part of the match, so a longer number that merely starts with 44 would not
    // pass.
    EXPECT_TRUE (log.contains ("queue_dropped=44\r\n"));
    // The newest events are the ones lost: the last line kept is number 255, and number 256 never
    // appears.
    EXPECT_TRUE (log.contains (" b=255.00\r\n"));
    EXPECT_FALSE (log.contains (" b=256.00\r\n"));
}

TEST (DiagnosticService, LogAtItsLimitEndsWithOneLimitLine)
{
    const auto folder = kvane::test::makeServiceTestFolder ("limit");
    DiagnosticService service (folder);
    // One flushed event puts the start of the log on disk, so the size measured below is that of a
    // file already in use.
    service.logEvent (0, 1, 0, 0);
    ASSERT_TRUE (service.flush());

    // Leave room for the limit line but not for one event line.
    const auto log = service.getLogFile();
    const auto padding = DiagnosticService::maxLogBytes - log.getSize() - 30;
    // The padding goes in behind the service's back, so the limit has to be judged by the real
    // file size, not by a count of the service's own writes.
    log.appendText (juce::String::repeatedString ("x", static_cast<int> (padding)), false, false, nullptr);

    for (int i = 0; i < 5; ++i)
        service.logEvent (9, 1, 0, 0);
    ASSERT_TRUE (service.flush());
    // A further event after a completed flush shows that the limit is remembered between batches
    // and the limit line is not written again.
    service.logEvent (10, 1, 0, 0);
    ASSERT_TRUE (service.flush());

    const auto text = log.loadFileAsString();
    EXPECT_EQ (countOccurrences (text, "Log size limit reached."), 1);
    EXPECT_TRUE (text.endsWith ("Log size limit reached.\r\n"));
    EXPECT_FALSE (text.contains ("event=editor_opened"));
    EXPECT_FALSE (text.contains ("event=editor_closed"));
    EXPECT_LT (log.getSize(), DiagnosticService::maxLogBytes);
}

TEST (DiagnosticService, ShutdownWritesTheLastEventsAndLeavesOnlyTheLog)
{
    const auto folder = kvane::test::makeServiceTestFolder ("shutdown");
    // Declared outside the inner scope because the paths are needed after the service is gone.
    juce::File log, marker, crash;
    {
        DiagnosticService service (folder);
        log = service.getLogFile();
        marker = service.getRunningMarker();
        crash = service.getCrashFile();
        EXPECT_TRUE (marker.existsAsFile());
        // The marker holds the process id as plain decimal text. Pruning relies on it to tell a
        // live run from a dead one.
        EXPECT_EQ (marker.loadFileAsString(), juce::String (static_cast<juce::int64> (::getpid())));
        EXPECT_TRUE (crash.existsAsFile());
        // No flush() follows on purpose: the destructor itself has to write what is still queued
        // before it ends the thread.
        service.logEvent (1, 7, 0, 0); // the last processor's goodbye, logged right before the end
    }
    EXPECT_TRUE (log.loadFileAsString().contains (" instance=7 event=instance_closed a=0.00 b=0.00\r\n"));
    EXPECT_TRUE (log.loadFileAsString().startsWith ("Korvane local diagnostic log\r\nversion=1.0.5\r\nos="));
    EXPECT_FALSE (marker.exists());
    // The crash file exists from the start of the run, but a run without reports removes it at
    // shutdown.
    EXPECT_FALSE (crash.exists());
}

TEST (DiagnosticService, UncreatableFolderDisablesEverything)
{
    const auto parent = kvane::test::makeServiceTestFolder ("disabled");
    // A plain file in the place of the parent folder makes creation fail for every user, even
    // root, which missing write permission would not.
    const auto blocker = parent.getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");

    DiagnosticService service (blocker.getChildFile ("Diagnostics"));
    EXPECT_FALSE (service.isEnabled());
    EXPECT_EQ (service.getFolder(), blocker.getChildFile ("Diagnostics")); // named by the panel
    service.logEvent (0, 1, 0, 0);
    bool called = false;
    // A refused export is told by the return value alone; the completion callback must not run as
    // well.
    EXPECT_FALSE (service.requestSupportExport (parent.getChildFile ("r.zip"), "x", [&] (bool) { called = true; }));
    EXPECT_FALSE (called);
    // Only the blocker itself is left in the folder, so neither the event nor the export wrote
    // anything there.
    EXPECT_EQ (parent.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

TEST (DiagnosticService, PruningKeepsTheNewestFinishedFilesAndEveryLiveRun)
{
    const auto folder = kvane::test::makeServiceTestFolder ("prune");
    // Ten hours back leaves room for the 30 one-minute steps below, so all the finished files lie
    // in the past.
    const auto base = juce::Time::getCurrentTime() - juce::RelativeTime::hours (10);
    // Far above the highest process id Linux hands out, so no running process can have it.
    const juce::String deadPid (static_cast<juce::int64> (INT_MAX - 1));

    // 30 finished run files, oldest first; every other one has a marker that
    // names a process which no longer runs.
    juce::Array<juce::File> finished, finishedMarkers;
    for (int i = 0; i < 30; ++i)
    {
        // The padding in the format keeps the names within the run pattern: i = 7 gives
        // 20260101-120007-1007-a0000007.
        const auto runBase = juce::String::formatted ("20260101-1200%02d-%d-%08x", i, 1000 + i, 0xa0000000 + i);
        auto file = folder.getChildFile (runBase + (i % 3 == 0 ? ".crash.txt" : ".log"));
        file.replaceWithText ("run " + juce::String (i));
        // Set explicitly, because files written in one quick loop could otherwise share a time and
        // have no clear order.
        file.setLastModificationTime (base + juce::RelativeTime::minutes (i));
        finished.add (file);
        auto marker = folder.getChildFile (runBase + ".running");
        if (i % 2 == 0)
            marker.replaceWithText (deadPid);
        // An empty File stands for "no marker" and keeps the indexes of both arrays in step.
        finishedMarkers.add (i % 2 == 0 ? marker : juce::File());
    }

    // Three live runs, all older than every finished one: this process, and
    // process 1 (ours to signal when running as root, another user's if not).
    juce::Array<juce::File> live;
    const juce::String livePids[] = { juce::String (static_cast<juce::int64> (::getpid())), "1",
                                      juce::String (static_cast<juce::int64> (::getpid())) };
    for (int i = 0; i < 3; ++i)
    {
        // The process id in the name (50 to 52) differs from the one in the marker, so the
        // marker's content has to decide whether the run is live.
        const auto runBase = juce::String::formatted ("20250101-000000-%d-%08x", 50 + i, 0xb0000000 + i);
        auto file = folder.getChildFile (runBase + ".log");
        file.replaceWithText ("live");
        file.setLastModificationTime (base - juce::RelativeTime::days (30));
        folder.getChildFile (runBase + ".running").replaceWithText (livePids[i]);
        live.add (file);
    }

    // Older than everything else here, yet it must stay, because its name does not follow the run
    // pattern.
    const auto freeForm = folder.getChildFile ("notes.log");
    freeForm.replaceWithText ("keep");
    freeForm.setLastModificationTime (base - juce::RelativeTime::days (60));

    {
        // Pruning is done by the time the constructor returns. Of the 30 finished files the oldest
        // six, 0 to 5, are gone and 24 remain; a removed file takes its marker along.
        DiagnosticService service (folder);
        for (int i = 0; i < 30; ++i)
        {
            EXPECT_EQ (finished[i].existsAsFile(), i >= 6) << finished[i].getFileName();
            if (finishedMarkers[i] != juce::File())
                EXPECT_EQ (finishedMarkers[i].existsAsFile(), i >= 6) << finishedMarkers[i].getFileName();
        }
        for (const auto& f : live)
            EXPECT_TRUE (f.existsAsFile()) << f.getFileName();
        EXPECT_TRUE (freeForm.existsAsFile());
        EXPECT_TRUE (service.getRunningMarker().existsAsFile());
    }
}

TEST (DiagnosticService, TwoProcessorsShareOneLogWithTheirOwnNumbers)
{
    juce::File log;
    {
        KorvaneAudioProcessor first, second;
        ASSERT_EQ (&first.getDiagnosticService(), &second.getDiagnosticService());
        EXPECT_EQ (first.getInstanceId(), 1);
        EXPECT_EQ (second.getInstanceId(), 2);
        ASSERT_TRUE (first.getDiagnosticService().flush());
        // A copy of the path, since the service ends together with the last processor.
        log = first.getDiagnosticService().getLogFile();
        const auto text = log.loadFileAsString();
        const auto one = text.indexOf (" instance=1 event=instance_created");
        const auto two = text.indexOf (" instance=2 event=instance_created");
        EXPECT_GE (one, 0);
        EXPECT_GT (two, one);
    }
    // Both goodbyes reach the log even though the service ends right after them.
    const auto text = log.loadFileAsString();
    // The processors are destroyed in reverse order, so the second one's line may come first; only
    // the presence of both is checked.
    EXPECT_TRUE (text.contains (" instance=1 event=instance_closed"));
    EXPECT_TRUE (text.contains (" instance=2 event=instance_closed"));
}
