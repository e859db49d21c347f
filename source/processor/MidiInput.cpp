// MIDI input: the block's messages become engine events.

#include "processor/MidiInput.h"

#include "processor/KorvaneAudioProcessor.h"
#include "effects/FxKinds.h"
#include "processor/ParameterPointers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace kvane
{
namespace
{
int truncated (const ParameterValue& p) noexcept
{
    return static_cast<int> (std::clamp (readPlain (p), -2.0e9f, 2.0e9f));
}
} // namespace

MidiInputSettings readMidiInputSettings (const ParameterPointers& p) noexcept
{
    MidiInputSettings s;
    s.mode = juce::jlimit (0, params::highestOf ("midiInputMode"), truncated (p.midiInputMode));
    s.channel = juce::jlimit (params::midiChannelNumbers.first, params::midiChannelNumbers.last,
                              truncated (p.midiInputChannel) + 1);
    s.memberCount = juce::jlimit (params::mpeMemberChannelNumbers.first, params::mpeMemberChannelNumbers.last,
                                  truncated (p.mpeMemberChannels) + 1);
    for (size_t i = 0; i < 16; ++i)
    {
        s.holdCc[i] = truncated (p.fxSlots[i].holdCc);
        s.holdLatch[i] = readPlain (p.fxSlots[i].holdLatch) >= 0.5f;
    }
    for (size_t k = 0; k < 8; ++k)
        s.macroCc[k] = truncated (p.macroCc[k]);
    return s;
}
} // namespace kvane

int KorvaneAudioProcessor::convertMidiToEvents (const juce::MidiBuffer& midi, int numSamples, bool bypassed,
                                                int keyboardEventCount) noexcept
{
    // A block without a message has nothing to convert.
    if (carriedMidi.count == 0 && keyboardEventCount == 0 && midi.isEmpty() && ! keyboardLatch.hasNotesToEnd())
        return 0;

    auto settings = kvane::readMidiInputSettings (parameterPointers);
    settings.releasesOnly = bypassed;
    for (size_t s = 0; s < 16; ++s)
    {
        const int kind = getFxSlotKind ((int) s);
        settings.slotKind[s] = kind;
        // The kind's own hold switch: Space P7 "FREEZE", Buffer P6 "HOLD",
        // Spectral P1 "HOLD".
        const auto& extended = parameterPointers.fxSlots[s].extended;
        const auto param = [&extended] (int extendedKind, int number) {
            return extended[(size_t) (extendedKind - kvane::firstExtendedFxKind)].params[(size_t) number - 1];
        };
        const auto hold = kind == 14 ? param (14, 7) : kind == 21 ? param (21, 6) : param (22, 1);
        settings.holdParameterOn[s] = hold.value != nullptr && kvane::readPlain (hold) >= 0.5f;
    }

    kvane::MidiEventConverter converter (settings, midiMailboxes, engineEvents.data(),
                                         static_cast<int> (engineEvents.size()), numSamples);

    // Latched notes of a sound just replaced stop before its first sample;
    // whatever the keyboard sent for them in this block goes with them.
    std::array<std::uint32_t, 4> endedNow {};
    const auto isEndedNow = [&endedNow] (int note) { return (endedNow[(size_t) (note >> 5)] & (1u << (note & 31))) != 0; };
    keyboardLatch.takeNotesToEnd ([&] (int channel, int note) {
        converter.endNote (note, settings.keyboardChannel (channel));
        endedNow[(size_t) (note >> 5)] |= 1u << (note & 31);
        keyboardNotesOwed[(size_t) note] = false;
    });

    // What a host message did to the engine, the keyboard shows; and a
    // latched note it ended in the sound is no longer held.
    const auto noticeHostEvents = [&] (int from) {
        for (int i = from; i < converter.getEventCount(); ++i)
        {
            const auto& e = engineEvents[(size_t) i];
            if (e.type == kvane::EngineEventType::noteOn)
            {
                keyboardQueue.showHostNote (true, e.channel, e.note, e.velocity);
            }
            else if (e.type == kvane::EngineEventType::noteOff)
            {
                keyboardQueue.showHostNote (false, e.channel, e.note, 0.0f);
                if (const int own = keyboardLatch.latchedChannelOf (e.note); own != 0 && settings.keyboardChannel (own) == e.channel)
                    keyboardLatch.markEndedBySound (e.note);
            }
            else if (e.type == kvane::EngineEventType::allNotesOff)
            {
                keyboardQueue.showHostAllNotesOff (e.channel);
                for (int note = 0; note < 128; ++note)
                    if (const int own = keyboardLatch.latchedChannelOf (note);
                        own != 0 && (e.channel <= 0 || settings.keyboardChannel (own) == e.channel))
                        keyboardLatch.markEndedBySound (note);
            }
        }
    };

    // Messages pass by reference; only the keyboard's notes (three bytes,
    // kept inside the message) are copied, to move them to the input's channel.
    const auto feed = [&] (const juce::MidiMessage& incoming, int samplePosition, bool fromHost) {
        const juce::MidiMessage* passed = &incoming;
        juce::MidiMessage rechannelled;
        if (! fromHost && incoming.isNoteOnOrOff())
        {
            // The keyboard's notes are the user's: they play on a channel the
            // input listens to, whatever channel the keyboard sends on.
            const int note = incoming.getNoteNumber();
            if (isEndedNow (note))
                return;
            rechannelled = incoming;
            rechannelled.setChannel (settings.keyboardChannel (incoming.getChannel()));
            passed = &rechannelled;
            if (incoming.isNoteOn())
            {
                if (bypassed)
                {
                    // Owed to the first block that plays, if still latched then.
                    keyboardNotesOwed[(size_t) note] = true;
                    return;
                }
                keyboardLatch.markStartedAgain (note);
            }
            else
            {
                keyboardNotesOwed[(size_t) note] = false;
            }
        }
        const auto& message = *passed;
        if (bypassed && ! kvane::MidiEventConverter::isRelease (message))
            return;
        if (! bypassed)
            handleHardwareXyMidi (message);
        const int before = converter.getEventCount();
        converter.convert (message, samplePosition);
        if (fromHost)
            noticeHostEvents (before);
    };

    for (int i = 0; i < carriedMidi.count; ++i)
        feed (carriedMidi.message (i), 0, true);
    carriedMidi.count = 0;

    // The keyboard's events join the host's in sample order, after host
    // events at the same position (as a merge into the buffer would put them).
    int k = 0;
    const auto feedKeyboardUpTo = [&] (int position) {
        for (; k < keyboardEventCount && keyboardBlockEvents[(size_t) k].samplePosition < position; ++k)
        {
            const auto& e = keyboardBlockEvents[(size_t) k];
            feed (juce::MidiMessage (e.message.bytes[0], e.message.bytes[1], e.message.bytes[2]), e.samplePosition, false);
        }
    };
    for (const auto metadata : midi)
    {
        // System exclusive (the only messages over three bytes) carries
        // nothing the synth reads, and a long one would be copied to the heap
        // by getMessage(), so it is passed over before it is made.
        if (metadata.numBytes <= 0 || metadata.numBytes > 3)
            continue;
        feedKeyboardUpTo (metadata.samplePosition);
        feed (metadata.getMessage(), metadata.samplePosition, true);
    }
    feedKeyboardUpTo (std::numeric_limits<int>::max());

    if (converter.needsAsyncUpdate())
        requestMessageThreadWork();
    return converter.getEventCount();
}

int KorvaneAudioProcessor::replayLatchedNotes (int eventCount, int numSamples, bool onlyOwed) noexcept
{
    if (keyboardLatch.getNumHeldNotes() == 0)
    {
        keyboardNotesOwed.reset();
        return eventCount;
    }

    // The converter keeps a reference to the settings: they must outlive it.
    const auto settings = kvane::readMidiInputSettings (parameterPointers);
    std::array<kvane::EngineEvent, 128> replayed {};
    kvane::MidiEventConverter converter (settings, midiMailboxes, replayed.data(), static_cast<int> (replayed.size()),
                                         numSamples);
    keyboardLatch.forEachLatchedNote ([&] (int channel, int note, float velocity) {
        if (! onlyOwed || keyboardNotesOwed[(size_t) note])
            converter.convert (juce::MidiMessage::noteOn (settings.keyboardChannel (channel), note, velocity), 0);
    });
    keyboardNotesOwed.reset();

    // Sample 0 comes first: the block's own events move back behind them (the
    // last ones are dropped when the list is full).
    const int capacity = static_cast<int> (engineEvents.size());
    const int added = std::min (converter.getEventCount(), capacity);
    const int kept = std::min (eventCount, capacity - added);
    std::move_backward (engineEvents.begin(), engineEvents.begin() + kept, engineEvents.begin() + kept + added);
    std::copy_n (replayed.begin(), added, engineEvents.begin());
    return kept + added;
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
    const float v = kvane::readPlain (parameterPointers.modMidiCcNumber);
    return std::isfinite (v) ? juce::jlimit (0, 127, static_cast<int> (v)) : 0;
}
