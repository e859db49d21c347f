/*
 * Unpacks a ZIP of starter content into a folder named after the pack's digest, or confirms that
 * the folder already matches the pack. The public entry points pick the bytes and digest and pass
 * them to one internal routine, which takes an in-process mutex, then a named lock, reads the
 * manifest, unpacks into a staging folder, verifies that and moves it into place. The same
 * manifest check therefore decides both whether work is needed and whether its result may be used.
 * Folders that passed are remembered for the whole process under a separate mutex, so that later
 * checks can compare sizes and times instead of hashing.
 */
#include "content/StarterContentInstaller.h"

#include "platform/Crypto.h"

#include <chrono>
#include <map>
#include <mutex>
#include <vector>

namespace kvane
{
namespace
{
constexpr juce::int64 maxEntryBytes = 4194303; // entries of 4 MiB or more are refused
constexpr int lockTimeoutMs = 10000;
constexpr size_t maxCachedFolders = 64;

// What a file looked like when its digest matched. A different size or time (in milliseconds since
// 1970) makes isInstalledIn hash the folder again.
struct VerifiedFile
{
    juce::String path;
    juce::int64 size = 0;
    juce::int64 modified = 0;
};

struct VerificationCache
{
    std::mutex lock;
    std::map<juce::String, std::vector<VerifiedFile>> folders;
};

VerificationCache& verificationCache()
{
    static VerificationCache cache;
    return cache;
}

// POSIX record locks belong to the process, not to the lock object: a second
// holder inside the same process would pass straight through, and its release
// would drop the first holder's lock too. Callers of one process therefore
// queue here before they take the named lock.
std::timed_mutex& processInstallMutex()
{
    static std::timed_mutex m;
    return m;
}

juce::String toHex (const platform::Sha256Digest& digest)
{
    return juce::String::toHexString (digest.data(), static_cast<int> (digest.size()), 0);
}

// The digest of a listed file, read in large pieces: a file checked at every
// process start is a few megabytes, and reading it in small steps costs far
// more than hashing it. A file above the entry limit cannot be a pack file
// and is not read at all.
juce::String fileSha256Hex (const juce::File& file)
{
    if (file.getSize() > maxEntryBytes)
        return {};
    juce::FileInputStream in (file);
    // Every failure gives an empty string. isInstalledIn tests for it before comparing, so an
    // unreadable file cannot match an entry whose listed digest is empty.
    if (in.failedToOpen())
        return {};

    constexpr size_t chunkBytes = 1 << 20;
    std::vector<char> chunk (chunkBytes);
    platform::Sha256Hasher hasher;
    juce::int64 total = 0;
    for (;;)
    {
        const int got = in.read (chunk.data(), static_cast<int> (chunkBytes));
        if (got < 0)
            return {};
        if (got == 0)
            break;
        total += got;
        // A file that grew past the limit while being read is no pack file.
        if (total > maxEntryBytes || ! hasher.update (chunk.data(), static_cast<size_t> (got)))
            return {};
    }
    platform::Sha256Digest digest {};
    return hasher.finish (digest) ? toHex (digest) : juce::String();
}

juce::String randomDigits16()
{
    return juce::Uuid().toString().substring (0, 16);
}

// Accepts direct children only: base/x passes, base/x/y does not. install() asks this before it
// deletes a folder or moves one aside.
bool isStrictlyInside (const juce::File& f, const juce::File& folder)
{
    return f.getParentDirectory() == folder && f.isAChildOf (folder);
}

bool unpackEntry (juce::ZipFile& zip, int index, const juce::File& target)
{
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
    if (in == nullptr)
        return false;

    // Never more than the size limit, whatever the entry's header claims.
    juce::MemoryBlock data;
    // One byte beyond the limit is requested: 4194304 bytes received prove the entry too long,
    // whereas a read capped at 4194303 would pass a cut-off entry as complete.
    in->readIntoMemoryBlock (data, static_cast<ssize_t> (maxEntryBytes + 1));
    if (data.getSize() == 0 || static_cast<juce::int64> (data.getSize()) > maxEntryBytes)
        return false;

    if (! target.getParentDirectory().createDirectory().wasOk())
        return false;
    return target.replaceWithData (data.getData(), data.getSize());
}

const juce::String& embeddedPackDigest()
{
    static const juce::String digest = [] {
        const auto pack = getEmbeddedStarterPack();
        return pack.size > 0 ? sha256Hex (pack.data, pack.size) : juce::String();
    }();
    return digest;
}

// The digest is kept with the bytes so that an install need not hash them again, and one lock
// covers both so that a reader never pairs one pack with another's digest.
struct PackOverride
{
    std::mutex lock;
    StarterPackBytes pack;
    juce::String digest;
};

PackOverride& packOverride()
{
    static PackOverride o;
    return o;
}

juce::File install (const juce::File& root, StarterPackBytes pack, const juce::String& digest)
{
    // The folder name needs 24 digits, so the empty digest of a failed hash ends here.
    if (pack.data == nullptr || pack.size == 0 || digest.length() < 24)
        return {};

    const auto base = root.getChildFile ("FactoryContent");
    const auto installFolder = base.getChildFile (digest.substring (0, 24));

    // The mutex comes first and, being destroyed last, is released after the named lock, so no
    // other thread of this process can enter while the named lock is held.
    std::unique_lock<std::timed_mutex> processGuard (processInstallMutex(), std::defer_lock);
    if (! processGuard.try_lock_for (std::chrono::milliseconds (lockTimeoutMs)))
        return {};

    const auto rootPath = root.getFullPathName();
    juce::InterProcessLock lock ("KorvaneStarter-" + sha256Hex (rootPath.toRawUTF8(), rootPath.getNumBytesAsUTF8()));
    if (! lock.enter (lockTimeoutMs))
        return {};
    const juce::ScopeGuard release { [&lock] { lock.exit(); } };

    // The last argument stops the stream from copying, so the caller's bytes must stay valid until
    // install() returns.
    juce::MemoryInputStream packStream (pack.data, pack.size, false);
    juce::ZipFile zip (packStream);
    const int manifestIndex = zip.getIndexOfFileName ("manifest.json");
    if (manifestIndex < 0)
        return {};

    juce::MemoryBlock manifestBytes;
    {
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (manifestIndex));
        if (in == nullptr)
            return {};
        in->readIntoMemoryBlock (manifestBytes, static_cast<ssize_t> (maxEntryBytes + 1));
    }

    StarterContentManifest manifest;
    // A pack listing 40 files must have 41 entries, the manifest being the extra one.
    if (! manifest.parse (manifestBytes) || zip.getNumEntries() != manifest.getNumFiles() + 1)
        return {};

    // Asked under both locks, so a process that waited for another's install finds the finished
    // folder here and writes nothing.
    if (manifest.isInstalledIn (installFolder))
        return installFolder;

    if (! base.createDirectory().wasOk() || base.isSymbolicLink())
        return {};

    // Staging sits beside the install folder, so the final move is normally a plain rename and no
    // half-filled install folder appears.
    const auto staging = base.getNonexistentChildFile ("staging-" + randomDigits16(), {}, false);
    if (! isStrictlyInside (staging, base) || ! staging.createDirectory().wasOk())
        return {};

    // Returns an empty File so each failing step can clean up and leave in one statement. The
    // argument false keeps the deletion from following links.
    const auto failWithCleanup = [&base, &staging] {
        if (isStrictlyInside (staging, base) && ! staging.isSymbolicLink())
            staging.deleteRecursively (false);
        return juce::File();
    };

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        if (entry == nullptr)
            return failWithCleanup();
        const auto& path = entry->filename;
        // The header's size gives an early refusal; unpackEntry still bounds the real data. A
        // folder entry has size 0 and fails the install, so a pack may hold only files.
        if (! isSafeStarterEntry (staging, path) || entry->uncompressedSize < 1 || entry->uncompressedSize > maxEntryBytes
            || ! (path == "manifest.json" || manifest.lists (path)))
            return failWithCleanup();
        if (! unpackEntry (zip, i, staging.getChildFile (path)))
            return failWithCleanup();
    }

    // Reads the files back from disk, so a bad write is found before the move. The record it
    // leaves is under the staging path, so the next check of the install folder hashes once more.
    if (! manifest.isInstalledIn (staging))
        return failWithCleanup();

    if (installFolder.exists() || installFolder.isSymbolicLink())
    {
        // A damaged install is kept aside, and replaced only by a complete,
        // verified copy.
        const auto damaged = base.getNonexistentChildFile ("damaged-" + randomDigits16(), {}, false);
        if (! isStrictlyInside (installFolder, base) || ! isStrictlyInside (damaged, base)
            || installFolder.isSymbolicLink() || ! installFolder.moveFileTo (damaged))
            return failWithCleanup();
    }

    if (! staging.moveFileTo (installFolder))
        return failWithCleanup();
    return installFolder;
}
} // namespace

juce::String sha256Hex (const void* data, std::size_t size)
{
    platform::Sha256Digest digest {};
    return platform::computeSha256 (data, size, digest) ? toHex (digest) : juce::String();
}

bool isSafeStarterEntry (const juce::File& folder, const juce::String& relativePath)
{
    // A leading slash would make getChildFile drop folder altogether; backslash and colon have a
    // path meaning on Windows and are refused everywhere.
    if (relativePath.isEmpty() || relativePath.containsChar ('\\') || relativePath.containsChar (':')
        || relativePath.startsWithChar ('/'))
        return false;
    // Whole parts are compared: "a..b/c" passes, while "a/../b" fails even though it stays inside.
    for (const auto& part : juce::StringArray::fromTokens (relativePath, "/", {}))
        if (part == "..")
            return false;

    const auto target = folder.getChildFile (relativePath);
    if (! target.isAChildOf (folder))
        return false;

    for (auto f = target; f != folder; f = f.getParentDirectory())
    {
        if (f.isSymbolicLink())
            return false;
        // A root is its own parent, so this ends the walk if folder never turns up.
        if (f.isRoot())
            return false;
    }

    return ! folder.isSymbolicLink() && ! folder.getParentDirectory().isSymbolicLink();
}

bool StarterContentManifest::parse (const juce::MemoryBlock& manifestBytes)
{
    bytes = manifestBytes;
    files.clear();

    juce::var json;
    if (! juce::JSON::parse (manifestBytes.toString(), json).wasOk())
        return false;

    const auto schema = json.getProperty ("schema", {});
    const auto listed = json.getProperty ("files", {});
    if (schema.isVoid() || static_cast<int> (schema) != 1 || listed.getDynamicObject() == nullptr)
        return false;

    for (const auto& property : listed.getDynamicObject()->getProperties())
        files.add ({ property.name.toString(), property.value.toString() });
    return true;
}

bool StarterContentManifest::lists (const juce::String& path) const
{
    for (const auto& f : files)
        if (f.path == path)
            return true;
    return false;
}

bool StarterContentManifest::isInstalledIn (const juce::File& folder) const
{
    if (! folder.isDirectory())
        return false;

    juce::MemoryBlock onDisk;
    if (! folder.getChildFile ("manifest.json").loadFileAsData (onDisk) || onDisk != bytes)
        return false;

    auto& cache = verificationCache();
    // Held during hashing too: a second thread asking about the same folder waits and then finds
    // the record.
    const std::lock_guard<std::mutex> guard (cache.lock);
    const auto key = folder.getFullPathName();

    if (auto known = cache.folders.find (key); known != cache.folders.end())
    {
        bool unchanged = true;
        for (const auto& f : known->second)
        {
            const auto file = folder.getChildFile (f.path);
            if (! isSafeStarterEntry (folder, f.path) || ! file.existsAsFile() || file.getSize() != f.size
                || file.getLastModificationTime().toMilliseconds() != f.modified)
            {
                unchanged = false;
                break;
            }
        }
        if (unchanged)
            return true;
        // A changed time alone is not damage: the record goes and the hashes below decide.
        cache.folders.erase (known);
    }

    std::vector<VerifiedFile> verified;
    verified.reserve (static_cast<size_t> (files.size()));
    for (const auto& listed : files)
    {
        const auto file = folder.getChildFile (listed.path);
        if (! isSafeStarterEntry (folder, listed.path) || ! file.existsAsFile())
            return false;
        const auto digest = fileSha256Hex (file);
        // The comparison is case-sensitive and toHex writes lower case, so the manifest's digests
        // must be lower case as well.
        if (digest.isEmpty() || digest != listed.sha256)
            return false;
        verified.push_back ({ listed.path, file.getSize(), file.getLastModificationTime().toMilliseconds() });
    }

    if (cache.folders.size() >= maxCachedFolders)
        cache.folders.clear();
    cache.folders[key] = std::move (verified);
    return true;
}

void forgetVerifiedStarterFolders()
{
    auto& cache = verificationCache();
    const std::lock_guard<std::mutex> guard (cache.lock);
    cache.folders.clear();
}

void setStarterPackOverride (StarterPackBytes pack)
{
    auto& o = packOverride();
    const std::lock_guard<std::mutex> guard (o.lock);
    o.pack = pack.size > 0 ? pack : StarterPackBytes {};
    o.digest = pack.size > 0 ? sha256Hex (pack.data, pack.size) : juce::String();
}

juce::File installStarterContent (const juce::File& contentRoot)
{
    StarterPackBytes pack;
    juce::String digest;
    {
        auto& o = packOverride();
        // Only the pointer, size and digest are copied, so the lock is free again during the
        // install.
        const std::lock_guard<std::mutex> guard (o.lock);
        pack = o.pack;
        digest = o.digest;
    }
    if (pack.size > 0)
        return install (contentRoot, pack, digest);
    return install (contentRoot, getEmbeddedStarterPack(), embeddedPackDigest());
}

juce::File installStarterContent (const juce::File& contentRoot, StarterPackBytes pack)
{
    if (pack.data == nullptr || pack.size == 0)
        return {};
    return install (contentRoot, pack, sha256Hex (pack.data, pack.size));
}
} // namespace kvane
