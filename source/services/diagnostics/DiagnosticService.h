#pragma once

#include "platform/FaultSignals.h"
#include "services/diagnostics/SupportReport.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace kvane::services::diagnostics
{
enum class DiagnosticEventType : int
{
    instanceCreated = 0,
    instanceClosed,
    prepared,
    released,
    stateSaved,
    stateLoaded,
    stateRejected,
    soundStateApplied,
    presetSaved,
    editorOpened,
    editorClosed,
    effectAdded,
    effectRemoved,
    hardwareXySaveFailed
};

// The name an event code has in the run log; empty for unknown codes.
juce::String getEventName (int code);

struct DiagnosticEvent
{
    std::int32_t code = 0;
    std::int32_t instance = 0;
    double a = 0.0;
    double b = 0.0;
    std::int64_t timeMs = 0;
};

// True for the names of per-run ".log" and ".crash.txt" files.
bool isRunFileName (const juce::String& fileName);

// Deletes the files of finished runs beyond the newest maxFinishedRunFiles,
// with their ".running" markers. Runs whose marker names a live process
// (ours, another of this user's, or one of another user) are left alone.
void pruneOldSessions (const juce::File& folder);
constexpr int maxFinishedRunFiles = 24;

// Keeps a per-process-run log of lifecycle events. One service per process,
// shared by every processor; a background thread does all file work so callers
// never wait on the disk.
class DiagnosticService : private juce::Thread
{
public:
    explicit DiagnosticService (juce::File folder);
    ~DiagnosticService() override;

    static std::shared_ptr<DiagnosticService> getShared();

    // Queues one event; never blocks on file work.
    void logEvent (int code, int instance, double a, double b);

    // Hands out the next instance number (1 for the first processor).
    std::int32_t takeNextInstanceId() noexcept { return nextInstanceId.fetch_add (1); }

    bool isEnabled() const noexcept { return enabled; }
    juce::File getFolder() const { return folder; } // the one given, even when it could not be made
    juce::File getLogFile() const { return logFile; }
    juce::File getRunningMarker() const { return runningMarker; }
    juce::File getCrashFile() const { return crashFile; }

    // Queues a support ZIP export (at most 2 wait at a time). False when the
    // service is disabled or the queue is full; the callback is then never
    // called. Otherwise the callback gets the result on the diagnostics thread.
    bool requestSupportExport (const juce::File& target, const juce::String& reportText,
                               std::function<void (bool)> onComplete);

    // Service thread only: writes one export while no log line can be appended.
    bool writeSupportZip (const juce::File& target, const juce::String& reportText);

    // The fault handler's body (see NativeExceptionReport.h).
    static void handleNativeException (const platform::FaultInfo& fault) noexcept;

    // Blocks until the thread has written every event queued so far (or the
    // timeout passes). For support export and tests; never call from audio code.
    bool flush (int timeoutMs = 2000);

    static constexpr int maxQueuedEvents = 256;
    static constexpr int maxQueuedExports = 2;
    static constexpr juce::int64 maxLogBytes = 1048576;

private:
    void run() override;
    void writeHeader();
    void appendToLog (const juce::String& text);
    void writeWaitingEvents();
    void runWaitingExports();

    juce::File folder, logFile, runningMarker, crashFile;
    juce::CriticalSection queueLock, fileLock;
    std::deque<DiagnosticEvent> events;
    std::deque<SupportExportJob> exports;
    int crashFd = -1;
    bool enabled = false;
    std::atomic<std::int32_t> nextInstanceId { 1 };
    std::int32_t droppedEvents = 0;
    bool limitReached = false;

    std::atomic<std::uint64_t> queuedCount { 0 }, writtenCount { 0 };
    juce::WaitableEvent batchWritten;
};
} // namespace kvane::services::diagnostics
