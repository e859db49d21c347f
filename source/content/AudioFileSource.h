#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kvane
{
// An audio file opened for reading that trusts only the samples the file
// holds. A WAV header may claim any length: JUCE's WAV and AIFF readers take
// the claim, and a read past the file's end returns silence for the missing
// part and reports success. Here a claim the file's size cannot hold is seen
// before anything is read, and a read that met the end of the file is known
// afterwards, so a truncated file is refused instead of padded.
class AudioFileSource
{
public:
    // Through the first of the manager's formats that takes the file's
    // extension and opens it.
    AudioFileSource (const juce::File& file, juce::AudioFormatManager& formats);
    // As a WAV, whatever the extension.
    explicit AudioFileSource (const juce::File& file);

    // Whether the file could be opened at all (a reader may still be missing).
    bool opened() const noexcept { return fileOpened; }
    juce::AudioFormatReader* getReader() const noexcept { return reader.get(); }

    // Whether the header claims more sample frames than the file's size holds.
    bool claimsMoreThanTheFileHolds() const;
    // Whether a read since opening met the end of the file before the sample
    // data it asked for.
    bool ranShort() const noexcept;

private:
    class WatchedStream;
    bool open (const juce::File& file, juce::AudioFormat& format);

    bool fileOpened = false;
    bool rawFrames = false; // the format stores frames uncompressed (WAV, AIFF)
    WatchedStream* stream = nullptr; // owned by the reader
    std::unique_ptr<juce::AudioFormatReader> reader;
};
} // namespace kvane
