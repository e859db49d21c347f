#pragma once

#include "content/KorvaneWavetableLibrary.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>

// The analysis files a bank's hand-back leaves to the library's worker:
// writing one ends with the file system's flush to disk, several
// milliseconds that the click which asked for the bank must not wait for.
// The message thread queues what to write and goes on; the worker writes one
// file at a time. Writes made at once on the message thread (import,
// regions, repair, a synchronous load) and deletions go through `replace`,
// which drops an older queued write of the same file and waits for one being
// written, so a file always ends as the newest step left it. Until it is on
// disk, a queued analysis is what the catalogue lists for its WAV.
class KorvaneWavetableLibrary::AnalysisWrites
{
public:
    // Message thread. A later write of a file replaces one still queued; one
    // that only fills a missing file never replaces a queued write (which
    // holds the same layout: the catalogue entry both came from).
    void queue (const Entry& entry, bool onlyIfMissing);

    // Any thread (the worker's job, the library's teardown): writes what is
    // queued, in the order of the analysis files' paths (not the order they
    // were queued in). A WAV that is gone gets no analysis file.
    void writeQueued();

    // Message thread: drops the queued write of the WAV's analysis file,
    // waits for one being written, then runs `step` (told whether a queued
    // write was dropped) before any other write of the queue can start.
    void replace (const juce::File& wav, const std::function<void (bool droppedQueuedWrite)>& step);

    // Message thread: fills the entry's layout from the analysis queued (or
    // being written) for its WAV; false when there is none.
    bool fillFromQueued (Entry& entry) const;

private:
    struct Pending
    {
        Entry entry;
        bool onlyIfMissing = false;
    };
    static juce::String keyOf (const juce::File& wav);

    // Guards `queued` and `writing`; held only for a look or a change, never
    // while a file is written, so queueing never waits for the disk.
    mutable std::mutex queueLock;
    std::map<juce::String, Pending> queued; // by analysis file path
    std::optional<Pending> writing;         // taken from the queue, on its way to disk

    // Held while a file of the queue is written and while `replace` runs.
    std::mutex fileLock;
};
