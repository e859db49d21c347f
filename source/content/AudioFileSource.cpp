#include "content/AudioFileSource.h"

namespace kvane
{
// A file stream that remembers whether a read came back with fewer bytes than
// it asked for.
class AudioFileSource::WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (const juce::File& file) : in (file) {}

    bool openedOk() const { return in.openedOk(); }
    bool ranShort() const noexcept { return shortRead; }
    void forgetShortReads() noexcept { shortRead = false; }

    juce::int64 getTotalLength() override { return in.getTotalLength(); }
    bool isExhausted() override { return in.isExhausted(); }
    juce::int64 getPosition() override { return in.getPosition(); }
    bool setPosition (juce::int64 position) override { return in.setPosition (position); }

    int read (void* destination, int bytes) override
    {
        const int got = in.read (destination, bytes);
        shortRead = shortRead || got < bytes;
        return got;
    }

private:
    juce::FileInputStream in;
    bool shortRead = false;
};

AudioFileSource::AudioFileSource (const juce::File& file, juce::AudioFormatManager& formats)
{
    for (int i = 0; i < formats.getNumKnownFormats() && reader == nullptr; ++i)
        if (auto* format = formats.getKnownFormat (i); format->canHandleFile (file))
            fileOpened = open (file, *format) || fileOpened;
}

AudioFileSource::AudioFileSource (const juce::File& file)
{
    juce::WavAudioFormat wav;
    fileOpened = open (file, wav);
}

bool AudioFileSource::open (const juce::File& file, juce::AudioFormat& format)
{
    auto watched = std::make_unique<WatchedStream> (file);
    if (! watched->openedOk())
        return false;

    auto* raw = watched.get();
    reader.reset (format.createReaderFor (watched.release(), true));
    if (reader != nullptr)
    {
        // Reading the header may meet the end of a file legitimately; only
        // the sample reads that follow count.
        raw->forgetShortReads();
        stream = raw;
        rawFrames = dynamic_cast<juce::WavAudioFormat*> (&format) != nullptr
                    || dynamic_cast<juce::AiffAudioFormat*> (&format) != nullptr;
    }
    return true;
}

bool AudioFileSource::claimsMoreThanTheFileHolds() const
{
    if (reader == nullptr || ! rawFrames)
        return false;
    const auto bytesPerFrame = static_cast<juce::int64> (reader->numChannels) * reader->bitsPerSample / 8;
    return bytesPerFrame > 0 && reader->lengthInSamples > stream->getTotalLength() / bytesPerFrame;
}

bool AudioFileSource::ranShort() const noexcept
{
    // Compressed formats read ahead in blocks and meet the end of every file.
    return rawFrames && stream != nullptr && stream->ranShort();
}
} // namespace kvane
