/*
 * Renders the wavetables and presets to files in a temporary folder, then packs those files with a
 * hash manifest into a ZIP held in memory. Each WAV is written and analysed before any preset is
 * made, and one processor serves both steps while the data root is redirected. The path helpers
 * give the relative paths that serve as file locations, manifest keys and ZIP entry names, so the
 * three cannot drift apart. The first failure ends the build with its message in the result. Fixed
 * times and a fixed order keep the bytes repeatable.
 */
#include "starterpack/StarterPackBuilder.h"

#include "starterpack/StarterPresets.h"
#include "starterpack/StarterWavetables.h"

#include "content/ContentIdentifiers.h"
#include "content/KorvanePresetLibrary.h"
#include "platform/AppDataPaths.h"
#include "processor/KorvaneAudioProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

namespace kvane::starterpack
{
namespace
{
// The one time every file of the pack carries. ZIP stores local date and
// time fields, so the time is given as local fields: the same in every zone.
const char* const fixedUtcText = "2026-01-01T12:00:00.000Z";
// JUCE counts months from 0, so 2026, 0, 1 is 1 January, the same day as in fixedUtcText.
juce::Time fixedEntryTime() { return juce::Time (2026, 0, 1, 12, 0, 0, 0, true); }

// Written only into the manifest, so changing it changes the bytes of the ZIP.
const char* const packVersion = "1.0.3";

juce::String wavPath (int i) { return juce::String ("Wavetables/") + wavetableNames[(size_t) i] + ".wav"; }
juce::String analysisPath (int i) { return juce::String ("Wavetables/") + wavetableNames[(size_t) i] + ".korvanewt"; }
juce::String presetPath (const StarterPreset& p)
{
    return juce::String ("Presets/") + p.folder + "/" + juce::String (p.name) + KorvanePresetLibrary::presetFileExtension;
}

// Presets name a table by content id, not by path. A negative index gives the factory table; 0
// gives the prefix, the first wavetable name and ".wav", which must match the file name in
// wavPath.
juce::String wavetableId (int table)
{
    return table < 0 ? juce::String (kvane::factoryCoreWavetableId)
                     : juce::String (kvane::starterContentIdPrefix) + wavetableNames[(size_t) table] + ".wav";
}

// Points the application-data root somewhere else for a scope.
struct ScopedDataRoot
{
    // The member initialiser reads the current root before the body replaces it; the destructor
    // needs that value.
    explicit ScopedDataRoot (const juce::File& folder) : previous (kvane::platform::getUserApplicationDataRoot())
    {
        kvane::platform::setUserApplicationDataRootOverride (folder);
    }
    ~ScopedDataRoot() { kvane::platform::setUserApplicationDataRootOverride (previous); }
    juce::File previous;
};

bool writeWavetable (int index, const juce::File& file, juce::String& error)
{
    const auto samples = renderWavetable (index);
    file.getParentDirectory().createDirectory();
    // A JUCE output stream opens an existing file for appending, so an old file has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    juce::WavAudioFormat format;
    // The stream stays in its own pointer until a writer exists, because a failed createWriterFor
    // does not take it over.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        stream != nullptr ? format.createWriterFor (stream.get(), 48000.0, 1, 24, {}, 0) : nullptr);
    if (writer == nullptr)
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    stream.release(); // the writer owns it now
    const float* channel = samples.data();
    if (! writer->writeFromFloatArrays (&channel, 1, (int) samples.size()))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    // Returning destroys the writer, which completes the WAV header and closes the file before
    // writeAnalysis reads it.
    return true;
}

// Analyses the WAV as the library analyses any table and writes its
// ".korvanewt"; the layout must be the one the table was built with.
bool writeAnalysis (KorvaneWavetableLibrary& library, const juce::File& wav, juce::String& error)
{
    const auto entry = library.analyseUserWav (wav, true, error);
    if (entry.id.isEmpty())
        return false;
    // A table detected with another frame size or count, or taken for sampled audio, would play
    // differently from the way it was rendered, so it stops the build.
    if (entry.frameSize != frameSize || entry.frames != frameCount || entry.sampledAudio)
    {
        error = wav.getFileName() + " analyses as " + juce::String (entry.frames) + " x "
                + juce::String (entry.frameSize);
        return false;
    }
    return KorvaneWavetableLibrary::getAnalysisFile (wav).existsAsFile();
}

bool writePreset (KorvaneAudioProcessor& processor, const StarterPreset& preset, const juce::File& file,
                  juce::String& error)
{
    auto& library = processor.getPresetLibrary();
    auto& tree = processor.getParameterTree();
    // One processor makes all the presets. Starting from the init preset keeps values of the
    // previous preset out, and gives each parameter a preset doesn't list its init value.
    library.loadInitPreset();
    for (const auto& s : preset.settings)
    {
        // A mistyped id in the preset tables ends the build here, with the preset and the id in
        // the message.
        if (tree.getParameter (s.id) == nullptr)
        {
            error = juce::String (preset.name) + ": no parameter " + s.id;
            return false;
        }
        library.setParameterPlainValue (s.id, s.value);
    }
    static const char* const keys[4] = { "oscAWavetableId", "oscBWavetableId", "oscCWavetableId", "oscDWavetableId" };
    // The table choices are state properties, not parameters. All four are written every time, so
    // -1 replaces an earlier preset's table with the factory id.
    for (size_t i = 0; i < 4; ++i)
        tree.state.setProperty (keys[i], wavetableId (preset.tables[i]), nullptr);

    KorvanePresetLibrary::PresetEntry entry;
    entry.bank = "Starter";
    entry.character = preset.character;
    entry.genre = "Electronic";
    entry.tags = preset.tags;
    entry.brightness = preset.brightness;
    entry.motion = preset.motion;
    entry.cpu = preset.cpu;

    // The id comes from the preset's name, so renaming a preset also changes its id.
    const auto id = juce::String (kvane::starterContentIdPrefix) + kvane::makePresetSlug (preset.name);
    // The fixed time goes in here and again into the attribute below; a clock time would change
    // the file and its hash on each build.
    auto xml = library.writePresetFile (id, fixedUtcText, preset.name, preset.category, "Brindle Mill Audio",
                                        preset.description, &entry);
    xml->setAttribute ("modifiedUtc", fixedUtcText); // the writer stamps the current time
    file.getParentDirectory().createDirectory();
    if (! KorvanePresetLibrary::writeXmlAtomically (file, *xml))
    {
        error = "cannot write " + file.getFullPathName();
        return false;
    }
    return true;
}

juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}
} // namespace

// This order is also the order of the ZIP: presets first, then each WAV followed by its analysis
// file. 24 presets and 8 tables give 24 + 2 x 8 = 40 paths.
juce::StringArray starterPackEntryPaths()
{
    juce::StringArray paths;
    for (const auto& p : starterPresets())
        paths.add (presetPath (p));
    for (int i = 0; i < wavetableCount; ++i)
    {
        paths.add (wavPath (i));
        paths.add (analysisPath (i));
    }
    return paths;
}

BuildResult buildStarterPack()
{
    BuildResult result;
    // createTempFile only picks an unused name; creating "pack" below creates this parent too.
    const auto work = juce::File::createTempFile ("korvane-starter-pack");
    const auto pack = work.getChildFile ("pack");
    // Declared before the processor and the data root override, so on every return the folder is
    // deleted after both are gone.
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup() { folder.deleteRecursively(); }
    } cleanup { work };
    if (! pack.createDirectory().wasOk())
    {
        result.error = "cannot create " + pack.getFullPathName();
        return result;
    }

    {
        // Must come before the processor, so that its constructor already sees the temporary root;
        // being destroyed in reverse order, the processor also goes while the override still
        // holds.
        const ScopedDataRoot root (work.getChildFile ("appdata"));
        KorvaneAudioProcessor processor;

        for (int i = 0; i < wavetableCount; ++i)
            if (! writeWavetable (i, pack.getChildFile (wavPath (i)), result.error)
                || ! writeAnalysis (processor.getWavetableLibrary(), pack.getChildFile (wavPath (i)), result.error))
                return result;

        for (const auto& preset : starterPresets())
            if (! writePreset (processor, preset, pack.getChildFile (presetPath (preset)), result.error))
                return result;
    }

    const auto paths = starterPackEntryPaths();
    std::vector<juce::MemoryBlock> contents;
    auto* files = new juce::DynamicObject();
    for (const auto& path : paths)
    {
        // contents[i] belongs to paths[i]; the ZIP loop relies on that. The reference taken next
        // is used only before another push_back can move the vector's elements.
        contents.push_back (readBytes (pack.getChildFile (path)));
        const auto& bytes = contents.back();
        files->setProperty (path, juce::SHA256 (bytes.getData(), bytes.getSize()).toHexString());
    }
    auto* manifest = new juce::DynamicObject();
    manifest->setProperty ("schema", 1);
    manifest->setProperty ("version", packVersion);
    manifest->setProperty ("presets", (int) starterPresets().size());
    manifest->setProperty ("wavetables", wavetableCount);
    // The var takes shared ownership of the raw DynamicObject, so nothing here deletes it.
    manifest->setProperty ("files", juce::var (files));
    const auto manifestText = juce::JSON::toString (juce::var (manifest));

    juce::ZipFile::Builder builder;
    // The manifest is the first entry and isn't listed in its own hashes. The builder owns the
    // stream, and true makes the stream copy the text.
    builder.addEntry (new juce::MemoryInputStream (manifestText.toRawUTF8(), manifestText.getNumBytesAsUTF8(), true),
                      9, "manifest.json", fixedEntryTime());
    for (int i = 0; i < paths.size(); ++i)
        builder.addEntry (new juce::MemoryInputStream (contents[(size_t) i], true), 9, paths[i], fixedEntryTime());
    juce::MemoryOutputStream out;
    if (! builder.writeToStream (out, nullptr))
    {
        result.error = "cannot write the ZIP";
        return result;
    }
    result.zip = out.getMemoryBlock();
    // Set last, so each earlier return leaves ok false.
    result.ok = true;
    return result;
}
} // namespace kvane::starterpack
