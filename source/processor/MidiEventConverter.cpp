/*
 * Turns the MIDI messages of one block into engine events in an array the caller supplies. convert
 * fixes the sample offset, filters by channel and picks the event type; controllers go on to
 * convertController, which can also switch effect holds, finish a learn and move macros. Those
 * results go into the mailboxes as well, with asyncUpdateNeeded set, because parameters are
 * changed later on the message thread. When the array is full, events are dropped but the mailbox
 * writes still happen.
 */
#include "processor/MidiInput.h"

#include <algorithm>

namespace kvane
{
namespace
{
constexpr int sustainController = 64;
constexpr int modWheelController = 1;
constexpr int timbreController = 74;

// The kinds whose hold parameter a pedal can switch, and that parameter's
// number among the kind's settings.
bool isHoldableKind (int kind) noexcept
{
    // handleAsyncUpdate decodes these kinds from the stored word, kind * 2 plus the on bit: 14
    // gives 28 or 29, 21 gives 42 or 43, and 22 falls to its last case. A kind added here needs a
    // case there too.
    return kind == 14 || kind == 21 || kind == 22;
}
} // namespace

// The array is not owned and must have room for cap events. An empty block gives a last offset of
// 0 rather than -1.
MidiEventConverter::MidiEventConverter (const MidiInputSettings& s, MidiInputMailboxes& m, EngineEvent* e,
                                        int cap, int numSamples) noexcept
    : settings (s), mailboxes (m), events (e), capacity (cap), lastOffset (std::max (numSamples - 1, 0))
{
}

float MidiEventConverter::pitchBendFromValue (int value) noexcept
{
    const float centred = static_cast<float> (value - 8192);
    // The centre has 8192 steps below it but only 8191 above, so each side has its own divisor: 0
    // gives -1, 8192 gives 0 and 16383 gives exactly 1.
    const float bend = value >= 8192 ? centred / 8191.0f : centred / 8192.0f;
    return std::clamp (bend, -1.0f, 1.0f);
}

bool MidiEventConverter::isRelease (const juce::MidiMessage& message) noexcept
{
    // Passing true counts a note-on with velocity 0 as a note-off. A sustain value below 64 is
    // pedal up.
    return message.isNoteOff (true) || message.isAllNotesOff() || message.isAllSoundOff()
        || (message.isController() && message.getControllerNumber() == sustainController && message.getControllerValue() < 64);
}

bool MidiEventConverter::isMember (int channel) const noexcept
{
    return settings.isMpe() && channel >= settings.firstMember() && channel <= settings.lastMember();
}

bool MidiEventConverter::accepts (int channel) const noexcept
{
    switch (settings.mode)
    {
        case 0: return true;
        case 1: return channel == settings.channel;
        default: return channel == settings.masterChannel() || isMember (channel);
    }
}

void MidiEventConverter::append (std::int32_t type, int note, int channel, float velocity, float value,
                                 int controller) noexcept
{
    if (count >= capacity)
        return; // further events of the block are dropped; side effects still happen

    auto& e = events[count++];
    e.type = type;
    e.note = note;
    e.channel = channel;
    e.velocity = velocity;
    e.value = value;
    e.sampleOffset = offset;
    e.controller = controller;
}

void MidiEventConverter::toMembers (std::int32_t type, float value, int controller) noexcept
{
    // Each member channel takes its own place in the array, so one master message can use up many.
    for (int ch = settings.firstMember(); ch <= settings.lastMember(); ++ch)
        append (type, 0, ch, 0.0f, value, controller);
}

void MidiEventConverter::convert (const juce::MidiMessage& message, int samplePosition) noexcept
{
    // append stamps this offset on each event of the message. In a block of 512 samples, position
    // 600 becomes 511.
    offset = std::clamp (samplePosition, 0, lastOffset);
    // Messages without a channel, such as SysEx, report 0 and are filtered as channel 1.
    const int ch = std::clamp (message.getChannel() > 0 ? message.getChannel() : 1, 1, 16);

    if (! accepts (ch))
        return;

    const bool onMaster = settings.isMpe() && ch == settings.masterChannel();
    if (onMaster && (message.isNoteOnOrOff() || message.isAftertouch()))
        return;

    // Returns before convertController, so in this mode controllers move no macros, switch no
    // holds and complete no learn.
    if (settings.releasesOnly)
    {
        if (message.isNoteOff (true))
            append (EngineEventType::noteOff, message.getNoteNumber(), ch, message.getFloatVelocity(), 0.0f);
        else if (message.isAllNotesOff() || message.isAllSoundOff())
            append (EngineEventType::allNotesOff, 0, onMaster ? 0 : ch, 0.0f, 0.0f);
        else if (isRelease (message))
            append (EngineEventType::sustain, 0, onMaster ? 0 : ch, 0.0f, 0.0f);
        return;
    }

    // With false, a note-on of velocity 0 fails this test and becomes a note-off in the next
    // branch.
    if (message.isNoteOn (false))
    {
        append (EngineEventType::noteOn, message.getNoteNumber(), ch, message.getFloatVelocity(), 0.0f);
    }
    else if (message.isNoteOff (true))
    {
        append (EngineEventType::noteOff, message.getNoteNumber(), ch, message.getFloatVelocity(), 0.0f);
    }
    else if (message.isAllNotesOff() || message.isAllSoundOff())
    {
        // These two are controller messages themselves, so they must be tested before
        // isController.
        append (EngineEventType::allNotesOff, 0, onMaster ? 0 : ch, 0.0f, 0.0f);
    }
    else if (message.isPitchWheel())
    {
        const float bend = pitchBendFromValue (message.getPitchWheelValue());
        append (onMaster ? EngineEventType::mpeMasterBend : EngineEventType::pitchBend, 0, ch, 0.0f, bend);
    }
    else if (message.isChannelPressure())
    {
        const float pressure = static_cast<float> (message.getChannelPressureValue()) / 127.0f;
        if (isMember (ch))
            append (EngineEventType::mpePressure, 0, ch, 0.0f, pressure);
        else if (onMaster)
            toMembers (EngineEventType::channelPressure, pressure);
        else
            append (EngineEventType::channelPressure, 0, ch, 0.0f, pressure);
    }
    else if (message.isAftertouch())
    {
        append (EngineEventType::polyPressure, message.getNoteNumber(), ch, 0.0f,
                static_cast<float> (message.getAfterTouchValue()) / 127.0f);
    }
    else if (message.isController())
    {
        convertController (message.getControllerNumber(), message.getControllerValue(), ch, onMaster);
    }
}

void MidiEventConverter::convertController (int cc, int rawValue, int ch, bool onMaster) noexcept
{
    const float v = static_cast<float> (rawValue) / 127.0f;

    // Hold pedals of the effect slots.
    const bool down = rawValue >= 64;
    for (size_t s = 0; s < 16; ++s)
    {
        const int kind = settings.slotKind[s];
        // holdCc holds the controller number plus one, so 0 matches no controller.
        if (settings.holdCc[s] != cc + 1 || ! isHoldableKind (kind))
            continue;

        auto& pedal = mailboxes.fxHoldPedalDown[s];
        const bool latch = settings.holdLatch[s];
        // Acts only when the pedal crosses 64, so values of 70 and then 90 switch once. With latch
        // on, letting go changes nothing.
        if (down != pedal.load() && ! (latch && ! down))
        {
            const auto pending = mailboxes.fxHoldToggles[s].load();
            // A toggle the message thread has not taken yet is newer than the settings. With kind
            // 21 latched and the parameter off, one press stores 43; a second press before it is
            // taken reads that as on and stores 42.
            const bool current = pending > 0 ? (pending & 1) != 0 : settings.holdParameterOn[s];
            const bool next = latch ? ! current : down;
            mailboxes.fxHoldToggles[s].store (kind * 2 + (next ? 1 : 0));
            asyncUpdateNeeded = true;
        }
        pedal.store (down);
    }

    // Sent for every controller that gets here, so mod wheel, timbre and sustain produce their own
    // event in addition.
    if (onMaster)
        toMembers (EngineEventType::controller, v, cc);
    else
        append (EngineEventType::controller, 0, ch, 0.0f, v, cc);

    if (cc == modWheelController)
    {
        if (onMaster)
            toMembers (EngineEventType::modWheel, v);
        else
            append (EngineEventType::modWheel, 0, ch, 0.0f, v);
    }
    else if (cc == timbreController)
    {
        // Timbre on the MPE master channel gets no event of its own, only the controller copies
        // above.
        if (! settings.isMpe() || isMember (ch))
            append (EngineEventType::mpeTimbre, 0, ch, 0.0f, v);
    }
    else if (cc == sustainController)
    {
        append (EngineEventType::sustain, 0, onMaster ? 0 : ch, 0.0f, down ? 1.0f : 0.0f);
    }

    // A sustain pedal pressed during a learn is passed over, and the learn stays armed.
    const bool learnable = cc != sustainController;

    if (learnable && mailboxes.modulationCcLearnArmed.load())
    {
        mailboxes.modulationCcLearnArmed.store (false);
        mailboxes.learnedModulationCc.store (cc);
        asyncUpdateNeeded = true;
    }

    const int target = mailboxes.macroLearnTarget.load();
    if (learnable && target >= 0 && target <= 7)
    {
        mailboxes.learnedMacroIndex.store (target);
        mailboxes.learnedMacroController.store (cc);
        // Disarmed at once, so the next controller is not captured too.
        mailboxes.macroLearnTarget.store (-1);
        mailboxes.macroValues[(size_t) target].store (v);
        mailboxes.midiMacroMask.fetch_or (1u << target);
        // The new assignment reaches the parameter only later, on the message thread, so the
        // learned controller's first value is sent from here.
        append (EngineEventType::macro, target, ch, 0.0f, v);
        asyncUpdateNeeded = true;
    }

    for (int k = 0; k < 8; ++k)
    {
        // macroCc is also stored plus one: 75 matches controller 74, and 0 matches none. The loop
        // runs on after a match, as one controller may drive several macros.
        if (settings.macroCc[(size_t) k] - 1 != cc)
            continue;
        mailboxes.macroValues[(size_t) k].store (v);
        mailboxes.midiMacroMask.fetch_or (1u << k);
        append (EngineEventType::macro, k, ch, 0.0f, v);
        asyncUpdateNeeded = true;
    }
}
} // namespace kvane
