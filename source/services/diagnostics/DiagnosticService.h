#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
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
    juce::File getFolder() const { return folder; }
    juce::File getLogFile() const { return logFile; }

    // Blocks until the thread has written every event queued so far (or the
    // timeout passes). For support export and tests; never call from audio code.
    bool flush (int timeoutMs = 2000);

    static constexpr int maxQueuedEvents = 256;
    static constexpr juce::int64 maxLogBytes = 1048576;

private:
    void run() override;
    void writeHeader();
    void appendToLog (const juce::String& text);

    juce::File folder, logFile, runningMarker, crashFile;
    juce::CriticalSection queueLock, fileLock;
    std::deque<DiagnosticEvent> events;
    bool enabled = false;
    std::atomic<std::int32_t> nextInstanceId { 1 };
    std::int32_t droppedEvents = 0;
    bool limitReached = false;

    std::atomic<std::uint64_t> queuedCount { 0 }, writtenCount { 0 };
    juce::WaitableEvent batchWritten;
};
} // namespace kvane::services::diagnostics
