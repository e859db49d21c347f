#pragma once

#include "engine/sources/WavetableBank.h"

#include <juce_core/juce_core.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The catalogue of every wavetable the oscillator slots can play, and the
// place where a catalogue entry becomes a playable bank. Message thread only.
class KorvaneWavetableLibrary
{
public:
    struct Entry
    {
        juce::String id;
        juce::String name;
        std::int32_t kind = 0; // 0 factory, 1 user
        juce::File file;
        std::int32_t frameSize = 2048;
        std::int32_t frames = 1;
        std::int32_t sourceFrames = 1;
        double sampleRate = 0.0;
        float confidence = 0.0f;
        bool analysed = false;
        bool sampledAudio = false;
    };

    KorvaneWavetableLibrary();

    void rescan();

    const Entry* findEntry (const juce::String& id) const;
    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    // The playable bank of an id; empty (with errorMessage set) on failure.
    std::shared_ptr<const kvane::WavetableBank> loadBank (const juce::String& id, juce::String& errorMessage,
                                                          bool updateCatalogue);

    static juce::File getUserWavetableFolder();

private:
    std::vector<Entry> entries;
    std::map<std::string, std::weak_ptr<const kvane::WavetableBank>> bankCache;
};
