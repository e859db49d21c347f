// The update service against a real HTTPS server on 127.0.0.1, with a
// certificate made for the test and a signing key made at run time.

#include "services/ChildProcess.h"
#include "services/ServiceTestFolders.h"
#include "services/TestHttpsServer.h"
#include "services/TestSigning.h"
#include "services/UpdateTestSupport.h"
#include "services/distribution/UpdateService.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kvane::services::distribution;
using kvane::test::PayloadFields;
using kvane::test::TestRoute;
using kvane::test::updates::keyId;
using kvane::test::updates::manifestPath;
using kvane::test::updates::signingKey;

namespace
{
// Runs the update service against a local HTTPS server and judges it by its status text, the files
// it leaves and the requests the server counted. A typical test signs a manifest describing the
// fixture's installer bytes, publishes it as a route, builds a service on the fixture's folder,
// then requests work and waits for idle before reading the status. The folder is the shared state:
// settings, cached manifest and downloads live there, so a second service built on it stands for a
// restart or another instance. Tests of the lock and of concurrent settings changes use a real
// second process on the same folder.
const juce::String failSuffix = " Your installed version is unchanged. Try again later.";
const juce::String cancelledText = "Cancelled. Your installed version has not changed.";
const juce::String savedText = "Installer verified and saved. Save your work, close all DAWs and Korvane, then choose "
                               "Show installer and run it.";

// The last path component is also the name the download tests expect in the Downloads folder, so a
// change here has to be made in their expected file names too.
std::string installerPath (const juce::String& version)
{
    return ("/korvane/releases/stable/" + version + "/Korvane-" + version + "-Linux-x64.tar.gz").toStdString();
}

// The fixed seed gives the same bytes, and so the same hash, on each run; a failure that depends
// on the content can be repeated.
juce::MemoryBlock randomBytes (size_t size)
{
    juce::MemoryBlock block (size);
    juce::Random random (1234);
    // nextInt (256) yields 0 to 255, so zero bytes and bytes above 127 occur and the content is
    // truly binary, not text.
    for (size_t i = 0; i < size; ++i)
        static_cast<char*> (block.getData())[i] = static_cast<char> (random.nextInt (256));
    return block;
}
} // namespace

// GoogleTest constructs a new fixture for each test, so routes and request counts start fresh.
// Member order matters: trust reads the server's certificate file and blocker is a child of
// folder, so each must be declared after what it uses. A service made inside a test body is
// destroyed before these members are.
class UpdateNetwork : public ::testing::Test
{
protected:
    kvane::test::TestHttpsServer server;
    // Held by pointer so that a test can withdraw the trust while the server keeps running.
    std::unique_ptr<kvane::test::ScopedTestTrust> trust = std::make_unique<kvane::test::ScopedTestTrust> (server.certificateFile());
    juce::File folder = kvane::test::makeServiceTestFolder ("updates");
    // 307217 bytes. The odd size means that reading in blocks of any even length ends with a
    // partly filled block, and it lies well beyond the 5000 and 100000 bytes at which tests stall
    // the transfer.
    juce::MemoryBlock installer = randomBytes (300 * 1024 + 17);

    UpdateConfiguration configuration() const { return kvane::test::updates::testUpdateConfiguration (server, folder); }

    // Hash and size are computed from installer itself, so the manifest agrees with what
    // installerRoute() serves. Tests that need a mismatch change the fields before signing, or the
    // served bytes afterwards.
    PayloadFields releaseFields (const juce::String& version = "1.0.6") const
    {
        PayloadFields f;
        f.version = version;
        f.sha256 = kvane::test::sha256Hex (installer);
        f.size = static_cast<juce::int64> (installer.getSize());
        return f;
    }

    // The signature covers the payload text exactly as built here, so any later edit of it breaks
    // verification. The id goes into the envelope beside the payload and the same key signs
    // whatever id is given, which lets a test present an unknown id with an otherwise genuine
    // signature.
    juce::String signedManifest (const PayloadFields& fields, const juce::String& id = keyId) const
    {
        const auto payload = kvane::test::makePayload (fields, server.baseUrl());
        return kvane::test::makeEnvelope (id, payload, signingKey().sign (payload));
    }

    // Calling this again replaces the earlier answer, which is how tests publish a newer or older
    // release while a service is running.
    void serveManifest (const juce::String& text) { server.setRoute (manifestPath, TestRoute { 200, text.toStdString() }); }

    void serveInstaller (const juce::String& version, TestRoute route)
    {
        server.setRoute (installerPath (version), std::move (route));
    }

    TestRoute installerRoute() const { return kvane::test::updates::bytesRoute (installer); }

    // Makes a manual check and returns the text the user would see. The wait is an EXPECT because
    // GoogleTest's ASSERT macros cannot be used in a function that returns a value; after a
    // timeout the caller still gets the text of that moment.
    static juce::String check (UpdateService& service)
    {
        service.requestCheck (true);
        EXPECT_TRUE (service.waitUntilIdle (20000));
        return service.getStatusText();
    }

    // Needs a release to download, so callers run check() on the same service first.
    static juce::String download (UpdateService& service)
    {
        service.requestDownload();
        EXPECT_TRUE (service.waitUntilIdle (20000));
        return service.getStatusText();
    }

    // A plain file where the settings folder's parent should be: nothing can
    // be created below it, not even by root, until blocker is deleted.
    juce::File blocker = folder.getChildFile ("blocked");
    UpdateConfiguration unwritableConfiguration() const
    {
        EXPECT_TRUE (blocker.replaceWithText ("not a folder"));
        // Only the settings folder moves. Server, key and installed version stay valid, so checks
        // can still succeed while nothing can be saved.
        auto c = configuration();
        c.settingsFolder = blocker.getChildFile ("Updates");
        return c;
    }

    // The blocker gone: the settings the service then writes by itself.
    juce::var settingsOnceWritable (UpdateService& service, const UpdateConfiguration& c) const
    {
        // The file has to go before the wait: an unsaved choice keeps the service from being idle,
        // so waiting first would just run into the timeout.
        EXPECT_TRUE (blocker.deleteFile());
        EXPECT_TRUE (service.waitUntilIdle (5000));
        // Parsing a missing or malformed file gives a void var rather than an error, so callers
        // assert isObject() before reading properties; a missing "automatic" would otherwise read
        // as false and pass.
        return juce::JSON::parse (c.settingsFolder.getChildFile ("settings.json"));
    }

    juce::File downloads() const { return folder.getChildFile ("Downloads"); }
    juce::File cache() const { return folder.getChildFile ("manifest.json"); }
    // Looks at the Downloads folder itself, not below it, and gives 0 if the folder was never
    // made.
    int partialFiles() const { return downloads().findChildFiles (juce::File::findFiles, false, "*.partial").size(); }
};

TEST_F (UpdateNetwork, GoodManifestGivesAVerifiedReleaseAndIsCached)
{
    const auto manifest = signedManifest (releaseFields());
    serveManifest (manifest);

    UpdateService service (configuration());
    EXPECT_EQ (check (service), "A verified update is available.");
    const auto status = service.getStatus();
    ASSERT_TRUE (status.hasRelease);
    EXPECT_EQ (status.release.version, "1.0.6");
    EXPECT_EQ (status.release.size, static_cast<juce::int64> (installer.getSize()));
    EXPECT_TRUE (status.showNotice);
    // The cache holds the complete signed envelope, byte for byte, so a later start can verify the
    // signature again instead of relying on an extracted version number.
    EXPECT_EQ (cache().loadFileAsString(), manifest);

    // In HTTP, no-cache makes a cache on the way ask the origin before answering, and identity
    // asks for a body without compression, so the bytes counted on arrival are the bytes of the
    // document.
    const auto head = juce::String (server.lastRequestHead());
    EXPECT_TRUE (head.startsWith ("GET " + juce::String (manifestPath) + " HTTP/1.1\r\n")) << head;
    EXPECT_TRUE (head.contains ("Cache-Control: no-cache\r\n"));
    EXPECT_TRUE (head.contains ("Accept-Encoding: identity\r\n"));
}

TEST_F (UpdateNetwork, ServerWithAnUntrustedCertificateIsNotReached)
{
    serveManifest (signedManifest (releaseFields()));
    // The server still runs and still has a good manifest; the missing trust in its certificate is
    // the one thing that can make this check fail.
    trust.reset();
    UpdateService service (configuration());
    EXPECT_EQ (check (service), "Could not reach the update server." + failSuffix);
    EXPECT_FALSE (service.getStatus().hasRelease);
    EXPECT_FALSE (cache().exists());
}

TEST_F (UpdateNetwork, RefusedManifestsChangeNothing)
{
    auto beta = releaseFields();
    beta.channel = "beta";
    const auto good = signedManifest (releaseFields());
    // One letter changes, so the length and the JSON structure stay the same and the signature is
    // what gives the edit away.
    auto tampered = good.replace ("Fixes", "Fixed");

    // Each case pairs a response with the first part of the expected text; failSuffix is added in
    // the loop. The two oversized cases send the same 65537 bytes: with a Content-Length the size
    // is refused as announced, without one the service has to count what arrives, hence the
    // different messages.
    const struct
    {
        const char* what;
        TestRoute route;
        juce::String expected;
    } cases[] = {
        { "tampered payload", { 200, tampered.toStdString() }, "Update signature could not be verified. Nothing was downloaded." },
        { "wrong key id", { 200, signedManifest (releaseFields(), "other-key").toStdString() }, "Unrecognised update information." },
        { "beta manifest", { 200, signedManifest (beta).toStdString() }, "This update is for a different product, platform or release channel." },
        { "not found", { 404, good.toStdString() }, "Could not reach the update server." },
        { "not modified", { 304, "" }, "Could not reach the update server." },
        { "redirect", { 302, "", true, -1, "Location: " + (server.baseUrl() + "/elsewhere").toStdString() + "\r\n" }, "Could not reach the update server." },
        { "announced too large", { 200, std::string (65537, ' ') }, "Update information is too large." },
        { "unannounced too large", { 200, std::string (65537, ' '), false }, "Update response exceeded its limit." },
    };
    // The redirect target offers a manifest that would be accepted. Following the redirect would
    // therefore show up both as a release and as a request to this path.
    server.setRoute ("/elsewhere", TestRoute { 200, good.toStdString() });

    // One service goes through the whole table, so a refusal that left a release or a cache file
    // behind would also fail the cases after it.
    UpdateService service (configuration());
    for (const auto& c : cases)
    {
        server.setRoute (manifestPath, c.route);
        EXPECT_EQ (check (service), c.expected + failSuffix) << c.what;
        EXPECT_FALSE (service.getStatus().hasRelease) << c.what;
        EXPECT_FALSE (cache().exists()) << c.what;
    }
    EXPECT_EQ (server.requestsFor ("/elsewhere"), 0);
}

TEST_F (UpdateNetwork, ManifestForTheInstalledVersionMeansUpToDate)
{
    // The same version as installedVersion in the test configuration, so the manifest is valid but
    // offers nothing new.
    serveManifest (signedManifest (releaseFields ("1.0.5")));
    UpdateService service (configuration());
    EXPECT_EQ (check (service), "You are up to date (1.0.5).");
    EXPECT_FALSE (service.getStatus().hasRelease);
    // A verified manifest is cached even when it brings no update.
    EXPECT_TRUE (cache().existsAsFile());
}

TEST_F (UpdateNetwork, OlderManifestNeverHidesANewerOneEvenAfterARestart)
{
    const auto newer = signedManifest (releaseFields ("1.0.7"));
    serveManifest (newer);
    {
        // The inner scope destroys this service before the next one is built, so what the next one
        // knows can come only from the folder.
        UpdateService service (configuration());
        EXPECT_EQ (check (service), "A verified update is available.");
        // 1.0.6 is still newer than the installed 1.0.5 and would be offered by itself. It is
        // turned down because 1.0.7 has already been verified.
        serveManifest (signedManifest (releaseFields ("1.0.6")));
        EXPECT_EQ (check (service), "A newer verified update is already available.");
        EXPECT_EQ (service.getStatus().release.version, "1.0.7");
    }

    // The next run starts from the verified cache; a replayed older manifest
    // still cannot replace it.
    UpdateService next (configuration());
    // No check has been requested yet: the release reported next comes from the startup work on
    // the cached manifest.
    ASSERT_TRUE (next.waitUntilIdle (10000));
    EXPECT_EQ (next.getStatusText(), "A verified update is available.");
    EXPECT_EQ (check (next), "A newer verified update is already available.");
    EXPECT_EQ (next.getStatus().release.version, "1.0.7");
    // The older manifest was correctly signed and still must not overwrite the cache, or the
    // following start would fall back to 1.0.6.
    EXPECT_EQ (cache().loadFileAsString(), newer);
}

TEST_F (UpdateNetwork, StalledServerIsCancelledOrRunsIntoItsDeadline)
{
    const auto manifest = signedManifest (releaseFields()).toStdString();
    {
        TestRoute stalled { 200, manifest };
        // The response begins and then goes quiet, so the service is left waiting for a body that
        // never completes.
        stalled.stallAfterBytes = 10;
        serveManifest (juce::String());
        server.setRoute (manifestPath, stalled);
        UpdateService service (configuration());
        service.requestCheck (true);
        // Gives the check time to get into that wait; the next line confirms that it has not ended
        // by itself.
        juce::Thread::sleep (500);
        EXPECT_TRUE (service.getStatus().checking);
        const auto started = juce::Time::getMillisecondCounter();
        service.cancel();
        EXPECT_TRUE (service.waitUntilIdle (2000));
        EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
        EXPECT_EQ (service.getStatusText(), cancelledText);
    }
    {
        // A server that keeps sending slowly: the read deadline ends it.
        TestRoute trickle { 200, std::string (60000, ' ') };
        // With 512 bytes every 50 ms the 60000 bytes need about 5.9 seconds. After the 1000 ms
        // allowed below, only some 10 KB have been sent, so time and not size ends the transfer,
        // although the status text is the same for both limits.
        trickle.announceLength = false;
        trickle.trickleBytes = 512;
        trickle.trickleIntervalMs = 50;
        server.setRoute (manifestPath, trickle);
        auto c = configuration();
        c.limits.manifestReadMs = 1000;
        UpdateService service (c);
        EXPECT_EQ (check (service), "Update response exceeded its limit." + failSuffix);
    }
}

TEST_F (UpdateNetwork, DownloadKeepsOnlyAVerifiedInstaller)
{
    serveManifest (signedManifest (releaseFields()));
    serveInstaller ("1.0.6", installerRoute());

    UpdateService service (configuration());
    // The download takes its address, size and hash from the release this check finds.
    check (service);
    EXPECT_EQ (download (service), savedText);
    const auto status = service.getStatus();
    // The saved file takes the last component of the installer's path, not the name of the partial
    // file it was downloaded under.
    const auto saved = downloads().getChildFile ("Korvane-1.0.6-Linux-x64.tar.gz");
    EXPECT_EQ (status.savedInstaller, saved);
    EXPECT_EQ (status.progress, 1.0f);
    juce::MemoryBlock content;
    ASSERT_TRUE (saved.loadFileAsData (content));
    EXPECT_EQ (content, installer);
    EXPECT_EQ (partialFiles(), 0);

    // The same manifest again keeps the saved installer.
    EXPECT_EQ (check (service), savedText);
}

TEST_F (UpdateNetwork, BadInstallerResponsesLeaveNothingBehind)
{
    const std::string good (static_cast<const char*> (installer.getData()), installer.getSize());
    auto corrupted = good;
    // XOR with a non-zero value always changes the byte, and the length stays right, so this case
    // gets past the size checks and reaches the hash.
    corrupted[1000] ^= 0x55;

    // Sent without a Content-Length, so the extra byte can be noticed only by counting against the
    // signed size.
    TestRoute tooMany { 200, good + "x", false };
    TestRoute wrongLength { 200, good };
    // Announces 307216 bytes where the manifest signs 307217, so the header alone contradicts the
    // release.
    wrongLength.announcedLength = static_cast<long long> (good.size()) - 1;
    // Without an announced length the missing byte shows only when the stream ends early.
    TestRoute tooFew { 200, good.substr (0, good.size() - 1), false };

    const struct
    {
        const char* what;
        TestRoute route;
        juce::String expected;
    } cases[] = {
        { "one byte too many", tooMany, "Installer download exceeded its limit." },
        { "wrong Content-Length", wrongLength, "Installer size does not match the signed release." },
        { "one byte too few", tooFew, "Installer download was incomplete." },
        { "changed byte", { 200, corrupted }, "Installer verification failed. The downloaded file was rejected." },
        { "missing", { 404, "" }, "Could not download the installer." },
    };

    serveManifest (signedManifest (releaseFields()));
    UpdateService service (configuration());
    check (service);
    for (const auto& c : cases)
    {
        // The same service and the same release serve the whole table: a failed download keeps the
        // release, so the next case can download again without a new check.
        serveInstaller ("1.0.6", c.route);
        EXPECT_EQ (download (service), c.expected + failSuffix) << c.what;
        // A default juce::File means that no installer is on offer.
        EXPECT_EQ (service.getStatus().savedInstaller, juce::File()) << c.what;
        EXPECT_TRUE (service.getStatus().hasRelease) << c.what;
        // Counts files of any name, so neither a partial nor a rejected installer may remain.
        EXPECT_EQ (downloads().getNumberOfChildFiles (juce::File::findFiles), 0) << c.what;
    }
}

TEST_F (UpdateNetwork, CancelledDownloadRemovesItsPartialAndLeavesAStaleOne)
{
    serveManifest (signedManifest (releaseFields()));
    TestRoute stalled = installerRoute();
    // Stops the transfer partway, at a known place, so that the partial file and the progress can
    // be examined without racing the download.
    stalled.stallAfterBytes = 100000;
    serveInstaller ("1.0.6", stalled);

    // A partial file left by a crashed process.
    downloads().createDirectory();
    const auto stale = downloads().getChildFile ("download.partial");
    stale.replaceWithText ("stale");

    UpdateService service (configuration());
    check (service);
    service.requestDownload();
    // The plain name is taken by the stale file, so the service must choose the next free one
    // rather than write over a file that may belong to another process.
    const auto ours = downloads().getChildFile ("download (2).partial");
    // 100000 of 307217 bytes is a progress of about 0.3255.
    const auto stallPoint = 100000.0f / static_cast<float> (installer.getSize());
    // Waits up to 4 seconds for the stall point; the small tolerance absorbs float rounding in the
    // two divisions.
    for (int i = 0; i < 400 && service.getStatus().progress < stallPoint - 1.0e-6f; ++i)
        juce::Thread::sleep (10);
    EXPECT_TRUE (ours.existsAsFile());

    // Read before the cancel and compared exactly at the end. That works because the stalled
    // transfer can no longer move it, and it shows that cancelling does not reset the progress.
    const auto progress = service.getStatus().progress;
    EXPECT_GT (progress, 0.0f);
    EXPECT_LT (progress, 1.0f);
    service.cancel();
    ASSERT_TRUE (service.waitUntilIdle (2000));
    EXPECT_EQ (service.getStatusText(), cancelledText);
    EXPECT_FALSE (ours.exists());
    EXPECT_EQ (stale.loadFileAsString(), "stale");
    EXPECT_EQ (service.getStatus().progress, progress);
}

TEST_F (UpdateNetwork, DestroyingTheServiceStopsARunningDownloadQuickly)
{
    serveManifest (signedManifest (releaseFields()));
    TestRoute stalled = installerRoute();
    stalled.stallAfterBytes = 5000;
    serveInstaller ("1.0.6", stalled);

    // Held by pointer so that the destructor can be run and timed at a chosen moment.
    auto service = std::make_unique<UpdateService> (configuration());
    check (*service);
    service->requestDownload();
    // Lets the download get as far as its stall; the assertion after it makes sure that the
    // destructor really meets a running transfer.
    juce::Thread::sleep (300);
    ASSERT_TRUE (service->getStatus().downloading);

    const auto started = juce::Time::getMillisecondCounter();
    service.reset();
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
    EXPECT_EQ (partialFiles(), 0);
}

// Behind a firewall that accepts the connection and swallows the TLS
// handshake, neither a cancel nor closing the service may wait for the
// connection timeout: closing a project must not freeze the host.
TEST_F (UpdateNetwork, SilentPeerNeverHoldsUpCancelOrDestruction)
{
    kvane::test::SilentPeer silent;
    auto c = configuration();
    c.updateHost = silent.baseUrl();
    // Long enough that only waking the transfer can end it in time.
    c.limits.connectTimeoutMs = 20000;

    // Returns true once a connection has been accepted, waited for up to 2 seconds, and the check
    // is still running. Without this a cancel could come before the connection is made and the
    // test would pass without touching the handshake.
    auto startCheck = [&] (UpdateService& service)
    {
        service.requestCheck (true);
        for (int i = 0; i < 200 && silent.connectionsAccepted() == 0; ++i)
            juce::Thread::sleep (10);
        juce::Thread::sleep (200); // into the handshake wait
        return silent.connectionsAccepted() > 0 && service.getStatus().checking;
    };

    {
        UpdateService service (c);
        ASSERT_TRUE (startCheck (service));
        const auto started = juce::Time::getMillisecondCounterHiRes();
        service.cancel();
        EXPECT_TRUE (service.waitUntilIdle (5000));
        // One second is far below the 20 second connection timeout, so passing means the transfer
        // was interrupted and did not simply expire.
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
        EXPECT_EQ (service.getStatusText(), cancelledText);
    }

    auto service = std::make_unique<UpdateService> (c);
    ASSERT_TRUE (startCheck (*service));
    const auto started = juce::Time::getMillisecondCounterHiRes();
    service.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - started, 1000.0);
}

TEST_F (UpdateNetwork, SavedInstallerIsVerifiedAgainAtTheNextStart)
{
    serveManifest (signedManifest (releaseFields()));
    serveInstaller ("1.0.6", installerRoute());
    {
        UpdateService service (configuration());
        check (service);
        ASSERT_EQ (download (service), savedText);
    }
    const auto saved = downloads().getChildFile ("Korvane-1.0.6-Linux-x64.tar.gz");
    {
        // Nothing is requested from this service: the text and the file come from its startup
        // work, which finds the installer that the previous one saved.
        UpdateService service (configuration());
        ASSERT_TRUE (service.waitUntilIdle (10000));
        EXPECT_EQ (service.getStatusText(), savedText);
        EXPECT_EQ (service.getStatus().savedInstaller, saved);
    }

    // An edited file fails the re-verification and is not offered.
    juce::MemoryBlock edited (installer);
    // A single flipped bit keeps the size, so comparing file sizes would not notice the edit.
    static_cast<char*> (edited.getData())[5] ^= 1;
    saved.replaceWithData (edited.getData(), edited.getSize());
    UpdateService service (configuration());
    ASSERT_TRUE (service.waitUntilIdle (10000));
    EXPECT_EQ (service.getStatusText(), "The saved installer is missing or has changed. Download it again to verify it.");
    EXPECT_EQ (service.getStatus().savedInstaller, juce::File());
    // Only the installer is dropped. The release from the cached manifest stays, so the user can
    // download it again.
    EXPECT_TRUE (service.getStatus().hasRelease);
}

TEST_F (UpdateNetwork, CheckRequestedDuringStartupVerificationRunsAfterIt)
{
    serveManifest (signedManifest (releaseFields()));
    serveInstaller ("1.0.6", installerRoute());
    {
        UpdateService service (configuration());
        check (service);
        ASSERT_EQ (download (service), savedText);
    }
    // The first service has already asked for the manifest, so the count is taken here and
    // compared as a difference.
    const int before = server.requestsFor (manifestPath);
    UpdateService service (configuration());
    // Requested straight after construction, without waiting for idle, so it can arrive while
    // startup verification is still busy. It must be kept and run once, neither dropped nor
    // doubled.
    service.requestCheck (true);
    ASSERT_TRUE (service.waitUntilIdle (10000));
    EXPECT_EQ (server.requestsFor (manifestPath), before + 1);
    EXPECT_EQ (service.getStatusText(), savedText);
}

//==============================================================================
TEST_F (UpdateNetwork, UnconfiguredBuildAcceptsNoRequest)
{
    serveManifest (signedManifest (releaseFields()));
    auto c = configuration();
    // Dropping one hex digit leaves an odd number of them, which cannot spell whole bytes, so the
    // key is unusable and the build counts as not configured.
    c.publicKeyHex = c.publicKeyHex.substring (1);
    UpdateService service (c);
    ASSERT_TRUE (service.waitUntilIdle (5000));
    service.requestCheck (true);
    ASSERT_TRUE (service.waitUntilIdle (5000));
    EXPECT_EQ (service.getStatusText(),
               "Updates are not configured in this build. Visit https://www.brindlemillaudio.com for releases.");
    EXPECT_EQ (server.requestsFor (manifestPath), 0);

    // Starts again from a complete configuration so that the unknown channel is the one thing
    // wrong with it.
    c = configuration();
    c.channel = "nightly";
    EXPECT_FALSE (c.isConfigured());
    EXPECT_FALSE (UpdateConfiguration::getDefault().isConfigured()); // no key is built in
}

TEST_F (UpdateNetwork, AutomaticCheckRunsOncePerDay)
{
    serveManifest (signedManifest (releaseFields()));
    {
        UpdateService service (configuration());
        service.requestCheck (false);
        ASSERT_TRUE (service.waitUntilIdle (10000));
        service.requestCheck (false);
        ASSERT_TRUE (service.waitUntilIdle (10000));
    }
    // This service shares nothing in memory with the first. That it sends no request shows that
    // the daily limit is kept in the folder, across instances and restarts.
    UpdateService other (configuration());
    other.requestCheck (false);
    ASSERT_TRUE (other.waitUntilIdle (10000));
    EXPECT_EQ (server.requestsFor (manifestPath), 1);
}

TEST_F (UpdateNetwork, ManualCheckWhileAnotherProcessHoldsTheLock)
{
    const auto lockFile = juce::File ("/var/tmp").getChildFile (UpdatesLock::nameFor (folder));
    // Made in advance because the child opens it without O_CREAT.
    lockFile.create();
    // Two one-way signals: the child reports through ready once it has tried the lock, and the
    // parent lets it go through release.
    int ready[2], release[2];
    ASSERT_EQ (::pipe (ready), 0);
    ASSERT_EQ (::pipe (release), 0);

    // A real process is needed: fcntl record locks belong to the process, so a lock taken here in
    // the test itself would not conflict with the service's.
    const pid_t child = ::fork();
    if (child == 0)
    {
        // Only async-signal-safe calls between fork and _exit.
        const int fd = ::open (lockFile.getFullPathName().toRawUTF8(), O_RDWR);
        // Zeroed, so l_start and l_len are 0, which with SEEK_SET locks the whole file, even an
        // empty one.
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        // F_SETLK does not wait, so the child reports a failure at once instead of hanging on a
        // lock that somebody else holds.
        const char ok = ::fcntl (fd, F_SETLK, &fl) == 0 ? 'y' : 'n';
        ::write (ready[1], &ok, 1);
        // Blocks until the parent writes to release, which keeps the process, and with it the
        // lock, alive.
        char c;
        ::read (release[0], &c, 1);
        ::_exit (0);
    }
    char ok = 0;
    ASSERT_EQ (::read (ready[0], &ok, 1), 1);
    ASSERT_EQ (ok, 'y');

    serveManifest (signedManifest (releaseFields()));
    UpdateService service (configuration());
    EXPECT_EQ (check (service), "Another Korvane instance is checking. Please try again shortly.");
    // An automatic request must also stay off the network while the lock is held, which the
    // request count of 0 confirms for both kinds.
    service.requestCheck (false);
    EXPECT_TRUE (service.waitUntilIdle (5000));
    EXPECT_EQ (server.requestsFor (manifestPath), 0);

    ::write (release[1], "x", 1);
    // The kernel drops record locks when their process ends, so once the child has been reaped the
    // last check below is sure to find the lock free.
    int status = 0;
    ::waitpid (child, &status, 0);
    for (int fd : { ready[0], ready[1], release[0], release[1] })
        ::close (fd);

    EXPECT_EQ (check (service), "A verified update is available.");
}

TEST_F (UpdateNetwork, NoticeRulesFollowTheSettings)
{
    serveManifest (signedManifest (releaseFields()));
    UpdateService service (configuration());
    check (service);
    EXPECT_TRUE (service.getStatus().showNotice);

    // Claimed once per version.
    EXPECT_TRUE (service.claimNotice());
    EXPECT_FALSE (service.claimNotice());

    const auto settingsFile = folder.getChildFile ("settings.json");
    // Reads the file again on each call, so it tests what was saved and not what the service holds
    // in memory.
    auto remindUntil = [&] { return static_cast<juce::int64> (juce::JSON::parse (settingsFile)["remindUntil"]); };

    // Taken before both reminders and used for both; the tolerance of 60000 ms covers the time the
    // test itself takes.
    const auto now = juce::Time::currentTimeMillis();
    service.remindLaterOneDay();
    // One day is 24 * 60 * 60 * 1000 = 86400000 ms.
    EXPECT_NEAR (static_cast<double> (remindUntil() - now), 86400000.0, 60000.0);
    EXPECT_FALSE (service.getStatus().showNotice);
    // The claim made above is cleared by the reminder; if it stayed, this version would count as
    // already announced when the reminder falls due.
    EXPECT_TRUE (juce::JSON::parse (settingsFile)["noticeVersion"].toString().isEmpty());

    service.remindLater();
    // Seven days, 7 * 86400000 = 604800000 ms, replace the one day set before.
    EXPECT_NEAR (static_cast<double> (remindUntil() - now), 604800000.0, 60000.0);

    // Skipping 1.0.6 hides it; 1.0.7 is announced again.
    settingsFile.replaceWithText ("{\"automatic\": true}");
    // The rewritten file has no remindUntil, so it is the skip that hides 1.0.6, and the week's
    // reminder cannot hold back 1.0.7 later.
    service.skipAvailableVersion();
    EXPECT_FALSE (service.getStatus().showNotice);
    serveManifest (signedManifest (releaseFields ("1.0.7")));
    check (service);
    EXPECT_TRUE (service.getStatus().showNotice);
    EXPECT_TRUE (service.claimNotice());
}

TEST_F (UpdateNetwork, SettingsChangedByTwoServicesBothPersist)
{
    serveManifest (signedManifest (releaseFields()));
    UpdateService first (configuration());
    check (first);
    UpdateService second (configuration());
    // Waits until the second service has finished its startup, so its settings date from before
    // the skip made by the first.
    ASSERT_TRUE (second.waitUntilIdle (10000));

    // Each service's own view is stale by the time it acts; reloading under
    // the lock keeps the other's change.
    first.skipAvailableVersion();
    second.setAutomatic (false);
    ASSERT_TRUE (second.waitUntilIdle (5000));

    const auto saved = juce::JSON::parse (folder.getChildFile ("settings.json"));
    // The second service wrote last, yet the skip it had never seen must still be in the file.
    EXPECT_EQ (saved["skippedVersion"].toString(), "1.0.6");
    EXPECT_FALSE (static_cast<bool> (saved["automatic"]));
}

// Runs only as the second process of the test below: holds the updates lock
// for a while and saves its own change under it.
TEST (UpdateSettingsChild, DISABLED_HoldsTheLock)
{
    const char* dir = std::getenv ("KORVANE_SETTINGS_CHILD_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "runs only as a child process";

    const juce::File folder (dir);
    UpdatesLock lock (folder);
    ASSERT_TRUE (lock.enter (5000));
    // A default set of settings with one field changed, so the parent can recognise this process's
    // write by the 1.0.9.
    UpdateSettings s;
    s.skippedVersion = "1.0.9";
    writeUpdateSettings (folder.getChildFile ("settings.json"), s);
    // Created after the lock is taken and the settings are written, so a parent that sees this
    // file knows both have happened.
    folder.getChildFile ("held").create();
    juce::Thread::sleep (1000);
    lock.exit();
}

TEST_F (UpdateNetwork, ChangeMadeWhileAnotherProcessHoldsTheLockIsSavedLater)
{
    UpdateService service (configuration());
    // Startup is over before the child exists, so the two cannot compete for the lock yet.
    ASSERT_TRUE (service.waitUntilIdle (5000));
    const auto child = kvane::test::startChildTest ("UpdateSettingsChild.DISABLED_HoldsTheLock",
                                                    { "KORVANE_SETTINGS_CHILD_DIR=" + folder.getFullPathName().toStdString() });
    // A second process starts slowly under sanitizers on a busy machine: the
    // deadline only bounds a hung child.
    const auto held = folder.getChildFile ("held");
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;
    while (! held.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (10);
    ASSERT_TRUE (held.existsAsFile());

    // The lock stays busy past the change's own short wait: the choice shows
    // at once and reaches the file when the other process lets go, next to
    // what that process saved.
    service.setAutomatic (false);
    EXPECT_FALSE (service.getStatus().automatic);
    // Becoming idle includes the postponed save, so the file can be examined afterwards without a
    // further wait.
    EXPECT_TRUE (service.waitUntilIdle (15000));
    const auto status = kvane::test::waitForChild (child);
    // A failed assertion in the child appears here as a non-zero exit code.
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;

    const auto saved = juce::JSON::parse (folder.getChildFile ("settings.json"));
    EXPECT_FALSE (static_cast<bool> (saved["automatic"]));
    EXPECT_EQ (saved["skippedVersion"].toString(), "1.0.9");
}

TEST_F (UpdateNetwork, StreamFactoryReplacesTheNetworkWhenGiven)
{
    serveManifest (signedManifest (releaseFields()));
    const auto url = server.baseUrl() + juce::String (manifestPath);
    // Declared before the service, like url, because the factory refers to both and must not
    // outlive them. Atomic, since the factory may be called on a thread other than the test's.
    std::atomic<int> made { 0 };
    UpdateService service (configuration(), [&]
                           {
                               ++made;
                               return std::make_shared<juce::WebInputStream> (juce::URL (url), false);
                           });
    EXPECT_EQ (check (service), "A verified update is available.");
    EXPECT_EQ (made.load(), 1);
}

// Runs only as the second process of the test below.
TEST (UpdateSettingsChild, DISABLED_TogglesAutomaticChecks)
{
    const char* dir = std::getenv ("KORVANE_SETTINGS_CHILD_DIR");
    if (dir == nullptr)
        GTEST_SKIP() << "runs only as a child process";

    // No key is set, so this service cannot check for updates, but changing and saving settings
    // does not need one.
    UpdateConfiguration c;
    c.installedVersion = "1.0.5";
    c.channel = "stable";
    c.settingsFolder = juce::File (dir);
    UpdateService service (c);
    const auto end = juce::Time::currentTimeMillis() + 1500;
    // Starts with false at i = 0 and then alternates, saving as fast as it can to collide with the
    // parent's writes.
    for (int i = 0; juce::Time::currentTimeMillis() < end; ++i)
        service.setAutomatic (i % 2 != 0);
    // The loop may stop on either value; this last call makes the result predictable for the
    // parent.
    service.setAutomatic (false);
}

TEST_F (UpdateNetwork, TwoProcessesChangingDifferentKeysBothPersist)
{
    const auto child = kvane::test::startChildTest ("UpdateSettingsChild.DISABLED_TogglesAutomaticChecks",
                                                    { "KORVANE_SETTINGS_CHILD_DIR=" + folder.getFullPathName().toStdString() });
    UpdateService service (configuration());
    const auto end = juce::Time::currentTimeMillis() + 2000;
    // The two reminders alternate, so the parent keeps rewriting remindUntil while the child keeps
    // rewriting automatic in the same file.
    for (int i = 0; juce::Time::currentTimeMillis() < end; ++i)
        i % 2 == 0 ? service.remindLaterOneDay() : service.remindLater();
    const auto status = kvane::test::waitForChild (child);
    ASSERT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << status;

    // The loop may have ended on the one-day reminder, so the seven days are set once more. With
    // the child gone, this write also has to carry over the child's final false.
    service.remindLater();
    const auto now = juce::Time::currentTimeMillis();
    const auto saved = juce::JSON::parse (folder.getChildFile ("settings.json"));
    EXPECT_FALSE (static_cast<bool> (saved["automatic"]));
    EXPECT_NEAR (static_cast<double> (static_cast<juce::int64> (saved["remindUntil"]) - now), 604800000.0, 60000.0);
}

TEST_F (UpdateNetwork, AChoiceTheFolderCannotTakeHoldsAndIsSavedOnceItCan)
{
    const auto c = unwritableConfiguration();
    serveManifest (signedManifest (releaseFields()));

    UpdateService service (c);
    // A folder that cannot be made does not by itself keep the service busy; there is nothing to
    // save until a choice is made.
    ASSERT_TRUE (service.waitUntilIdle (5000));
    service.setAutomatic (false);
    EXPECT_FALSE (service.getStatus().automatic);

    // The next automatic request finds no file: the choice stands and no
    // check starts.
    service.requestCheck (false);
    EXPECT_FALSE (service.getStatus().automatic);
    EXPECT_FALSE (service.getStatus().checking);
    EXPECT_FALSE (service.waitUntilIdle (300)); // the choice still waits for the disk
    EXPECT_EQ (server.requestsFor (manifestPath), 0);

    // Once the folder can be made, the service writes the choice by itself.
    const auto saved = settingsOnceWritable (service, c);
    ASSERT_TRUE (saved.isObject());
    EXPECT_FALSE (static_cast<bool> (saved["automatic"]));
}

TEST_F (UpdateNetwork, ANoticeIsDueWhileAChoiceWaitsForTheFolder)
{
    // A choice the settings folder refuses is retried in the background: no
    // work in progress, so a due release is announced meanwhile, and once.
    const auto c = unwritableConfiguration();
    serveManifest (signedManifest (releaseFields()));

    UpdateService service (c);
    ASSERT_TRUE (service.waitUntilIdle (5000));
    // The check succeeds although its result cannot be saved, so the release is available from
    // memory.
    EXPECT_EQ (check (service), "A verified update is available.");
    service.setAutomatic (true);
    EXPECT_FALSE (service.waitUntilIdle (300)); // the choice waits for the disk
    ASSERT_TRUE (service.getStatus().showNotice);

    EXPECT_TRUE (service.claimNotice());
    EXPECT_FALSE (service.claimNotice()); // the claim holds over the reloads, unwritten

    // Once the folder can be made, the claim is written with the choice.
    const auto saved = settingsOnceWritable (service, c);
    ASSERT_TRUE (saved.isObject());
    // The claim was made while nothing could be written, so finding the version here shows that it
    // was saved together with the pending choice.
    EXPECT_EQ (saved["noticeVersion"].toString(), "1.0.6");
    // Writing the claim must not make the notice due again.
    EXPECT_FALSE (service.claimNotice());
}
