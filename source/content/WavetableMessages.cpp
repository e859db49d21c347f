/*
 * Fills the numbered places of the message formats and picks the one-frame wording when the count
 * is 1.
 */
#include "content/WavetableMessages.h"

namespace kvane::wavetablemessages
{
juce::String compose (const juce::String& format, const juce::StringArray& parts)
{
    auto text = format;
    // Going down also keeps "%1" from matching the start of "%10" in a format with ten parts.
    for (int i = parts.size(); --i >= 0;)
        text = text.replace ("%" + juce::String (i + 1), parts[i]);
    return text;
}

juce::String importedMessage (const juce::String& name, int frames, int frameSize, bool sampledAudio, const juce::String& confidencePercent)
{
    const bool oneFrame = frames == 1;
    // The audio-scan formats hold no "%4", so the confidence is left out there.
    return compose (sampledAudio ? (oneFrame ? importedAudioScanOneFrame : importedAudioScan)
                                 : (oneFrame ? importedConfidenceOneFrame : importedConfidence),
                    { name, juce::String (frames), juce::String (frameSize), confidencePercent });
}

juce::String regionCreatedMessage (const juce::String& name, int frames)
{
    return compose (frames == 1 ? regionCreatedOneFrame : regionCreated, { name, juce::String (frames) });
}
} // namespace kvane::wavetablemessages
