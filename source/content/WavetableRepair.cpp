// Dependency repair: a preset names a user wavetable by file name; when that
// file moved, a WAV the user picks is put back into the user folder under the
// expected name, so the id resolves again. The name comes from shared preset
// files, so it is checked to be one plain file name inside the user folder
// before anything is copied or moved.

#include "content/ContentIdentifiers.h"
#include "content/KorvaneWavetableLibrary.h"
#include "content/WavetableAnalysisWrites.h"

namespace
{
// A name that can only ever mean one file directly inside the user folder: no
// separator (the parser refuses those), no colon, no home or dot-name, and the
// caller checks the parent folder. Anything else a file system takes is kept:
// an import names its copy after the chosen file as it stands ("Kick #1.wav"),
// and the repair must be able to bring back every name the import gives.
bool isPlainFileName (const juce::String& name)
{
    return ! name.containsChar (':') && ! name.startsWithChar ('~') && ! name.startsWithChar ('.');
}

bool isWav (const juce::File& f)
{
    return f.getFileExtension().equalsIgnoreCase (".wav");
}
} // namespace

KorvaneWavetableLibrary::RepairResult KorvaneWavetableLibrary::repairMissingDependency (const juce::String& id,
                                                                                       const juce::File& chosen)
{
    RepairResult result;
    const auto dependency = kvane::parseUserWavDependency (id.toRawUTF8());
    const auto fileName = juce::String::fromUTF8 (dependency.fileName.data(), (int) dependency.fileName.size());
    const auto folder = getUserWavetableFolder();
    const auto target = folder.getChildFile (fileName);
    if (! dependency.valid || ! isPlainFileName (fileName) || target.getParentDirectory() != folder)
    {
        result.message = "Only missing user:*.wav dependencies can be repaired.";
        return result;
    }
    if (! chosen.existsAsFile() || ! isWav (chosen))
    {
        result.message = "Select an existing WAV file.";
        return result;
    }
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
    {
        result.message = "Cannot create the Korvane user wavetable directory.";
        return result;
    }

    if (target.existsAsFile())
    {
        rescan();
        if (findEntry (id) != nullptr)
        {
            result.success = true;
            result.repairedCount = 1;
            result.wavetableId = id;
            result.message = "Dependency is already available: " + id;
        }
        else
        {
            result.message = "Expected destination exists but is not a valid indexed wavetable.";
        }
        return result;
    }

    juce::TemporaryFile temp (target);
    if (! chosen.copyFileTo (temp.getFile()))
    {
        result.message = "Could not stage the selected WAV for relink.";
        return result;
    }

    juce::String error;
    if (analyseUserWav (temp.getFile(), false, error).id.isEmpty())
    {
        result.message = error.isNotEmpty() ? error : juce::String ("Selected WAV could not be analysed as a wavetable.");
        return result;
    }

    if (target.exists() || ! temp.getFile().moveFileTo (target))
    {
        result.message = "Could not install the repaired WAV into the user library.";
        return result;
    }

    const auto installed = analyseUserWav (target, true, error);
    if (installed.id != id)
    {
        analysisWrites->replace (target, [&target] (bool) {
            target.deleteFile();
            getAnalysisFile (target).deleteFile();
        });
        result.message = "Relink produced an unexpected dependency identity.";
        return result;
    }

    forgetBank (id);
    rescan();
    result.success = true;
    result.repairedCount = 1;
    result.wavetableId = id;
    result.message = "Repaired wavetable dependency: " + id;
    return result;
}

KorvaneWavetableLibrary::RepairResult
    KorvaneWavetableLibrary::repairMissingDependenciesFromFolder (const juce::StringArray& ids, const juce::File& folder)
{
    RepairResult result;
    if (! folder.isDirectory())
    {
        result.message = "Select a folder containing the moved wavetable files.";
        return result;
    }

    const auto files = folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::noCycles);
    int repaired = 0, ambiguous = 0, notFound = 0;
    for (const auto& id : ids)
    {
        if (id.isEmpty() || findEntry (id) != nullptr || ! kvane::parseUserWavDependency (id.toRawUTF8()).valid)
            continue;

        juce::Array<juce::File> candidates;
        for (const auto& f : files)
            if (isWav (f) && kvane::matchesUserWavDependency (id.toRawUTF8(), f.getFileName().toRawUTF8()))
                candidates.add (f);

        if (candidates.size() > 1)
            ++ambiguous;
        else if (candidates.size() == 1 && repairMissingDependency (id, candidates.getFirst()).success)
            ++repaired;
        else
            ++notFound;
    }

    result.success = repaired > 0;
    result.repairedCount = repaired;
    result.message = "Repaired " + juce::String (repaired) + " missing wavetable(s).";
    if (ambiguous > 0)
        result.message << " " << ambiguous << " ambiguous match(es) skipped.";
    if (notFound > 0)
        result.message << " " << notFound << " file(s) not found.";
    return result;
}
