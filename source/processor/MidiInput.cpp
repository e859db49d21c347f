// MIDI input: the block's messages become engine events.

#include "processor/MidiInput.h"

#include "processor/KorvaneAudioProcessor.h"

#include <cmath>

namespace kvane
{
namespace
{
float read (const std::atomic<float>* p) noexcept
{
    return p != nullptr ? p->load (std::memory_order_relaxed) : 0.0f;
}

int truncated (const std::atomic<float>* p) noexcept
{
    const float v = read (p);
    return std::isfinite (v) ? static_cast<int> (v) : 0;
}
} // namespace

MidiInputParameterPointers takeMidiInputParameterPointers (juce::AudioProcessorValueTreeState& parameters)
{
    MidiInputParameterPointers p;
    p.midiInputMode = parameters.getRawParameterValue ("midiInputMode");
    p.midiInputChannel = parameters.getRawParameterValue ("midiInputChannel");
    p.mpeMemberChannels = parameters.getRawParameterValue ("mpeMemberChannels");
    for (int n = 1; n <= 16; ++n)
    {
        const auto slot = "fxSlot" + juce::String (n);
        const auto i = (size_t) n - 1;
        p.holdCc[i] = parameters.getRawParameterValue (slot + "HoldCc");
        p.holdLatch[i] = parameters.getRawParameterValue (slot + "HoldLatch");
        p.spaceFreeze[i] = parameters.getRawParameterValue (slot + "SpaceP7");
        p.bufferHold[i] = parameters.getRawParameterValue (slot + "BufferP6");
        p.spectralHold[i] = parameters.getRawParameterValue (slot + "SpectralP1");
    }
    for (int n = 1; n <= 8; ++n)
        p.macroCc[(size_t) n - 1] = parameters.getRawParameterValue ("macro" + juce::String (n) + "CC");
    return p;
}

MidiInputSettings readMidiInputSettings (const MidiInputParameterPointers& p) noexcept
{
    MidiInputSettings s;
    s.mode = juce::jlimit (0, 3, truncated (p.midiInputMode));
    s.channel = juce::jlimit (1, 16, truncated (p.midiInputChannel) + 1);
    s.memberCount = juce::jlimit (1, 15, truncated (p.mpeMemberChannels) + 1);
    for (size_t i = 0; i < 16; ++i)
    {
        s.holdCc[i] = truncated (p.holdCc[i]);
        s.holdLatch[i] = read (p.holdLatch[i]) >= 0.5f;
    }
    for (size_t k = 0; k < 8; ++k)
        s.macroCc[k] = truncated (p.macroCc[k]);
    return s;
}
} // namespace kvane

int KorvaneAudioProcessor::convertMidiToEvents (const juce::MidiBuffer& midi, int numSamples) noexcept
{
    auto settings = kvane::readMidiInputSettings (midiInputPointers);
    for (size_t s = 0; s < 16; ++s)
    {
        const int kind = getFxSlotKind ((int) s);
        settings.slotKind[s] = kind;
        const std::atomic<float>* hold = kind == 14   ? midiInputPointers.spaceFreeze[s]
                                         : kind == 21 ? midiInputPointers.bufferHold[s]
                                                      : midiInputPointers.spectralHold[s];
        settings.holdParameterOn[s] = hold != nullptr && hold->load (std::memory_order_relaxed) >= 0.5f;
    }

    kvane::MidiEventConverter converter (settings, midiMailboxes, engineEvents.data(),
                                         static_cast<int> (engineEvents.size()), numSamples);
    for (const auto metadata : midi)
    {
        const auto message = metadata.getMessage();
        handleHardwareXyMidi (message);
        converter.convert (message, metadata.samplePosition);
    }

    if (converter.needsAsyncUpdate())
        triggerAsyncUpdate();
    return converter.getEventCount();
}

bool KorvaneAudioProcessor::armModulationCcLearn() noexcept
{
    hardwareXy.cancelLearn();
    return midiMailboxes.modulationCcLearnArmed.exchange (true);
}

bool KorvaneAudioProcessor::cancelModulationCcLearn() noexcept
{
    return midiMailboxes.modulationCcLearnArmed.exchange (false);
}

int KorvaneAudioProcessor::getModulationCcNumber() const noexcept
{
    const auto* p = parameters.getRawParameterValue ("modMidiCcNumber");
    const float v = p != nullptr ? p->load() : 0.0f;
    return std::isfinite (v) ? juce::jlimit (0, 127, static_cast<int> (v)) : 0;
}
