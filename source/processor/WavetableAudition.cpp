// Wavetable audition: the wavetable browser lets each candidate be heard at
// once, without touching the sound.

#include "processor/KorvaneAudioProcessor.h"

bool KorvaneAudioProcessor::isWavetableAuditionEnabled() const
{
    // A state that lacks the property counts as switched on.
    return static_cast<bool> (parameters.state.getProperty ("uiWavetableAudition", true));
}

void KorvaneAudioProcessor::setWavetableAuditionEnabled (bool shouldAudition)
{
    // An unchanged value returns here, so the host is not told of a change that did not happen.
    if (shouldAudition == isWavetableAuditionEnabled())
        return;

    // Without an undo manager the switch never becomes an undo step.
    parameters.state.setProperty ("uiWavetableAudition", shouldAudition, nullptr);
    if (! shouldAudition)
        auditionBuffer->stop();
    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

void KorvaneAudioProcessor::auditionWavetable (std::shared_ptr<const kvane::WavetableBank> bank)
{
    // Refused before rendering, because renderPreview fills all 86400 samples on the calling
    // thread.
    if (bank == nullptr || ! isWavetableAuditionEnabled() || isNonRealtime())
        return;
    auditionBuffer->renderPreview (*bank);
}

void KorvaneAudioProcessor::stopWavetableAudition() noexcept
{
    auditionBuffer->stop();
}
