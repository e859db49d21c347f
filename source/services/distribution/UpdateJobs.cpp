// The three jobs of the update service's thread: the manifest check, the
// installer download and the re-verification of a saved installer.

#include "services/distribution/UpdateService.h"

#include "platform/Crypto.h"
#include "services/distribution/ReleaseVersion.h"
#include "services/distribution/UpdateStatusTexts.h"

#include <cstdio>
#include <vector>

namespace kvane::services::distribution
{
namespace
{
// Group size 0 leaves out the spaces between bytes, giving the 64 plain digits that a manifest's
// sha256 field has.
juce::String toLowerHex (const platform::Sha256Digest& digest)
{
    return juce::String::toHexString (digest.data(), static_cast<int> (digest.size()), 0).toLowerCase();
}

// "download.partial", else "download (2).partial", "download (3).partial"...:
// a partial left by a crashed process is never reused or overwritten.
juce::File freshPartialFile (const juce::File& downloads)
{
    auto file = downloads.getChildFile ("download.partial");
    for (int n = 2; file.exists(); ++n)
        file = downloads.getChildFile ("download (" + juce::String (n) + ").partial");
    return file;
}
} // namespace

std::shared_ptr<platform::WebRequest> UpdateService::openStream (const juce::String& url)
{
    // No redirects: the signed manifest names the one host it may come from.
    platform::WebRequest::Options options;
    options.connectTimeoutMs = configuration.limits.connectTimeoutMs;
    options.numRedirectsToFollow = 0;
    // Unencoded content keeps the announced length and the bytes read equal to the file's own
    // size, which downloadInstaller compares with the signed size.
    options.extraHeaders = "Cache-Control: no-cache\r\nAccept-Encoding: identity\r\n";
    options.userAgent = "Korvane/" + configuration.installedVersion;

    // A configured factory replaces the network entirely; the url is not used then.
    const auto stream = streamFactory ? platform::wrapJuceStream (streamFactory(), options)
                                      : platform::openHttpsRequest (url, options);
    if (stream == nullptr)
        return {};

    {
        // Published before connect, so that cancel can reach the request while it is still blocked
        // connecting.
        const juce::ScopedLock guard (stateLock);
        currentStream = stream;
    }
    // A cancel that came before the stream was published found nothing to abort and only set its
    // flag, so the flag is read again here.
    if (stopRequested())
    {
        stream->cancel();
        return {};
    }

    // With redirects off, a 3xx answer ends here like every other status except 200.
    if (! stream->connect() || stream->getStatusCode() != 200 || stream->isError())
        return {};
    return stream;
}

// Leaves error empty on success and on a cancel. On success it sets the status text itself; runJob
// supplies the text for the other outcomes.
void UpdateService::checkForUpdate (juce::String& error)
{
    const auto stream = openStream (manifestUrl (configuration.updateHost, configuration.channel));
    if (stream == nullptr)
    {
        error = "Could not reach the update server.";
        return;
    }
    // An unannounced length is negative and passes; the loop below then enforces the limit on the
    // bytes that arrive.
    if (stream->getTotalLength() > maxManifestBytes)
    {
        error = "Update information is too large.";
        return;
    }

    juce::MemoryOutputStream body;
    char chunk[4096];
    const auto started = juce::Time::getMillisecondCounterHiRes();
    while (! stream->isExhausted() && ! stopRequested())
    {
        const int got = stream->read (chunk, sizeof (chunk));
        if (got <= 0)
            break;
        body.write (chunk, static_cast<size_t> (got));
        // Tested after each append, so the body can pass the limit by less than one chunk. The
        // time is looked at only between reads.
        if (static_cast<juce::int64> (body.getDataSize()) > maxManifestBytes
            || juce::Time::getMillisecondCounterHiRes() - started > configuration.limits.manifestReadMs)
        {
            error = "Update response exceeded its limit.";
            return;
        }
    }

    // Comes before the error test, so an aborted read is not reported as an interrupted
    // connection.
    if (stopRequested())
        return;
    if (stream->isError())
    {
        error = "Update connection was interrupted.";
        return;
    }

    const auto text = body.toUTF8();
    // Parsing and verifying run before stateLock is taken, so status queries are not held up by
    // them.
    const auto received = parseSignedManifest (text,
                                               { configuration.keyId, configuration.publicKeyHex, configuration.channel,
                                                 configuration.updateHost },
                                               error);
    if (! received)
        return;

    const juce::ScopedLock guard (stateLock);
    // With 2.1.0 on offer, a manifest for 2.0.9 changes nothing but the text. An equal version
    // goes on, as its details may differ.
    if (release && isOlderThanAvailable (received->version, release->version))
    {
        statusText = statusTexts::newerAlreadyAvailable;
        return;
    }

    // A manifest signed before the newest one this user has verified (kept in
    // the cache across runs) is a replay: it must not replace that one.
    if (isOlderThanAvailable (received->version, newestVerifiedVersion))
    {
        statusText = release ? juce::String (statusTexts::newerAlreadyAvailable)
                             : statusTexts::upToDate (configuration.installedVersion);
        return;
    }

    // If the same version now has another hash, size or URL, the saved installer no longer belongs
    // to it. Only the remembered path is dropped; the file stays on disk.
    const bool sameRelease = release && release->version == received->version && release->sha256 == received->sha256
                             && release->size == received->size && release->installerUrl == received->installerUrl;
    if (! (sameRelease && savedInstaller != juce::File() && savedInstaller.existsAsFile()))
        savedInstaller = juce::File();
    release = received;
    // Recorded before the release may be dropped, so a version that is not newer than the
    // installed one still sets the floor for later manifests.
    newestVerifiedVersion = received->version;
    dropReleaseIfNotNewer();

    if (savedInstaller != juce::File() && savedInstaller.existsAsFile())
        statusText = statusTexts::installerSaved;
    else if (release)
        statusText = statusTexts::updateAvailable;
    else
        statusText = statusTexts::upToDate (configuration.installedVersion);

    // Kept byte for byte: the next start verifies the signature over it again.
    configuration.settingsFolder.createDirectory();
    // Reached only after both tests for older versions, so an older manifest cannot replace the
    // cached one.
    configuration.settingsFolder.getChildFile ("manifest.json").replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// False means a mismatch, a read error or a stop request alike. A caller that reports the result
// has to ask stopRequested to tell them apart.
bool UpdateService::hashFileMatches (const juce::File& file, const juce::String& expectedSha256)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // Hashed in chunks so a cancel or the shutdown stops a large file at once.
    std::vector<char> buffer (1 << 20);
    platform::Sha256Hasher hasher;
    for (;;)
    {
        if (stopRequested())
            return false;
        const int got = in.read (buffer.data(), static_cast<int> (buffer.size()));
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (! hasher.update (buffer.data(), static_cast<size_t> (got)))
            return false;
    }

    platform::Sha256Digest digest;
    // The stream's status is tested as well, because a failed read can look like an early end of
    // the file.
    return ! in.getStatus().failed() && hasher.finish (digest) && toLowerHex (digest) == expectedSha256;
}

// Streams the installer into a partial file, checks its size and hash, and only then moves it to
// its final name. Each failure after the partial is opened goes through fail, which removes it.
void UpdateService::downloadInstaller (juce::String& error)
{
    std::optional<UpdateRelease> wanted;
    {
        const juce::ScopedLock guard (stateLock);
        // Working on a copy lets the long transfer run without stateLock, which getStatus and
        // cancel need in the meantime.
        wanted = release;
    }
    if (! wanted)
        return;

    const auto stream = openStream (wanted->installerUrl);
    if (stream == nullptr)
    {
        error = "Could not download the installer.";
        return;
    }
    // A server may leave the length out, which gives a negative value; the count after the loop
    // decides then.
    if (stream->getTotalLength() >= 0 && stream->getTotalLength() != wanted->size)
    {
        error = "Installer size does not match the signed release.";
        return;
    }

    const auto downloads = configuration.settingsFolder.getChildFile ("Downloads");
    if (! downloads.createDirectory())
    {
        error = "Could not create the download folder.";
        return;
    }

    const auto partial = freshPartialFile (downloads);
    auto out = std::make_unique<juce::FileOutputStream> (partial, 16384);
    // Closes the stream before deleting its file. out is null afterwards, so every caller must
    // return at once.
    auto fail = [&] (const char* text)
    {
        out.reset();
        partial.deleteFile();
        error = text;
    };
    if (! out->openedOk())
    {
        fail ("Could not save the installer.");
        return;
    }

    const auto deadline = juce::Time::currentTimeMillis() + configuration.limits.downloadMs;
    std::vector<char> buffer (65536);
    juce::int64 total = 0;
    while (! stream->isExhausted())
    {
        if (stopRequested())
            break;
        const int got = stream->read (buffer.data(), static_cast<int> (buffer.size()));
        // A cancel aborts a blocked read, which then returns what it had: it
        // is discarded, and progress keeps the value last shown.
        if (got <= 0 || stopRequested())
            break;
        total += got;
        // Checked before the write, so the partial file never grows beyond the signed size.
        if (total > wanted->size || juce::Time::currentTimeMillis() > deadline)
        {
            fail ("Installer download exceeded its limit.");
            return;
        }
        if (! out->write (buffer.data(), static_cast<size_t> (got)))
        {
            fail ("Not enough space to save the installer.");
            return;
        }
        {
            const juce::ScopedLock guard (stateLock);
            // The size cannot be zero: parseSignedManifest accepts only 1 or more.
            progress = static_cast<float> (static_cast<double> (total) / static_cast<double> (wanted->size));
        }
    }

    // Forces buffered bytes out, so that a full disk shows in the status tested below.
    out->flush();
    if (stopRequested())
    {
        // The empty text leaves it to runJob to show the download as cancelled. Without this
        // branch it would count as incomplete.
        fail ("");
        return;
    }
    if (stream->isError() || total != wanted->size || out->getStatus().failed())
    {
        fail ("Installer download was incomplete.");
        return;
    }
    // Closes the file, so the hash is taken over what was really stored and the move finds no open
    // handle.
    out.reset();

    if (! hashFileMatches (partial, wanted->sha256))
    {
        fail (stopRequested() ? "" : "Installer verification failed. The downloaded file was rejected.");
        return;
    }

    // rename(2) replaces an older file of that name in one step, so a failed
    // move never loses the installer saved before.
    const auto target = getInstallerFile (*wanted);
    // Both names lie in the Downloads folder, so the move stays within one file system.
    if (std::rename (partial.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        fail ("Could not finish saving the installer.");
        return;
    }

    // The installer is announced only now, after hash and move, and its three status values change
    // under one lock.
    const juce::ScopedLock guard (stateLock);
    savedInstaller = target;
    progress = 1.0f;
    statusText = statusTexts::installerSaved;
}

void UpdateService::verifySavedInstaller()
{
    std::optional<UpdateRelease> wanted;
    {
        const juce::ScopedLock guard (stateLock);
        wanted = release;
    }
    if (! wanted)
        return;

    const auto file = getInstallerFile (*wanted);
    // The cheap tests run first, so a missing or wrongly sized file is never hashed. The size is
    // read again afterwards to notice a file that changed length during the long read.
    const bool passes = file.existsAsFile() && file.getSize() == wanted->size
                        && hashFileMatches (file, wanted->sha256) && file.getSize() == wanted->size;

    // runJob writes the text for a cancel; an unfinished check must not be shown as a changed
    // installer.
    if (stopRequested())
        return;

    const juce::ScopedLock guard (stateLock);
    if (passes)
    {
        savedInstaller = file;
        progress = 1.0f;
        statusText = statusTexts::installerSaved;
    }
    else
    {
        // The release stays on offer, so the user can download the installer again.
        statusText = statusTexts::savedInstallerChanged;
    }
}
} // namespace kvane::services::distribution
