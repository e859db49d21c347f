/*
 * Feeds short lists of MIDI messages to a MidiEventConverter and checks both of its outputs:
 * engine events in an array the caller provides, and values left in mailboxes for macros,
 * controller learning and effect hold pedals. The convert helper builds a new converter and event
 * array on each call, while the mailboxes belong to the test, so an armed learn or a latched hold
 * carries over from one call to the next. The settings choose between omni (0), a single channel
 * (1) and the lower (2) or upper (3) MPE zone.
 */
#include "processor/MidiInput.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

using namespace kvane;

namespace
{
struct Converted
{
    std::vector<EngineEvent> events;
    bool asyncUpdate = false;
};

// Converts all messages as one block, each at sample offset 3. The converter writes through a raw
// pointer and cannot grow the array, so the storage has its full capacity from the start and is
// cut to the event count afterwards.
Converted convert (const MidiInputSettings& settings, MidiInputMailboxes& mailboxes,
                   const std::vector<juce::MidiMessage>& messages, int capacity = maxEngineEventsPerBlock)
{
    std::vector<EngineEvent> storage ((size_t) capacity);
    MidiEventConverter converter (settings, mailboxes, storage.data(), capacity, 64);
    for (const auto& m : messages)
        converter.convert (m, 3);
    storage.resize ((size_t) converter.getEventCount());
    return { storage, converter.needsAsyncUpdate() };
}

MidiInputSettings mode (int m, int channel = 1, int members = 15)
{
    MidiInputSettings s;
    s.mode = m;
    s.channel = channel;
    s.memberCount = members;
    return s;
}

int countOfType (const Converted& c, int type)
{
    int n = 0;
    for (const auto& e : c.events)
        n += e.type == type ? 1 : 0;
    return n;
}
} // namespace

TEST (MidiInput, ChannelAndMpeFiltering)
{
    struct Case
    {
        const char* name;
        MidiInputSettings settings;
        juce::MidiMessage message;
        std::vector<std::pair<int, int>> expected; // (type, channel) in order
    };
    // The lower zone has its master on channel 1 and its members from 2 upwards; the upper zone
    // has its master on 16 and its members from 15 downwards. With 3 members the upper zone
    // therefore takes notes on 13 to 15 and drops channel 12. All notes off travels as a
    // controller message, yet must give a single event of type 2.
    const Case cases[] = {
        { "omni takes any channel", mode (0), juce::MidiMessage::noteOn (9, 60, 0.5f), { { 0, 9 } } },
        { "channel mode drops others", mode (1, 5), juce::MidiMessage::noteOn (6, 60, 0.5f), {} },
        { "channel mode takes its own", mode (1, 5), juce::MidiMessage::noteOn (5, 60, 0.5f), { { 0, 5 } } },
        { "MPE lower: note on master dropped", mode (2), juce::MidiMessage::noteOn (1, 60, 0.5f), {} },
        { "MPE lower: bend on master", mode (2), juce::MidiMessage::pitchWheel (1, 8192), { { 12, 1 } } },
        { "MPE lower: pressure on member", mode (2), juce::MidiMessage::channelPressureChange (3, 64), { { 11, 3 } } },
        { "MPE upper, 3 members: channel 12 dropped", mode (3, 1, 3), juce::MidiMessage::noteOn (12, 60, 0.5f), {} },
        { "MPE upper, 3 members: member 13", mode (3, 1, 3), juce::MidiMessage::noteOn (13, 60, 0.5f), { { 0, 13 } } },
        { "MPE upper: poly pressure on master dropped", mode (3, 1, 3), juce::MidiMessage::aftertouchChange (16, 60, 9), {} },
        { "all notes off is not a controller event", mode (0), juce::MidiMessage::allNotesOff (4), { { 2, 4 } } },
    };

    for (const auto& c : cases)
    {
        MidiInputMailboxes mailboxes;
        const auto out = convert (c.settings, mailboxes, { c.message });
        std::vector<std::pair<int, int>> got;
        for (const auto& e : out.events)
            got.emplace_back (e.type, e.channel);
        // Comparing the whole list also catches an extra event, not just a missing or wrong one.
        EXPECT_EQ (got, c.expected) << c.name;
    }
}

TEST (MidiInput, MasterChannelControllersFanOutToMembers)
{
    MidiInputMailboxes mailboxes;
    const auto cc7 = convert (mode (2), mailboxes, { juce::MidiMessage::controllerEvent (1, 7, 100) });
    EXPECT_EQ (countOfType (cc7, EngineEventType::controller), 15);
    // One controller on the master becomes one event per member: event 0 goes to channel 2 and
    // event 14 to channel 16.
    for (size_t i = 0; i < cc7.events.size(); ++i)
        EXPECT_EQ (cc7.events[i].channel, (int) i + 2);

    const auto cc1 = convert (mode (2), mailboxes, { juce::MidiMessage::controllerEvent (1, 1, 100) });
    EXPECT_EQ (countOfType (cc1, EngineEventType::controller), 15);
    // The mod wheel gives each member two events, the general controller one and its own type.
    EXPECT_EQ (countOfType (cc1, EngineEventType::modWheel), 15);

    const auto pressure = convert (mode (2, 1, 3), mailboxes, { juce::MidiMessage::channelPressureChange (1, 127) });
    ASSERT_EQ (countOfType (pressure, EngineEventType::channelPressure), 3);
    EXPECT_FLOAT_EQ (pressure.events[0].value, 1.0f);

    const auto sustain = convert (mode (2), mailboxes, { juce::MidiMessage::controllerEvent (1, 64, 127) });
    ASSERT_EQ (countOfType (sustain, EngineEventType::sustain), 1);
    // Sustain on the master is not copied to the members. It gives one event on channel 0, which
    // is no MIDI channel number.
    EXPECT_EQ (sustain.events.back().channel, 0);

    // A timbre controller outside the member channels gives no timbre event.
    const auto timbre = convert (mode (3, 1, 3), mailboxes, { juce::MidiMessage::controllerEvent (16, 74, 10) });
    EXPECT_EQ (countOfType (timbre, EngineEventType::mpeTimbre), 0);
}

TEST (MidiInput, TheConverterTakesNoTemporarySettings)
{
    // It keeps a reference to its settings: a temporary would be gone (a
    // use after scope) before the first message is converted.
    constexpr bool fromLvalue = std::is_constructible_v<MidiEventConverter, const MidiInputSettings&,
                                                        MidiInputMailboxes&, EngineEvent*, int, int>;
    constexpr bool fromTemporary = std::is_constructible_v<MidiEventConverter, MidiInputSettings&&,
                                                           MidiInputMailboxes&, EngineEvent*, int, int>;
    // A const temporary needs its own check: if only the non-const rvalue overload were deleted,
    // it would still bind to the const reference.
    constexpr bool fromConstTemporary = std::is_constructible_v<MidiEventConverter, const MidiInputSettings&&,
                                                                MidiInputMailboxes&, EngineEvent*, int, int>;
    EXPECT_TRUE (fromLvalue);
    EXPECT_FALSE (fromTemporary);
    EXPECT_FALSE (fromConstTemporary);
}

TEST (MidiInput, ValueConversions)
{
    // There are 8192 steps below the centre and 8191 above it. Dividing both sides by 8192 would
    // leave the top at about 0.9999, so the exact 1.0 below pins the scaling of the upper half.
    EXPECT_EQ (MidiEventConverter::pitchBendFromValue (0), -1.0f);
    EXPECT_EQ (MidiEventConverter::pitchBendFromValue (8192), 0.0f);
    EXPECT_EQ (MidiEventConverter::pitchBendFromValue (16383), 1.0f);

    MidiInputMailboxes mailboxes;
    const auto out = convert (mode (0), mailboxes,
                              { juce::MidiMessage::noteOn (2, 61, (juce::uint8) 0),
                                juce::MidiMessage::controllerEvent (2, 64, 64),
                                juce::MidiMessage::controllerEvent (2, 64, 63),
                                juce::MidiMessage::controllerEvent (2, 74, 127),
                                juce::MidiMessage::controllerEvent (2, 1, 127),
                                juce::MidiMessage::controllerEvent (2, 120, 0) });
    std::vector<std::pair<int, float>> got;
    for (const auto& e : out.events)
        got.emplace_back (e.type, e.value);
    // Sustain, timbre and mod wheel each give the general controller event (type 9) first and
    // their own event right after it. Controller 120 gives only type 2. The comparison is exact,
    // so the expected values use the same division by 127.
    const std::vector<std::pair<int, float>> expected = {
        { 1, 0.0f },                    // velocity-0 note on is a note off
        { 9, 64.0f / 127.0f }, { 8, 1.0f }, // sustain at 64 is down
        { 9, 63.0f / 127.0f }, { 8, 0.0f },
        { 9, 1.0f }, { 7, 1.0f },
        { 9, 1.0f }, { 3, 1.0f },
        { 2, 0.0f },                    // all sound off
    };
    EXPECT_EQ (got, expected);
    EXPECT_EQ (out.events[0].note, 61);
    EXPECT_EQ (out.events[0].sampleOffset, 3);
}

TEST (MidiInput, MacroControllersAndLearn)
{
    MidiInputMailboxes mailboxes;
    auto settings = mode (0);
    // The setting holds the controller number plus one.
    settings.macroCc[2] = 21; // macro 3 on controller 20

    auto out = convert (settings, mailboxes, { juce::MidiMessage::controllerEvent (1, 20, 127) });
    EXPECT_TRUE (out.asyncUpdate);
    EXPECT_EQ (mailboxes.macroValues[2].load(), 1.0f);
    // Each macro owns the bit of its index, so macro index 2 sets the value 4.
    EXPECT_EQ (mailboxes.midiMacroMask.load(), 1u << 2);
    // The macro event comes last, after the general controller event, and carries the macro index
    // in its note field.
    ASSERT_EQ (out.events.back().type, EngineEventType::macro);
    EXPECT_EQ (out.events.back().note, 2);

    // The sustain pedal never captures a learn; the next controller does.
    mailboxes.macroLearnTarget.store (5);
    // Both learns are armed together to show that one controller message satisfies both.
    mailboxes.modulationCcLearnArmed.store (true);
    convert (settings, mailboxes, { juce::MidiMessage::controllerEvent (1, 64, 127) });
    EXPECT_EQ (mailboxes.learnedMacroIndex.load(), -1);
    EXPECT_TRUE (mailboxes.modulationCcLearnArmed.load());

    out = convert (settings, mailboxes, { juce::MidiMessage::controllerEvent (1, 33, 64) });
    EXPECT_EQ (mailboxes.learnedMacroIndex.load(), 5);
    EXPECT_EQ (mailboxes.learnedMacroController.load(), 33);
    EXPECT_EQ (mailboxes.macroLearnTarget.load(), -1);
    EXPECT_EQ (mailboxes.learnedModulationCc.load(), 33);
    EXPECT_FALSE (mailboxes.modulationCcLearnArmed.load());
    // The captured controller also moves its new macro at once. Only bit 5 is tested because bit 2
    // is still set from the first message; nothing has emptied these mailboxes.
    EXPECT_NE (mailboxes.midiMacroMask.load() & (1u << 5), 0u);
}

TEST (MidiInput, HoldPedals)
{
    auto settings = mode (0);
    settings.holdCc[0] = 65; // controller 64 + 1
    settings.slotKind[0] = 14; // Space: its hold is P7 "FREEZE"

    struct Step
    {
        int value;
        // The word is twice the slot kind plus the hold state, so kind 14 gives 28 for off and 29
        // for on. Zero means that no request is waiting.
        int expectedWord;
    };
    // All steps of a run share one set of mailboxes. Each step gets a new converter, so the
    // latched state has to survive outside it; otherwise the third press could not switch the hold
    // off.
    const auto run = [&] (bool latch, std::vector<Step> steps) {
        settings.holdLatch[0] = latch;
        MidiInputMailboxes mailboxes;
        for (const auto& step : steps)
        {
            convert (settings, mailboxes, { juce::MidiMessage::controllerEvent (1, 64, step.value) });
            EXPECT_EQ (mailboxes.fxHoldToggles[0].load(), step.expectedWord) << (latch ? "latch " : "momentary ")
                                                                            << step.value;
        }
    };

    run (true, { { 127, 29 }, { 0, 29 }, { 127, 28 } }); // press on, release nothing, press off
    run (false, { { 127, 29 }, { 0, 28 } });              // follows the pedal

    settings.slotKind[0] = 1; // a kind without hold ignores the pedal
    MidiInputMailboxes mailboxes;
    // The mailboxes are new, so a word of 0 shows that the pedal wrote nothing.
    convert (settings, mailboxes, { juce::MidiMessage::controllerEvent (1, 64, 127) });
    EXPECT_EQ (mailboxes.fxHoldToggles[0].load(), 0);
}

TEST (MidiInput, FullBlockDropsEventsButKeepsSideEffects)
{
    std::vector<juce::MidiMessage> messages;
    for (int i = 0; i < 2000; ++i)
        messages.push_back (juce::MidiMessage::noteOn (1, i % 128, 0.5f));
    // The macro controller comes after 2000 notes, when the array is long full, so its mailbox
    // write shows that side effects do not depend on room for the event.
    messages.push_back (juce::MidiMessage::controllerEvent (1, 20, 127));

    auto settings = mode (0);
    settings.macroCc[0] = 21;
    MidiInputMailboxes mailboxes;
    const auto out = convert (settings, mailboxes, messages);
    EXPECT_EQ (out.events.size(), 1024u);
    // The first 1024 events are kept and later ones dropped, so the last slot still holds note
    // 1023 % 128 = 127 and was not overwritten.
    EXPECT_EQ (out.events[1023].note, 1023 % 128);
    EXPECT_EQ (mailboxes.macroValues[0].load(), 1.0f);
    EXPECT_TRUE (out.asyncUpdate);
}
