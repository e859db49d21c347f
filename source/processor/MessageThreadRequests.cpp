// What the audio thread leaves for the message thread: parameter changes that
// must notify the host, latency reports and learn captures. Every mailbox is an
// atomic taken once, so several triggers coalesce into one pass.

#include "processor/KorvaneAudioProcessor.h"

void KorvaneAudioProcessor::setParameterValue (const juce::String& parameterId, float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const float normalised = parameter->convertTo0to1 (plainValue);
    if (std::abs (parameter->getValue() - normalised) < 1.0e-6f)
        return;

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

void KorvaneAudioProcessor::pollAudioThreadRequests()
{
    keyboardQueue.playHostNotesIntoKeyboard();
    keyboardLatch.forgetNotesEndedBySound();
    if (legacyFxMigrationPending.exchange (false))
        syncFxRackStateFromTree();
    // A slot switched to a kind whose buffers do not exist yet gets them here,
    // and buffers no longer in use go.
    updateFxSlotBuffers();
    if (messageThreadWorkRequested.exchange (false, std::memory_order_acquire))
        handleAsyncUpdate();
    else
        releaseRetiredWavetableBanks();
}

void KorvaneAudioProcessor::handleAsyncUpdate()
{
    // Hardware XY positions into their parameters, then a learned mapping
    // into "MidiXY.xml".
    flushHardwareXyToParameters();
    if (hardwareXySaveRequested.exchange (false))
        saveMidiXyFile();
    // Wavetable banks the audio thread has let go of since they were replaced.
    releaseRetiredWavetableBanks();

    // FX holds switched by pedals.
    for (int s = 0; s < 16; ++s)
    {
        auto& toggle = midiMailboxes.fxHoldToggles[(size_t) s];
        auto word = toggle.load();
        if (word <= 0)
            continue;

        const auto slot = "fxSlot" + juce::String (s + 1);
        const juce::String id = (word == 28 || word == 29)   ? slot + "SpaceP7"
                                : (word == 42 || word == 43) ? slot + "BufferP6"
                                                             : slot + "SpectralP1";
        setParameterValue (id, static_cast<float> (word % 2));
        // A toggle stored meanwhile survives for the next pass.
        toggle.compare_exchange_strong (word, 0);
    }

    const auto latency = pendingLatencyReport.exchange (-1);
    if (latency >= 0)
        setLatencySamples (latency);

    const auto macroIndex = midiMailboxes.learnedMacroIndex.exchange (-1);
    const auto macroController = midiMailboxes.learnedMacroController.exchange (-1);
    if (macroIndex >= 0 && macroIndex <= 7 && macroController >= 0 && macroController <= 127)
        setParameterValue ("macro" + juce::String (macroIndex + 1) + "CC", static_cast<float> (macroController + 1));

    const auto modulationCc = midiMailboxes.learnedModulationCc.exchange (-1);
    if (modulationCc >= 0 && modulationCc <= 127)
        setParameterValue ("modMidiCcNumber", static_cast<float> (modulationCc));

    // Read the values before taking the mask so the MIDI value is the one written.
    std::array<float, 8> values {};
    for (size_t k = 0; k < values.size(); ++k)
        values[k] = midiMailboxes.macroValues[k].load();
    const auto moved = midiMailboxes.midiMacroMask.exchange (0);
    for (int k = 0; k < 8; ++k)
        if ((moved & (1u << k)) != 0)
            setParameterValue ("macro" + juce::String (k + 1), values[(size_t) k] * 100.0f);
}
