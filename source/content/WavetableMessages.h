#pragma once

#include <juce_core/juce_core.h>

// Every message the wavetable library answers its callers with (imports,
// regions, source overviews, loads, previews, deletes), in English: its
// callers and tests rely on these texts. The library writes no message but
// these, so the interface translates each of them from this one list. The
// composed ones hold "%1" for a file's name and "%2".. for numbers.
namespace kvane::wavetablemessages
{
// The catalogue's mark on a text held before it is translated, as
// kvane::ui::translatable is above this layer: scripts/catalogue check finds
// every text marked here and requires its translations.
inline constexpr auto translatable = [] (const char* english) { return english; };

inline constexpr const char* fileMissing = translatable ("File does not exist.");
inline constexpr const char* notAWav = translatable ("Choose a WAV file to import a wavetable or create a source region.");
inline constexpr const char* noUserFolder = translatable ("Cannot create the user wavetable directory.");
inline constexpr const char* copyFailed = translatable ("Could not copy WAV into the Korvane user library.");
inline constexpr const char* analysisFailed = translatable ("Could not analyse WAV file.");
inline constexpr const char* decoderFailed = translatable ("WAV decoder could not open the file.");
inline constexpr const char* noSamples = translatable ("WAV file contains no audio samples.");
inline constexpr const char* tooLong = translatable ("WAV is too long for the wavetable importer (maximum about 16 million samples).");
inline constexpr const char* decodeFailed = translatable ("Could not decode WAV audio data.");
inline constexpr const char* regionNeedsUserWav = translatable ("Select a User WAV to create a region.");
inline constexpr const char* regionOutOfOrder = translatable ("Region START must be before END, within 0-100%.");
inline constexpr const char* regionNeedsNewFile = translatable ("A region needs a new file; existing WAVs are never replaced.");
inline constexpr const char* sourceUnopened = translatable ("Could not open the source WAV.");
inline constexpr const char* regionSourceInvalid = translatable ("Choose a valid mono or stereo WAV within the import length limit.");
inline constexpr const char* regionTooShort = translatable ("Select at least 32 source samples for the region.");
inline constexpr const char* regionNotCreated = translatable ("Could not create the region WAV.");
inline constexpr const char* regionNotWritten = translatable ("Could not write the selected WAV region.");
inline constexpr const char* regionNotSaved = translatable ("Could not save the region as a new WAV file.");
inline constexpr const char* overviewUnreadable = translatable ("Could not read the source WAV overview.");
inline constexpr const char* notInLibrary = translatable ("Wavetable is not present in the library.");
inline constexpr const char* noFrames = translatable ("No wavetable frames could be extracted.");
inline constexpr const char* bankFailed = translatable ("Could not build the anti-aliased wavetable bank.");
inline constexpr const char* deleteNotUser = translatable ("Only user wavetables can be deleted.");
inline constexpr const char* deleteFailed = translatable ("Could not delete the WAV file.");
// Composed: name, frames, samples per frame (and the confidence in percent).
inline constexpr const char* importedAudioScan = translatable ("Imported %1 - %2 frames x %3 samples (audio scan; WT POS scans the recording).");
inline constexpr const char* importedConfidence = translatable ("Imported %1 - %2 frames x %3 samples (confidence %4%).");
// Composed: name, frames.
inline constexpr const char* regionCreated = translatable ("Created %1 (%2 frames). Select LOAD TO OSC to use this region.");
// The same three for a single frame, which reads "1 frame".
inline constexpr const char* importedAudioScanOneFrame = translatable ("Imported %1 - %2 frame x %3 samples (audio scan; WT POS scans the recording).");
inline constexpr const char* importedConfidenceOneFrame = translatable ("Imported %1 - %2 frame x %3 samples (confidence %4%).");
inline constexpr const char* regionCreatedOneFrame = translatable ("Created %1 (%2 frame). Select LOAD TO OSC to use this region.");

inline constexpr const char* all[] {
    fileMissing,      notAWav,          noUserFolder,      copyFailed,          analysisFailed,     decoderFailed,
    noSamples,        tooLong,          decodeFailed,      regionNeedsUserWav,  regionOutOfOrder,   regionNeedsNewFile,
    sourceUnopened,   regionSourceInvalid, regionTooShort, regionNotCreated,    regionNotWritten,   regionNotSaved,
    overviewUnreadable, notInLibrary,   noFrames,          bankFailed,          deleteNotUser,      deleteFailed,
    importedAudioScan, importedConfidence, regionCreated, importedAudioScanOneFrame, importedConfidenceOneFrame,
    regionCreatedOneFrame,
};

// A composed message: the format with "%1", "%2".. replaced by the parts,
// from the last down, so that a name holding "%2" stays as it is.
juce::String compose (const juce::String& format, const juce::StringArray& parts);

// The results the library composes: an import's (its name, frames, samples per
// frame and the confidence in percent, or that it scans the recording) and a
// region's (its name and frames), with "frame" for one frame.
juce::String importedMessage (const juce::String& name, int frames, int frameSize, bool sampledAudio, const juce::String& confidencePercent);
juce::String regionCreatedMessage (const juce::String& name, int frames);
} // namespace kvane::wavetablemessages
