#pragma once

#include "content/StarterContentInstaller.h"
#include "platform/AppDataPaths.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace juce
{
// JUCE's own one-message step of the Linux message loop (this build has no
// modal loops, so no runDispatchLoopUntil).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace kvane::test
{
// Runs the message thread's queue until `done` says so (answers the
// wavetable library's worker hands back) or a few seconds have passed.
inline bool runMessagesUntil (const std::function<bool()>& done, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (! done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}

// Runs what is queued for the message thread now and for a short while.
inline void runPendingMessages (int forMs = 50)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (forMs);
    runMessagesUntil ([end] { return std::chrono::steady_clock::now() > end; }, forMs + 1000);
}

// A WAV with the given channels (all the same length). 32 bits is written as
// floating point, the other depths as integers.
inline bool writeWav (const juce::File& file, const std::vector<std::vector<float>>& channels, int bits = 16,
                      double rate = 48000.0)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned) channels.size(), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back (c.data());
    return writer->writeFromFloatArrays (pointers.data(), (int) pointers.size(), (int) channels[0].size());
}

// n samples of a sine with the given period (in samples).
inline std::vector<float> sine (size_t n, double period, float gain = 0.8f)
{
    std::vector<float> s (n);
    for (size_t i = 0; i < n; ++i)
        s[i] = gain * (float) std::sin (2.0 * M_PI * (double) i / period);
    return s;
}

inline bool writeSineWav (const juce::File& file, size_t n, double period = 2048.0, int bits = 16)
{
    return writeWav (file, { sine (n, period) }, bits);
}

// A starter pack as the tests need it: files by path, a manifest listing them
// (or what the test says), zipped with fixed times in the given order.
struct TestPack
{
    std::vector<std::pair<juce::String, juce::MemoryBlock>> files;
    std::vector<juce::String> extraListed; // listed in the manifest without an entry of their own
    int schema = 1;
    bool listEveryFile = true;

    void add (const juce::String& path, const juce::MemoryBlock& bytes) { files.emplace_back (path, bytes); }
    void add (const juce::String& path, const juce::String& text) { add (path, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8())); }

    juce::String manifestText (const std::function<bool (const juce::String&)>& listed = {}) const
    {
        auto* filesObject = new juce::DynamicObject();
        for (const auto& [path, bytes] : files)
            if (! listed || listed (path))
                filesObject->setProperty (path, juce::SHA256 (bytes.getData(), bytes.getSize()).toHexString());
        for (const auto& path : extraListed)
            filesObject->setProperty (path, juce::String::repeatedString ("0", 64));
        auto* root = new juce::DynamicObject();
        root->setProperty ("schema", schema);
        root->setProperty ("version", "1.0.3");
        root->setProperty ("files", juce::var (filesObject));
        return juce::JSON::toString (juce::var (root));
    }

    juce::MemoryBlock zip (const std::function<bool (const juce::String&)>& listed = {}) const
    {
        juce::ZipFile::Builder builder;
        const auto manifest = manifestText (listed);
        const juce::Time fixed (2026, 0, 1, 0, 0, 0, 0, false);
        builder.addEntry (new juce::MemoryInputStream (manifest.toRawUTF8(), manifest.getNumBytesAsUTF8(), true), 9,
                          "manifest.json", fixed);
        for (const auto& [path, bytes] : files)
            builder.addEntry (new juce::MemoryInputStream (bytes, true), 9, path, fixed);
        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }
};

// A starter pack with its manifest alone.
inline const juce::MemoryBlock& emptyStarterPack()
{
    static const juce::MemoryBlock zip = TestPack().zip();
    return zip;
}

// The embedded starter pack is large (unpacking and hashing it takes a second
// or two), so tests install it only when they are about it: the test main
// makes every processor see a pack with a manifest alone, whose catalogues
// then hold no starter content, and useEmbeddedStarterPack switches to the
// real one until the next useNoStarterPack (a private data root's set-up and
// tear-down call it).
inline void useNoStarterPack()
{
    kvane::setStarterPackOverride ({ emptyStarterPack().getData(), emptyStarterPack().getSize() });
}

inline void useEmbeddedStarterPack()
{
    kvane::setStarterPackOverride ({});
}

// Points the application-data root at a fresh folder for one test, so the
// user wavetable folder and the starter install start empty and nothing
// leaks into the next test.
class PrivateDataRoot : public ::testing::Test
{
protected:
    void SetUp() override
    {
        previous = kvane::platform::getUserApplicationDataRoot();
        root = juce::File::createTempFile ("korvane-content");
        root.createDirectory();
        kvane::platform::setUserApplicationDataRootOverride (root);
        useNoStarterPack();
    }

    void TearDown() override
    {
        useNoStarterPack();
        kvane::platform::setUserApplicationDataRootOverride (previous);
        root.deleteRecursively();
    }

    juce::File contentRoot() const { return kvane::platform::getKorvaneDataFolder(); }
    juce::File userFolder() const { return contentRoot().getChildFile ("Wavetables"); }
    juce::File scratch (const juce::String& name) const
    {
        auto f = root.getChildFile ("scratch").getChildFile (name);
        f.getParentDirectory().createDirectory();
        return f;
    }

    juce::File previous, root;
};

inline juce::MemoryBlock fileBytes (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

inline juce::Array<juce::File> childrenStartingWith (const juce::File& folder, const juce::String& prefix)
{
    juce::Array<juce::File> found;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (f.getFileName().startsWith (prefix))
            found.add (f);
    return found;
}
} // namespace kvane::test
