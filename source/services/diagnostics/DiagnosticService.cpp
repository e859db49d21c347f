/*
 * Keeps one text log per run and takes events and ZIP exports from callers without making them
 * wait for the disk. logEvent and requestSupportExport push onto two queues under queueLock and
 * wake the thread, whose run loop swaps the queues out and works on them with that lock released.
 * A separate fileLock covers writes to the log and the building of a ZIP. The constructor settles
 * the run's paths before the thread starts, and the destructor stops the thread before it removes
 * the marker.
 */
#include "services/diagnostics/DiagnosticService.h"

#include "platform/AppDataPaths.h"
#include "platform/FaultSignals.h"
#include "platform/ProcessInfo.h"
#include "services/diagnostics/NativeExceptionReport.h"
#include "services/SharedServiceHolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kvane::services::diagnostics
{
namespace
{
// Indexed by event code, so the order must match DiagnosticEventType: code 6 is stateRejected and
// gives "state_rejected". A new type goes at the end of both.
constexpr const char* eventNames[] = {
    "instance_created", "instance_closed", "prepared", "released", "state_saved",
    "state_loaded", "state_rejected", "sound_state_applied", "preset_saved",
    "editor_opened", "editor_closed", "effect_added", "effect_removed",
    "hardware_xy_save_failed" // the mapping file could not be written; the mapping stays in memory
};

bool allOf (const juce::String& s, const char* allowed)
{
    // containsOnly is true for an empty string, so without the first test a name with an empty
    // piece would pass.
    return s.isNotEmpty() && s.containsOnly (allowed);
}

juce::String makeRunBaseName()
{
    // The random digits keep apart two runs that one process starts within the same second. No
    // piece contains a dash itself, which lets isRunFileName split the name back into exactly
    // four.
    const auto uuid = juce::Uuid().toString(); // 32 lower-case hex digits
    return juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S") + "-"
           + juce::String (platform::currentProcessId()) + "-" + uuid.substring (0, 8);
}

juce::String toLogLineEnds (const juce::String& text)
{
    // Existing CR LF pairs are reduced first; otherwise the second replace would turn them into CR
    // CR LF.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace

juce::String getEventName (int code)
{
    if (code < 0 || code >= static_cast<int> (std::size (eventNames)))
        return {};
    return eventNames[code];
}

bool isRunFileName (const juce::String& fileName)
{
    juce::String base;
    // Markers end in ".running" and match neither suffix, so pruning does not count them as run
    // files.
    if (fileName.endsWith (".crash.txt"))
        base = fileName.dropLastCharacters (10);
    else if (fileName.endsWith (".log"))
        base = fileName.dropLastCharacters (4);
    else
        return false;

    juce::StringArray pieces;
    pieces.addTokens (base, "-", {});
    if (pieces.size() != 4)
        return false;

    const char* digits = "0123456789";
    return pieces[0].length() == 8 && allOf (pieces[0], digits)
           && pieces[1].length() == 6 && allOf (pieces[1], digits)
           && allOf (pieces[2], digits)
           && pieces[3].length() == 8 && allOf (pieces[3], "0123456789abcdefABCDEF");
}

namespace
{
juce::String runBaseOf (const juce::String& fileName)
{
    // Works only on names that passed isRunFileName: whatever does not end in ".log" loses ten
    // characters, the length of ".crash.txt".
    return fileName.endsWith (".log") ? fileName.dropLastCharacters (4) : fileName.dropLastCharacters (10);
}

bool runIsLive (const juce::File& marker)
{
    if (! marker.existsAsFile())
        return false;
    const auto text = marker.loadFileAsString().trim();
    // Eighteen digits always fit a signed 64-bit number. A marker with other content counts as a
    // finished run.
    if (text.isEmpty() || ! text.containsOnly ("0123456789") || text.length() > 18)
        return false;
    // Only a definite "gone" ends a run, so an unclear probe keeps its files.
    return platform::probeProcess (text.getLargeIntValue()) != platform::ProcessLiveness::gone;
}
} // namespace

void pruneOldSessions (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*");
    // Newest first, so the files counted beyond the limit below are the oldest.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getLastModificationTime() > b.getLastModificationTime(); });

    int finished = 0;
    for (const auto& file : files)
    {
        const auto name = file.getFileName();
        if (! isRunFileName (name) || file.isSymbolicLink())
            continue;

        const auto marker = folder.getChildFile (runBaseOf (name) + ".running");
        if (runIsLive (marker))
            continue;

        // Counts files, not runs: a run with a log and a crash report takes two of the 24 places,
        // and the 25th file is the first to be deleted.
        if (++finished > maxFinishedRunFiles)
        {
            file.deleteFile();
            marker.deleteFile();
        }
    }
}

DiagnosticService::DiagnosticService (juce::File folderToUse)
    : juce::Thread ("Korvane local diagnostics"), folder (std::move (folderToUse))
{
    // The folder is kept even when it cannot be made: the diagnostics panel
    // names it when it says what failed.
    if (! folder.createDirectory())
        return;

    const auto base = makeRunBaseName();
    logFile = folder.getChildFile (base + ".log");
    runningMarker = folder.getChildFile (base + ".running");
    crashFile = folder.getChildFile (base + ".crash.txt");

    // Written before the log and crash file exist, so another process that prunes finds this run
    // live as soon as they appear. The text has no byte order mark because runIsLive accepts
    // digits only.
    runningMarker.replaceWithText (juce::String (platform::currentProcessId()), false, false, nullptr);

    pruneOldSessions (folder);

    crashFd = nativeExceptionReport::registerFor (this, crashFile);

    // The paths are final by now, so the thread reads them without a lock. If the thread does not
    // start, enabled stays false and new events and exports are refused.
    enabled = startThread();
}

DiagnosticService::~DiagnosticService()
{
    // notify cuts the thread's wait short, and stopThread leaves it up to three seconds for its
    // last pass.
    signalThreadShouldExit();
    notify();
    stopThread (3000);

    nativeExceptionReport::unregisterFor (this, crashFd);
    crashFd = -1;

    if (runningMarker != juce::File())
        runningMarker.deleteFile();
    // An empty crash file means no report was written; left behind, it would use up a place in the
    // pruning count.
    if (crashFile.existsAsFile() && crashFile.getSize() == 0)
        crashFile.deleteFile();
}

void DiagnosticService::handleNativeException (const platform::FaultInfo& fault) noexcept
{
    nativeExceptionReport::handleFault (fault);
}

std::shared_ptr<DiagnosticService> DiagnosticService::getShared()
{
    // The holder keeps only a weak pointer, so the service ends with its last processor and not at
    // static destruction.
    static SharedServiceHolder<DiagnosticService> holder;
    return holder.get ([] {
        return std::make_shared<DiagnosticService> (platform::getKorvaneDataFolder().getChildFile ("Diagnostics"));
    });
}

void DiagnosticService::logEvent (int code, int instance, double a, double b)
{
    if (! enabled)
        return;

    {
        const juce::ScopedLock guard (queueLock);
        if (static_cast<int> (events.size()) >= maxQueuedEvents)
        {
            // A dropped event is not added to queuedCount, so flush does not wait for it; the next
            // batch reports the number as "queue_dropped".
            ++droppedEvents;
            return;
        }
        events.push_back ({ code, instance, a, b, juce::Time::currentTimeMillis() });
        // Counted under the same lock as the push, so the thread cannot take an event before it is
        // counted.
        queuedCount.fetch_add (1);
    }
    notify();
}

bool DiagnosticService::flush (int timeoutMs)
{
    if (! enabled)
        return false;

    // A snapshot: with 12 queued and 9 written, flush waits for 12 and ignores events logged
    // later.
    const auto target = queuedCount.load();
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (writtenCount.load() < target)
    {
        notify();
        const auto now = juce::Time::getMillisecondCounter();
        if (now >= deadline)
            return false;
        // Short waits with a fresh look at the counter mean that a signal taken by another flush
        // costs at most 50 ms.
        batchWritten.wait (static_cast<int> (juce::jmin<juce::uint32> (50, deadline - now)));
    }
    return true;
}

void DiagnosticService::writeHeader()
{
    const juce::String header = juce::String ("Korvane local diagnostic log\n")
                                + "version=" JucePlugin_VersionString "\n"
                                + "os=" + juce::SystemStats::getOperatingSystemName() + "\n"
                                + "host=" + juce::PluginHostType().getHostDescription() + "\n"
                                + "This log holds no audio, MIDI or project data; nothing is uploaded automatically.\n";

    const juce::ScopedLock guard (fileLock);
    logFile.replaceWithText (toLogLineEnds (header), false, false, nullptr);
}

void DiagnosticService::appendToLog (const juce::String& text)
{
    const juce::ScopedLock guard (fileLock);
    logFile.appendText (toLogLineEnds (text), false, false, nullptr);
}

bool DiagnosticService::requestSupportExport (const juce::File& target, const juce::String& reportText,
                                              std::function<void (bool)> onComplete)
{
    if (! enabled)
        return false;

    {
        const juce::ScopedLock guard (queueLock);
        // Only waiting jobs count; those the thread has already taken out leave room for new ones.
        if (static_cast<int> (exports.size()) >= maxQueuedExports)
            return false;
        exports.push_back ({ target, reportText, std::move (onComplete) });
    }
    notify();
    return true;
}

bool DiagnosticService::writeSupportZip (const juce::File& target, const juce::String& reportText)
{
    // Held for the whole export so the ZIP holds the log as it was when the
    // export began, and no log line lands in the middle of it.
    const juce::ScopedLock guard (fileLock);
    return writeSupportZipFile (folder, target, reportText);
}

void DiagnosticService::writeWaitingEvents()
{
    std::deque<DiagnosticEvent> batch;
    std::int32_t dropped = 0;
    {
        const juce::ScopedLock guard (queueLock);
        // The swap keeps the lock brief, so callers of logEvent do not wait while the text is
        // built and written.
        batch.swap (events);
        dropped = droppedEvents;
        droppedEvents = 0;
    }

    juce::String text;
    // Code 2 from instance 1 with a = 3 and b = 0.5 ends in "instance=1 event=prepared a=3.00
    // b=0.50".
    for (const auto& e : batch)
        text << juce::String (static_cast<juce::uint64> (e.timeMs)) << " instance=" << e.instance
             << " event=" << getEventName (e.code) << " a=" << juce::String (e.a, 2)
             << " b=" << juce::String (e.b, 2) << "\n";
    if (dropped > 0)
        text << "queue_dropped=" << dropped << "\n";

    if (text.isNotEmpty() && ! limitReached)
    {
        const auto size = logFile.getSize();
        // Measured with the CR LF line ends that appendToLog will write. At a size of 1048000, a
        // batch of 500 bytes fits, while one of 600 is discarded whole.
        const auto bytes = static_cast<juce::int64> (toLogLineEnds (text).getNumBytesAsUTF8());
        if (size + bytes < maxLogBytes)
        {
            appendToLog (text);
        }
        else
        {
            // The notice takes 25 bytes with its CR LF, so this strict test for 24 still keeps the
            // file within maxLogBytes.
            if (size + 24 < maxLogBytes)
                appendToLog ("Log size limit reached.\n");
            limitReached = true;
        }
    }

    // Events discarded for size count as well, or flush would run into its timeout once the log is
    // full.
    writtenCount.fetch_add (batch.size());
    batchWritten.signal();
}

void DiagnosticService::runWaitingExports()
{
    std::deque<SupportExportJob> jobs;
    {
        const juce::ScopedLock guard (queueLock);
        jobs.swap (exports);
    }

    for (auto& job : jobs)
    {
        const bool saved = writeSupportZip (job.target, job.reportText);
        // Runs with neither lock held: a slow callback delays the log but does not block logEvent.
        if (job.onComplete)
            job.onComplete (saved);
    }
}

void DiagnosticService::run()
{
    // A stack overflow on this thread can still be reported.
    const platform::ScopedThreadSignalStack signalStack;
    writeHeader();

    for (;;)
    {
        // Events go first, so those queued when the pass begins are handled before a ZIP copies
        // the log.
        writeWaitingEvents();
        runWaitingExports();

        if (threadShouldExit())
            break;
        // A notify that arrived during the pass is remembered and ends this wait at once.
        wait (250);
    }

    // The last processor's "instance_closed" is logged just before the
    // service goes; without this pass it would never reach the log.
    writeWaitingEvents();
}
} // namespace kvane::services::diagnostics
