#pragma once

#include "platform/HttpsRequest.h"
#include "services/distribution/SignedManifest.h"
#include "services/distribution/UpdateConfiguration.h"
#include "services/distribution/UpdateSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kvane::services::distribution
{
// A copy of the service's state for the UI.
struct UpdateStatus
{
    juce::String statusText;
    bool hasRelease = false;
    UpdateRelease release;
    juce::File savedInstaller;
    bool checking = false, downloading = false, verifying = false;
    bool automatic = true;
    bool showNotice = false;
    float progress = 0.0f;
};

// The user-wide lock around every read-modify-write of "settings.json". The
// inter-process lock does not exclude threads of one process (it counts
// re-entries), so a local lock is taken with it.
class UpdatesLock
{
public:
    explicit UpdatesLock (const juce::File& settingsFolder);
    static juce::String nameFor (const juce::File& settingsFolder);

    bool enter (int timeoutMs); // 0 = try once
    void exit();

private:
    juce::CriticalSection local;
    juce::InterProcessLock global;
};

// Finds, downloads and verifies newer releases. One service per process; a
// processor takes its share only when its first editor asks for it. Network
// and disk work run on the "Korvane updates" thread; the message thread only
// changes small state and polls getStatus.
class UpdateService : private juce::Thread
{
public:
    using StreamFactory = std::function<std::shared_ptr<juce::WebInputStream>()>;

    explicit UpdateService (UpdateConfiguration configuration, StreamFactory streamFactory = {});
    ~UpdateService() override;

    static std::shared_ptr<UpdateService> getShared();

    const UpdateConfiguration& getConfiguration() const noexcept { return configuration; }
    bool isConfigured() const { return configuration.isConfigured(); }

    void requestCheck (bool manual);
    void requestDownload();
    void cancel();

    UpdateStatus getStatus() const;
    juce::String getStatusText() const;
    juce::File getInstallerFile (const UpdateRelease& release) const;

    // Settings and notice rules.
    bool shouldShowNotice() const;
    void refreshNoticeState();
    void setAutomatic (bool on);
    void remindLater();        // the notice's "Remind later (7 days)" and its close button
    void remindLaterOneDay();  // the panel's "LATER (24H)"
    void skipAvailableVersion();
    void acknowledgeAvailableVersion();
    bool claimNotice();

    // True once start-up (settings, cached manifest, re-verification) and every
    // requested job have finished; for tests and tools.
    bool waitUntilIdle (int timeoutMs) const;

private:
    void run() override;
    void startUp();
    void runJob (int jobToRun);

    std::shared_ptr<platform::WebRequest> openStream (const juce::String& url);
    void checkForUpdate (juce::String& error);
    void downloadInstaller (juce::String& error);
    void verifySavedInstaller();
    bool hashFileMatches (const juce::File& file, const juce::String& expectedSha256);
    bool stopRequested() const;

    void loadSettings();
    void saveSettings();
    void changeSettings (const std::function<void()>& change);
    // True when nothing is left unsaved; otherwise retryAfterMs says when to
    // try again (soon for a busy lock, later after a failed write).
    bool saveUnsavedChanges (int& retryAfterMs);
    static constexpr int unsavedRetryBusyMs = 20, unsavedRetryFailedMs = 1000;
    void dropReleaseIfNotNewer();
    // Start-up, a check, a download or a verification under way, or one queued.
    bool isWorking() const;
    // Working, or a settings change still waiting to be written.
    bool isBusy() const;

    UpdateConfiguration configuration;
    StreamFactory streamFactory;

    juce::CriticalSection stateLock;
    UpdatesLock updatesLock;

    juce::String statusText;
    std::optional<UpdateRelease> release;
    juce::File savedInstaller;
    bool starting = true, checking = false, downloading = false, verifying = false;
    bool showNotice = false;
    float progress = 0.0f;
    int job = 0;
    bool pendingCheck = false, pendingManual = false;
    std::atomic<bool> cancelRequested { false };
    // The request in progress, so that cancel can wake it.
    std::shared_ptr<platform::WebRequest> currentStream;
    UpdateSettings settings;
    // Changes not yet on disk (another process held the updates lock, or the
    // write failed): already in `settings`, replayed over every reload and
    // written by the service's thread later, so no choice is lost.
    std::vector<std::function<void()>> unsavedChanges;
    // The version of the newest manifest verified so far, from this run or the
    // cache: an older manifest signed earlier must never replace it.
    juce::String newestVerifiedVersion;
};
} // namespace kvane::services::distribution
