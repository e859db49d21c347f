#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// The embedded starter pack (presets and wavetables in a ZIP with a
// "manifest.json" of SHA-256 digests) and its installation under the content
// root: unpacked once per user account through a staging folder, verified
// against the manifest, moved into "FactoryContent" / first 24 digits of the
// pack's digest, and afterwards only verified. Several processes may install
// at once; a named inter-process lock per content root keeps them apart.
// Failures are silent: the result is an empty path and the caller lists no
// starter content in that scan.
namespace kvane
{
struct StarterPackBytes
{
    const void* data = nullptr;
    std::size_t size = 0;
};

// The pack built into the program, or empty bytes when the build carries none.
StarterPackBytes getEmbeddedStarterPack();

// Makes installStarterContent (contentRoot) use other bytes in place of the
// embedded pack (tests, tools); empty bytes restore the embedded pack. The
// bytes must outlive their use.
void setStarterPackOverride (StarterPackBytes pack);

// Installs (or verifies) the embedded pack (or the override). Returns the install folder, or an
// empty path on any failure.
juce::File installStarterContent (const juce::File& contentRoot);

// The same for a pack given as bytes (tests, tools).
juce::File installStarterContent (const juce::File& contentRoot, StarterPackBytes pack);

// True when the "/"-separated relative path stays strictly inside folder and
// no part of the way (nor folder or its parent) is a symbolic link.
bool isSafeStarterEntry (const juce::File& folder, const juce::String& relativePath);

// Empties the process's record of verified install folders, so that the next
// check reads and hashes every listed file again, as at process start (tests,
// benchmarks).
void forgetVerifiedStarterFolders();

// Lower-case hexadecimal SHA-256 of some bytes.
juce::String sha256Hex (const void* data, std::size_t size);

// "manifest.json" of a pack: its exact bytes and its "files" object, in
// manifest order.
class StarterContentManifest
{
public:
    struct Listed
    {
        juce::String path;
        juce::String sha256;
    };

    // Parses the manifest bytes; false unless "schema" is 1 and "files" is
    // an object.
    bool parse (const juce::MemoryBlock& manifestBytes);

    bool lists (const juce::String& path) const;
    int getNumFiles() const noexcept { return files.size(); }

    // True when folder holds a verified copy of the pack: its "manifest.json"
    // is this manifest byte for byte and every listed file has its digest.
    // Within a process a verified folder is afterwards checked by file sizes
    // and times alone.
    bool isInstalledIn (const juce::File& folder) const;

private:
    juce::MemoryBlock bytes;
    juce::Array<Listed> files;
};
} // namespace kvane
