/*
 * Turns MIDI controllers, controller pairs, pitch wheel and channel pressure into positions from 0
 * to 1 on two axes. Each axis mapping is sanitised, packed into one 64-bit word and held in an
 * atomic, so that a reader never sees half an axis. processMidi normalises a message into one or
 * two inputs, offers them to a pending learn request, then matches them against the mapping as it
 * stands after that. While a capture runs, matching inputs only widen the captured range and move
 * nothing.
 */
#include "processor/HardwareXyController.h"

#include <algorithm>
#include <cmath>

namespace kvane
{
namespace
{
// Maps 0 to 1 onto 0 to 65535, rounded: 0.5 gives 32768. The clamp keeps the result within 16
// bits, so it cannot spill into a neighbouring field of the packed word.
std::uint64_t unit16 (float v) noexcept
{
    return static_cast<std::uint64_t> (std::lround (std::clamp (v, 0.0f, 1.0f) * 65535.0f));
}

// Controllers that carry bank select, data entry and mode messages: moving
// them is never meant as a performance gesture.
bool isUnlearnableController (int number) noexcept
{
    // In MIDI, 0 and 32 are bank select, 64 is the sustain pedal, 98 to 101 select parameter
    // numbers, and 120 upwards are channel mode messages.
    return number == 0 || number == 32 || number == 64 || (number >= 98 && number <= 101) || number >= 120;
}

// Gives each input its own place in a channel's row of the learn table: 0-127 single controllers,
// 128-159 pairs, 160 pitch wheel, 161 channel pressure.
int learnSlotOf (int source, int number) noexcept
{
    switch (source)
    {
        case HardwareXyAxis::controller7Bit: return number;
        case HardwareXyAxis::controllerPair: return 128 + number;
        case HardwareXyAxis::pitchWheel: return 160;
        default: return 161;
    }
}

// Whether an input is one the other axis already listens to on this channel.
bool isUsedBy (const HardwareXyAxis& other, int source, int number, int channel) noexcept
{
    // Channel 0 on an axis means any channel, so such an axis conflicts with input from all of
    // them.
    if (other.source == HardwareXyAxis::none || (other.channel != 0 && other.channel != channel))
        return false;

    if (other.source == source)
        return source == HardwareXyAxis::pitchWheel || source == HardwareXyAxis::channelPressure
               || other.controller == number;

    // Pair n consists of controllers n and n + 32. If the other axis uses pair 1, controllers 1
    // and 33 are both taken; the next test covers the reverse case.
    if (other.source == HardwareXyAxis::controllerPair && source == HardwareXyAxis::controller7Bit)
        return number == other.controller || number == other.controller + 32;

    if (other.source == HardwareXyAxis::controller7Bit && source == HardwareXyAxis::controllerPair)
        return number == other.controller || number + 32 == other.controller;

    return false;
}
} // namespace

//==============================================================================
HardwareXyAxis HardwareXyAxis::sanitised() const noexcept
{
    HardwareXyAxis a = *this;
    if (a.source < none || a.source > channelPressure)
        a.source = none;
    // The source is settled first because it decides the limit: a pair is named by its upper half,
    // 0 to 31.
    a.controller = std::clamp (a.controller, 0, a.source == controllerPair ? 31 : 127);
    a.channel = std::clamp (a.channel, 0, 16);

    const auto fullTravel = [&a] {
        a.minimum = 0.0f;
        a.maximum = 1.0f;
    };
    // Non-finite limits have to go before the clamps, which would let a NaN through.
    if (! std::isfinite (a.minimum) || ! std::isfinite (a.maximum) || a.maximum - a.minimum < 0.001f)
        fullTravel();
    a.minimum = std::clamp (a.minimum, 0.0f, 0.999f);
    a.maximum = std::clamp (a.maximum, 0.001f, 1.0f);
    // Clamping can collapse a range that passed the first test: 1.2 to 1.5 becomes 0.999 to 1,
    // just under 0.001 apart in float, and falls back to full travel.
    if (a.maximum - a.minimum < 0.001f)
        fullTravel();
    return a;
}

// Bits 0-6 hold the controller, 7-11 the channel, 12-14 the source, 15 the inversion, 16-31 the
// minimum and 32-47 the maximum. The masks cut off excess bits rather than clamp, so values should
// be sanitised first. unpack has to mirror this layout.
std::uint64_t HardwareXyAxis::pack() const noexcept
{
    return (static_cast<std::uint64_t> (controller) & 0x7f)
           | ((static_cast<std::uint64_t> (channel) & 0x1f) << 7)
           | ((static_cast<std::uint64_t> (source) & 0x7) << 12)
           | (static_cast<std::uint64_t> (inverted ? 1 : 0) << 15)
           | (unit16 (minimum) << 16)
           | (unit16 (maximum) << 32);
}

HardwareXyAxis HardwareXyAxis::unpack (std::uint64_t word) noexcept
{
    HardwareXyAxis a;
    a.controller = static_cast<int> (word & 0x7f);
    a.channel = static_cast<int> ((word >> 7) & 0x1f);
    a.source = static_cast<int> ((word >> 12) & 0x7);
    a.inverted = ((word >> 15) & 1) != 0;
    a.minimum = static_cast<float> ((word >> 16) & 0xffff) / 65535.0f;
    a.maximum = static_cast<float> ((word >> 32) & 0xffff) / 65535.0f;
    return a;
}

//==============================================================================
HardwareXyController::HardwareXyController() noexcept
    : xWord (HardwareXyAxis {}.pack()), yWord (HardwareXyAxis {}.pack())
{
}

HardwareXyMapping HardwareXyController::load() const noexcept
{
    HardwareXyMapping m;
    m.enabled = enabled.load();
    m.autoDepth = autoDepth.load();
    m.x = HardwareXyAxis::unpack (xWord.load());
    m.y = HardwareXyAxis::unpack (yWord.load());
    return m;
}

void HardwareXyController::store (const HardwareXyMapping& mapping) noexcept
{
    // Switched off first and set last, so that a load starting in between finds the mapping
    // disabled and moves nothing with a mix of old and new axes.
    enabled.store (false);
    xWord.store (mapping.x.sanitised().pack());
    yWord.store (mapping.y.sanitised().pack());
    autoDepth.store (mapping.autoDepth);
    enabled.store (mapping.enabled);
}

void HardwareXyController::armLearn (int axis) noexcept
{
    const std::uint64_t sequence = learnRequestCounter.fetch_add (1) + 1u;
    // The low two bits hold the axis plus 1, so 0 there means no request; the rest is the
    // sequence. Sequence 5 with index 1 gives 22: 22 & 3 is 2, and 22 >> 2 is 5. A new sequence
    // makes learn clear its table.
    learnRequest.store (sequence * 4 + static_cast<std::uint64_t> (index (axis)) + 1);
}

void HardwareXyController::beginCapture() noexcept
{
    for (size_t a = 0; a < 2; ++a)
    {
        // Starting with the minimum above the maximum lets the first captured value set both. The
        // flag is raised last, so whoever sees it also sees this reset.
        capturedMinimum[a].store (1.0f, std::memory_order_relaxed);
        capturedMaximum[a].store (0.0f, std::memory_order_relaxed);
    }
    captureActive.store (true);
}

//==============================================================================
HardwareXyController::MidiResult HardwareXyController::processMidi (int kind, int channel, int number,
                                                                    int rawValue) noexcept
{
    MidiResult result;
    if (channel < 1 || channel > 16)
        return result;

    // Two are enough: a controller below 64 can count both as half of a pair and as a 7-bit
    // controller.
    Input inputs[2];
    int count = 0;
    auto& pair = pairTables[(size_t) channel - 1];

    switch (kind)
    {
        case controllerInput:
        {
            if (number < 0 || number > 127)
                return result;
            const int v = std::clamp (rawValue, 0, 127);
            if (number < 32)
            {
                const auto bit = 1u << number;
                pair.mostSignificant[(size_t) number] = v;
                pair.mostSeen |= bit;
                // A pair gives a value only once both halves have been seen on this channel; after
                // that, either half combines with the last value of the other. Upper 64 with lower
                // 0 gives 8192 / 16383, about 0.5.
                if ((pair.leastSeen & bit) != 0)
                    inputs[count++] = { HardwareXyAxis::controllerPair, number,
                                        static_cast<float> (v * 128 + pair.leastSignificant[(size_t) number]) / 16383.0f };
            }
            else if (number < 64)
            {
                const int n = number - 32;
                const auto bit = 1u << n;
                pair.leastSignificant[(size_t) n] = v;
                pair.leastSeen |= bit;
                if ((pair.mostSeen & bit) != 0)
                    inputs[count++] = { HardwareXyAxis::controllerPair, n,
                                        static_cast<float> (pair.mostSignificant[(size_t) n] * 128 + v) / 16383.0f };
            }
            inputs[count++] = { HardwareXyAxis::controller7Bit, number, static_cast<float> (v) / 127.0f };
            break;
        }
        case pitchWheelInput:
            inputs[count++] = { HardwareXyAxis::pitchWheel, 0, static_cast<float> (std::clamp (rawValue, 0, 16383)) / 16383.0f };
            break;
        case channelPressureInput:
            inputs[count++] = { HardwareXyAxis::channelPressure, 0, static_cast<float> (std::clamp (rawValue, 0, 127)) / 127.0f };
            break;
        default: return result;
    }

    if ((learnRequest.load() & 3) != 0)
        learn (inputs, count, channel, result);

    // Loaded after learning, so the message that completes a learn can already move its new axis.
    const auto mapping = load();
    const bool capturing = captureActive.load();
    for (int a = 0; a < 2; ++a)
    {
        const auto& axis = mapping.axis (a);
        if (axis.source == HardwareXyAxis::none)
            continue;

        for (int i = 0; i < count; ++i)
        {
            const auto& in = inputs[i];
            const bool numbered = axis.source == HardwareXyAxis::controller7Bit || axis.source == HardwareXyAxis::controllerPair;
            if (in.source != axis.source || (axis.channel != 0 && axis.channel != channel)
                || (numbered && in.number != axis.controller))
                continue;

            if (capturing)
            {
                auto& lo = capturedMinimum[(size_t) a];
                auto& hi = capturedMaximum[(size_t) a];
                lo.store (std::min (lo.load (std::memory_order_relaxed), in.value), std::memory_order_relaxed);
                hi.store (std::max (hi.load (std::memory_order_relaxed), in.value), std::memory_order_relaxed);
            }
            else if (mapping.enabled)
            {
                // With limits 0.25 and 0.75, an input of 0.5 gives 0.5 and anything up to 0.25
                // gives 0, or 1 when inverted. Sanitising keeps the limits apart, so the divisor
                // is not zero.
                const float p = std::clamp ((in.value - axis.minimum) / (axis.maximum - axis.minimum), 0.0f, 1.0f);
                const float position = axis.inverted ? 1.0f - p : p;
                (a == 0 ? result.x : result.y) = position;
                // Bit 0 stands for x and bit 1 for y. Without its bit, an axis got no position
                // from this message.
                result.changedAxes |= 1 << a;
            }
        }
    }
    return result;
}

void HardwareXyController::learn (const Input* inputs, int count, int channel, MidiResult& result) noexcept
{
    const auto request = learnRequest.load();
    if ((request & 3) == 0)
        return;

    const int learnAxis = static_cast<int> (request & 3) - 1;
    const auto sequence = static_cast<std::uint32_t> (request >> 2);
    // A new request forgets the movement seen for earlier ones, so old travel cannot complete it.
    if (sequence != learnTableSequence)
    {
        for (auto& perChannel : learnTable)
            for (auto& o : perChannel)
                o = { 1.0f, 0.0f };
        learnTableSequence = sequence;
    }

    const auto other = HardwareXyAxis::unpack (word (1 - learnAxis).load());
    const auto& pair = pairTables[(size_t) channel - 1];

    // Stops as soon as the request is fulfilled or replaced, so one message cannot learn twice.
    for (int i = 0; i < count && learnRequest.load() == request; ++i)
    {
        const auto& in = inputs[i];
        if (in.source == HardwareXyAxis::controller7Bit)
        {
            if (isUnlearnableController (in.number))
                continue;
            // Both halves of its pair seen: the pair input stands for it.
            const auto pairBit = 1u << (in.number % 32);
            // Controller 33 belongs to pair 33 % 32 = 1. The limit of 64 matters because 65 would
            // give the same bit without being part of a pair.
            if (in.number < 64 && (pair.mostSeen & pairBit) != 0 && (pair.leastSeen & pairBit) != 0)
                continue;
        }
        if (isUsedBy (other, in.source, in.number, channel))
            continue;

        auto& observed = learnTable[(size_t) channel - 1][(size_t) learnSlotOf (in.source, in.number)];
        observed.minimum = std::min (observed.minimum, in.value);
        observed.maximum = std::max (observed.maximum, in.value);
        // Travel adds up over messages, and a single value spans 0. The observed range only
        // decides when an input has moved enough; it is not taken over as the axis limits.
        if (observed.maximum - observed.minimum < minimumLearnSpan)
            continue;

        auto expected = request;
        // Clears the request only if it is still the one read at the start. If it was armed anew
        // meanwhile, the exchange fails and the mapping stays untouched.
        if (learnRequest.compare_exchange_strong (expected, 0))
        {
            HardwareXyAxis learned;
            learned.source = in.source;
            learned.controller = in.number;
            learned.channel = channel;
            word (learnAxis).store (learned.sanitised().pack());
            enabled.store (true);
            result.learned = true;
        }
    }
}
} // namespace kvane
