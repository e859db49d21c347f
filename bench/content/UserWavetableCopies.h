#pragma once

#include "content/KorvaneWavetableLibrary.h"

// Fills the user wavetable folder with count copies of one single-frame WAV,
// each with its analysis file, as a user's library of many small tables; the
// seed is removed afterwards.
inline void fillWithUserTableCopies (const juce::File& folder, const juce::File& seed, int count,
                                     const juce::String& namePrefix)
{
    for (int i = 0; i < count; ++i)
    {
        KorvaneWavetableLibrary::Entry entry;
        entry.file = folder.getChildFile (namePrefix + juce::String (i) + ".wav");
        seed.copyFileTo (entry.file);
        entry.frames = entry.sourceFrames = 1;
        entry.sampleRate = 44100.0;
        entry.confidence = 0.92f;
        entry.writeAnalysisCache();
    }
    seed.deleteFile();
}
