// Analysis files written by the library's worker for the message thread.

#include "content/WavetableAnalysisWrites.h"

// Keyed by the analysis file, so audio files that differ only in extension, such as a.wav and
// a.wave, share one entry.
juce::String KorvaneWavetableLibrary::AnalysisWrites::keyOf (const juce::File& wav)
{
    return getAnalysisFile (wav).getFullPathName();
}

// A later full write replaces a waiting one; an onlyIfMissing write never displaces what waits.
void KorvaneWavetableLibrary::AnalysisWrites::queue (const Entry& entry, bool onlyIfMissing)
{
    if (entry.file == juce::File())
        return;
    const auto key = keyOf (entry.file);
    const std::lock_guard<std::mutex> hold (queueLock);
    if (onlyIfMissing && queued.count (key) != 0)
        return;
    queued[key] = Pending { entry, onlyIfMissing };
}

// Lock order is fileLock, then queueLock. fileLock is taken afresh for each item so that replace()
// can step in between, and queueLock is free during the disk write so that queue() does not wait
// for it.
void KorvaneWavetableLibrary::AnalysisWrites::writeQueued()
{
    for (;;)
    {
        const std::lock_guard<std::mutex> writingFile (fileLock);
        Pending next;
        {
            const std::lock_guard<std::mutex> hold (queueLock);
            if (queued.empty())
                return;
            next = queued.begin()->second;
            // Set in the same hold as the erase, so fillFromQueued finds the entry in one place or
            // the other.
            writing = next;
            queued.erase (queued.begin());
        }

        const auto& wav = next.entry.file;
        if (wav.existsAsFile() && ! (next.onlyIfMissing && getAnalysisFile (wav).existsAsFile()))
            next.entry.writeAnalysisCache();

        const std::lock_guard<std::mutex> hold (queueLock);
        writing.reset();
    }
}

// Holds fileLock while step runs, so no queued analysis is written meanwhile; step must not call
// replace() or writeQueued(), which would lock it twice.
void KorvaneWavetableLibrary::AnalysisWrites::replace (const juce::File& wav,
                                                        const std::function<void (bool droppedQueuedWrite)>& step)
{
    const std::lock_guard<std::mutex> writingFile (fileLock);
    bool dropped = false;
    {
        const std::lock_guard<std::mutex> hold (queueLock);
        dropped = queued.erase (keyOf (wav)) != 0;
    }
    step (dropped);
}

bool KorvaneWavetableLibrary::AnalysisWrites::fillFromQueued (Entry& entry) const
{
    if (entry.file == juce::File())
        return false;
    const auto key = keyOf (entry.file);
    const std::lock_guard<std::mutex> hold (queueLock);
    const Entry* from = nullptr;
    // A queued entry is newer than the one being written, so it is preferred.
    if (const auto found = queued.find (key); found != queued.end())
        from = &found->second.entry;
    else if (writing.has_value() && keyOf (writing->entry.file) == key)
        from = &writing->entry;
    if (from == nullptr)
        return false;

    entry.frameSize = from->frameSize;
    entry.sourceFrames = from->sourceFrames;
    entry.frames = from->frames;
    entry.sampleRate = from->sampleRate;
    entry.confidence = from->confidence;
    entry.sampledAudio = from->sampledAudio;
    entry.analysed = true;
    return true;
}
