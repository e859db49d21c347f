/*
 * Keeps the state of the update feature and runs its work on one background thread. Public methods
 * set a job number and a matching flag under stateLock and wake the thread; run takes the job, and
 * runJob executes it, clears the flags and publishes the outcome for getStatus. The updates lock
 * guards the settings shared with other processes and is taken while stateLock is held, so keep
 * that order. User choices wait in unsavedChanges and are applied again after every reload until a
 * write succeeds. Until startUp has finished, checks are queued and downloads refused.
 */
#include "services/distribution/UpdateService.h"

#include "services/distribution/ReleaseVersion.h"
#include "services/distribution/UpdateStatusTexts.h"
#include "platform/AppDataPaths.h"
#include "platform/FaultSignals.h"
#include "services/SharedServiceHolder.h"

namespace kvane::services::distribution
{
UpdatesLock::UpdatesLock (const juce::File& settingsFolder) : global (nameFor (settingsFolder)) {}

// Derives the lock's name from the folder, so services that use the same folder compete for the
// same lock.
juce::String UpdatesLock::nameFor (const juce::File& settingsFolder)
{
    // Unsigned, so that the shift brings in zeros and the loop ends even for a negative hash.
    auto hash = static_cast<juce::uint64> (settingsFolder.hashCode64());
    juce::String hex;
    do
    {
        // Digits come out lowest first and are put in front: 0x1f gives "f", then "1f". The
        // do-while makes a hash of zero "0" rather than nothing.
        hex = juce::String::charToString ("0123456789abcdef"[hash & 0xf]) + hex;
        hash >>= 4;
    } while (hash != 0);
    return "KorvaneUpdates-" + hex;
}

// Takes the lock within this process first, then the one between processes, both within one
// deadline. If the first takes 100 of 250 ms, 150 remain for the second; a timeout of 0 tries each
// once.
bool UpdatesLock::enter (int timeoutMs)
{
    const auto deadline = juce::Time::currentTimeMillis() + timeoutMs;
    while (! local.tryEnter())
    {
        if (juce::Time::currentTimeMillis() >= deadline)
            return false;
        juce::Thread::sleep (5);
    }

    // Never below zero, because a negative timeout makes InterProcessLock wait without end.
    const auto remaining = static_cast<int> (juce::jmax<juce::int64> (0, deadline - juce::Time::currentTimeMillis()));
    if (global.enter (remaining))
        return true;
    // Without this, a timeout on the global lock would leave the local one held and block every
    // later attempt.
    local.exit();
    return false;
}

void UpdatesLock::exit()
{
    global.exit();
    local.exit();
}

// The lock's name is read from the configuration member, since the parameter has already been
// moved from.
UpdateService::UpdateService (UpdateConfiguration configurationToUse, StreamFactory factory)
    : juce::Thread ("Korvane updates"),
      configuration (std::move (configurationToUse)),
      streamFactory (std::move (factory)),
      updatesLock (configuration.settingsFolder)
{
    statusText = isConfigured() ? juce::String (statusTexts::chooseCheckNow) : statusTexts::notConfigured();

    // Settings, the cached manifest and a saved installer are read on the
    // service's own thread: another process holding the updates lock, or a
    // large installer to hash, must never hold up the host's thread here.
    if (! startThread (juce::Thread::Priority::low))
        starting = false;
}

UpdateService::~UpdateService()
{
    // The exit flag goes first, so a job that ends early cannot be followed by another. cancel
    // then frees a blocked request, and notify wakes the thread from its idle wait.
    signalThreadShouldExit();
    cancel();
    notify();
    // Every job step stops at once when cancelled (a waiting request is
    // woken, hashing checks between chunks); the bound only guards against
    // something nobody foresaw.
    stopThread (10000);
}

std::shared_ptr<UpdateService> UpdateService::getShared()
{
    static SharedServiceHolder<UpdateService> holder;
    return holder.get ([] { return std::make_shared<UpdateService> (UpdateConfiguration::getDefault()); });
}

juce::File UpdateService::getInstallerFile (const UpdateRelease& r) const
{
    return configuration.settingsFolder.getChildFile ("Downloads").getChildFile (installerFileNameFor (r.version));
}

bool UpdateService::stopRequested() const
{
    // The cancel flag is cleared by the next request, the thread's exit flag is not, so shutdown
    // holds even if a new request arrives meanwhile.
    return cancelRequested.load() || threadShouldExit();
}

bool UpdateService::isWorking() const
{
    // job covers a request not yet picked up; the flags cover it afterwards, because run clears
    // job before the work starts.
    return starting || checking || downloading || verifying || job != 0;
}

bool UpdateService::isBusy() const
{
    // Choices not yet written count as busy too, so a folder that refuses writes keeps this true.
    return isWorking() || ! unsavedChanges.empty();
}

//==============================================================================
void UpdateService::startUp()
{
    // A bounded wait for the lock; without it the settings are still read
    // (files are replaced whole, so a read never sees half a write).
    const auto deadline = juce::Time::currentTimeMillis() + configuration.limits.startupLockWaitMs;
    // Each turn tries the lock once without waiting and lets go of stateLock before the pause, so
    // callers can still read the status.
    for (bool loaded = false; ! loaded;)
    {
        {
            const juce::ScopedLock guard (stateLock);
            if (updatesLock.enter (0))
            {
                loadSettings();
                updatesLock.exit();
                loaded = true;
            }
            else if (juce::Time::currentTimeMillis() >= deadline || threadShouldExit())
            {
                loadSettings();
                loaded = true;
            }
        }
        if (! loaded)
            wait (20);
    }

    std::optional<UpdateRelease> cached;
    const auto cacheFile = configuration.settingsFolder.getChildFile ("manifest.json");
    // The size is tested before loading, so an oversized cache file is never read into memory. A
    // cache that fails to verify is treated like none at all.
    if (isConfigured() && cacheFile.existsAsFile() && cacheFile.getSize() <= maxManifestBytes)
    {
        juce::String ignored;
        cached = parseSignedManifest (cacheFile.loadFileAsString(),
                                      { configuration.keyId, configuration.publicKeyHex, configuration.channel,
                                        configuration.updateHost },
                                      ignored);
    }

    const juce::ScopedLock guard (stateLock);
    if (cached)
    {
        // Kept even when the version is not newer than the installed one, since checkForUpdate
        // uses it to turn down older manifests.
        newestVerifiedVersion = cached->version;
        if (isNewerThanInstalled (cached->version, configuration.installedVersion))
        {
            release = cached;
            statusText = statusTexts::updateAvailable;
            if (getInstallerFile (*release).existsAsFile())
            {
                // Needs no notify: this already runs on the service's thread, and run looks at job
                // next.
                job = 3;
                verifying = true;
                statusText = statusTexts::verifyingSaved;
            }
        }
    }
    showNotice = shouldShowNotice();
    // Must come before the call below, because requestCheck would otherwise only queue the check
    // again.
    starting = false;

    // When a saved installer is to be verified first, the queued check is left for runJob to start
    // afterwards.
    if (job == 0 && pendingCheck)
    {
        pendingCheck = false;
        requestCheck (pendingManual);
    }
}

void UpdateService::run()
{
    // A stack overflow on this thread can still be reported.
    const platform::ScopedThreadSignalStack signalStack;
    startUp();

    while (! threadShouldExit())
    {
        int next = 0;
        {
            // Taking and clearing the job is one step under the lock, so a request made while this
            // job runs is kept for the next turn.
            const juce::ScopedLock guard (stateLock);
            next = job;
            job = 0;
        }

        int retryAfterMs = 0;
        // Jobs go before saving. The thread sleeps without a time limit only when nothing is left
        // to write; a notify sent just before the wait still ends it.
        if (next != 0)
            runJob (next);
        else if (! saveUnsavedChanges (retryAfterMs))
            wait (retryAfterMs);
        else
            wait (-1);
    }

    // Closing must not drop a choice the user made while the lock was busy;
    // the wait is bounded in case another process never lets go. A folder
    // that refused the write gets one more try, not a wait.
    const auto deadline = juce::Time::currentTimeMillis() + 2000;
    for (int retryAfterMs = 0; ! saveUnsavedChanges (retryAfterMs) && retryAfterMs == unsavedRetryBusyMs
                               && juce::Time::currentTimeMillis() < deadline;)
        juce::Thread::sleep (retryAfterMs);
}

// Runs one job and then does the closing work common to all three. A job that succeeds sets its
// own status text; failure comes back in error.
void UpdateService::runJob (int jobToRun)
{
    juce::String error;
    if (jobToRun == 1)
        checkForUpdate (error);
    else if (jobToRun == 2)
        downloadInstaller (error);
    else if (jobToRun == 3)
        verifySavedInstaller();

    const juce::ScopedLock guard (stateLock);
    // Lets go of the finished request, so a later cancel cannot act on it.
    currentStream.reset();
    checking = downloading = verifying = false;

    const bool stopped = stopRequested();
    // A stop wins over an error, because an aborted request often looks like a failed one.
    if (stopped)
        statusText = statusTexts::cancelled;
    else if (error.isNotEmpty())
        statusText = error + statusTexts::failureSuffix;

    bool checkNow = false, manual = false;
    // Checks are queued only during start-up or verification, so only this job has one to hand on.
    // If the verification was cancelled, the queued check is dropped with it.
    if (jobToRun == 3)
    {
        if (! stopped)
        {
            checkNow = pendingCheck;
            manual = pendingManual;
        }
        pendingCheck = false;
    }

    showNotice = shouldShowNotice();
    // Works only because the flags were cleared above. stateLock is still held here, and
    // requestCheck may take it again because it is re-entrant.
    if (checkNow)
        requestCheck (manual);
}

//==============================================================================
void UpdateService::requestCheck (bool manual)
{
    const juce::ScopedLock guard (stateLock);
    if (! isConfigured())
        return;

    if (starting || verifying)
    {
        // A manual request already waiting stays manual when an automatic one follows. If none is
        // waiting, the old value of pendingManual is ignored.
        pendingManual = (pendingCheck && pendingManual) || manual;
        pendingCheck = true;
        return;
    }
    if (checking || downloading)
        return;

    // One try without waiting, so the caller is not held up. Only a user who asked is told why
    // nothing happened.
    if (! updatesLock.enter (0))
    {
        if (manual)
            statusText = statusTexts::anotherInstanceChecking;
        return;
    }

    // Another process may have checked in the meantime; reloading makes its lastCheck count here.
    loadSettings();
    const auto now = juce::Time::currentTimeMillis();
    // 86,400,000 ms is 24 hours: an automatic check is due at exactly that age, not at 23 hours. A
    // manual one ignores the age and the automatic setting.
    if (manual || (settings.automatic && now - settings.lastCheck >= 86400000))
    {
        // Stored before the outcome is known and while the lock is held, so a failed check also
        // uses up the day, and other processes see it at once.
        settings.lastCheck = now;
        saveSettings();
        updatesLock.exit();
        // A cancel from an earlier job would otherwise stop the new one immediately.
        cancelRequested = false;
        job = 1;
        checking = true;
        statusText = statusTexts::checking;
        notify();
        return;
    }

    updatesLock.exit();
    // No check is due, but the reload may have brought in a skipped version or a reminder time
    // from another process.
    refreshNoticeState();
}

void UpdateService::requestDownload()
{
    const juce::ScopedLock guard (stateLock);
    // There is a single job slot, so a download is refused, not queued, while anything else runs.
    if (starting || checking || downloading || verifying || ! release)
        return;

    cancelRequested = false;
    downloading = true;
    // Only the remembered path is cleared; the earlier file stays until a finished download takes
    // its name.
    savedInstaller = juce::File();
    progress = 0.0f;
    statusText = statusTexts::downloading;
    job = 2;
    notify();
}

void UpdateService::cancel()
{
    // The flag is set before the stream is looked up, while openStream publishes the stream before
    // it reads the flag. Whichever runs first, the request gets stopped.
    cancelRequested = true;
    std::shared_ptr<platform::WebRequest> stream;
    {
        const juce::ScopedLock guard (stateLock);
        stream = currentStream;
    }
    // Called outside the lock; the local shared pointer keeps the request alive even if runJob
    // drops its own.
    if (stream != nullptr)
        stream->cancel();
}

UpdateStatus UpdateService::getStatus() const
{
    // One lock over all the fields gives the caller values that belong together.
    const juce::ScopedLock guard (stateLock);
    UpdateStatus s;
    s.statusText = statusText;
    s.hasRelease = release.has_value();
    if (release)
        s.release = *release;
    s.savedInstaller = savedInstaller;
    s.checking = checking;
    s.downloading = downloading;
    s.verifying = verifying;
    s.automatic = settings.automatic;
    // Worked out afresh, because a reminder period can end without any event that would update
    // showNotice.
    s.showNotice = shouldShowNotice();
    s.progress = progress;
    return s;
}

juce::String UpdateService::getStatusText() const
{
    const juce::ScopedLock guard (stateLock);
    return statusText;
}

bool UpdateService::waitUntilIdle (int timeoutMs) const
{
    // Polls and tests at least once, so a timeout of 0 simply asks whether the service is idle
    // now.
    const auto deadline = juce::Time::currentTimeMillis() + timeoutMs;
    for (;;)
    {
        {
            const juce::ScopedLock guard (stateLock);
            if (! isBusy())
                return true;
        }
        if (juce::Time::currentTimeMillis() >= deadline)
            return false;
        juce::Thread::sleep (5);
    }
}

//==============================================================================
void UpdateService::loadSettings()
{
    // The file's values come first, then the unsaved choices in the order they were made, so the
    // latest one wins and a reload does not undo them.
    readUpdateSettings (configuration.settingsFolder.getChildFile ("settings.json"), juce::Time::currentTimeMillis(),
                        settings);
    for (const auto& change : unsavedChanges)
        change();
}

void UpdateService::saveSettings()
{
    // The changes stay queued until they are on disk, so a failed write is
    // tried again rather than lost.
    if (writeUpdateSettings (configuration.settingsFolder.getChildFile ("settings.json"), settings))
        unsavedChanges.clear();
}

bool UpdateService::saveUnsavedChanges (int& retryAfterMs)
{
    const juce::ScopedLock guard (stateLock);
    // This value stands for a lock held elsewhere; it is replaced below once a write has been
    // tried. run uses the difference to decide whether to keep trying at shutdown.
    retryAfterMs = unsavedRetryBusyMs;
    if (unsavedChanges.empty())
        return true;
    if (! updatesLock.enter (0))
        return false;
    // Reloading first keeps what other processes wrote, with this instance's choices laid over it.
    loadSettings();
    saveSettings();
    updatesLock.exit();
    refreshNoticeState();
    // A folder that cannot be written is not tried again at once.
    retryAfterMs = unsavedRetryFailedMs;
    return unsavedChanges.empty();
}

bool UpdateService::shouldShowNotice() const
{
    // Takes stateLock itself, since some callers already hold it and others may not. The version
    // already announced plays no part here; claimNotice tests that.
    const juce::ScopedLock guard (stateLock);
    return release.has_value() && release->version != settings.skippedVersion
           && juce::Time::currentTimeMillis() >= settings.remindUntil;
}

void UpdateService::refreshNoticeState()
{
    const juce::ScopedLock guard (stateLock);
    showNotice = shouldShowNotice();
}

void UpdateService::dropReleaseIfNotNewer()
{
    // An equal version is dropped as well, so installing a release ends its offer.
    if (release && ! isNewerThanInstalled (release->version, configuration.installedVersion))
        release.reset();
}

// Applies a choice at once and queues it for disk. The change must be repeatable, because every
// reload runs it again until a write succeeds.
void UpdateService::changeSettings (const std::function<void()>& change)
{
    const juce::ScopedLock guard (stateLock);
    // Reloading under the lock keeps what other processes saved meanwhile.
    if (updatesLock.enter (250))
    {
        loadSettings();
        change();
        // Queued after the reload, so it is not run twice, and before the save, so a successful
        // write clears it too.
        unsavedChanges.push_back (change);
        saveSettings();
        updatesLock.exit();
    }
    else
    {
        // The lock was not free within 250 ms: the choice takes effect in memory now, and the
        // service's thread writes it later.
        change();
        unsavedChanges.push_back (change);
    }
    if (! unsavedChanges.empty())
        notify();
    refreshNoticeState();
}

void UpdateService::setAutomatic (bool on)
{
    // Switching on starts a check only if the last one is at least a day old.
    changeSettings ([this, on] { settings.automatic = on; });
    if (on)
        requestCheck (false);
}

// The changes below are replayed over every reload until they are saved, so
// each takes what it writes (the time, the version) when the user asks.
void UpdateService::remindLater()
{
    const auto until = juce::Time::currentTimeMillis() + remindLaterWeekMs;
    changeSettings ([this, until]
                    {
                        settings.remindUntil = until;
                        // Forgetting the announced version lets claimNotice succeed again for the
                        // same release when the reminder time has passed.
                        settings.noticeVersion = {};
                    });
}

void UpdateService::remindLaterOneDay()
{
    const auto until = juce::Time::currentTimeMillis() + remindLaterDayMs;
    changeSettings ([this, until]
                    {
                        settings.remindUntil = until;
                        settings.noticeVersion = {};
                    });
}

void UpdateService::skipAvailableVersion()
{
    const juce::ScopedLock guard (stateLock);
    // The lock is held from the test to the copy, so the release cannot disappear in between. With
    // no release, an empty change still causes a reload and a save.
    if (release)
        changeSettings ([this, version = release->version] { settings.skippedVersion = version; });
    else
        changeSettings ([] {});
}

void UpdateService::acknowledgeAvailableVersion()
{
    const juce::ScopedLock guard (stateLock);
    // Records the version as announced, which stops later claims but, unlike skipping, leaves
    // shouldShowNotice true.
    if (release)
        changeSettings ([this, version = release->version] { settings.noticeVersion = version; });
    else
        changeSettings ([] {});
}

bool UpdateService::claimNotice()
{
    // A change waiting for the settings folder is no work in progress: the
    // service keeps trying to write it, and the notice shows meanwhile.
    const juce::ScopedLock guard (stateLock);
    if (! settings.automatic || isWorking() || ! shouldShowNotice())
        return false;
    // A busy lock is no refusal for good: nothing has been recorded, so a later call can still
    // claim the notice.
    if (! updatesLock.enter (0))
        return false;

    bool claimed = false;
    // The conditions are tested again on fresh settings, because another process may have claimed
    // or skipped this version since the first test. Holding the updates lock until the save lets
    // only one instance win.
    loadSettings();
    if (settings.automatic && shouldShowNotice() && settings.noticeVersion != release->version)
    {
        // Queued like any choice, so a write that fails neither loses the
        // claim at the next reload (the notice would show again) nor drops it.
        const auto claim = [this, version = release->version] { settings.noticeVersion = version; };
        claim();
        unsavedChanges.push_back (claim);
        saveSettings();
        claimed = true;
    }
    updatesLock.exit();
    // Entries are left only when the write failed; the service's thread then takes over the
    // retries.
    if (! unsavedChanges.empty())
        notify();
    return claimed;
}
} // namespace kvane::services::distribution
