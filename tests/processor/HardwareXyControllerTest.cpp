/*
 * Drives HardwareXyController directly with raw message values and checks the positions, learned
 * axes and captured ranges that come out. A mapping goes in through store, after which each
 * processMidi call takes a message kind, a channel from 1, a controller number and a value. Its
 * result carries x, y, a learned flag and changedAxes, a bit mask with 1 for X and 2 for Y. Arming
 * a learn or beginning a capture changes what later messages do, so the order of calls within a
 * test matters.
 */
#include "processor/HardwareXyController.h"

#include <gtest/gtest.h>

#include <limits>

using kvane::HardwareXyAxis;
using kvane::HardwareXyMapping;
using kvane::HardwareXyController;

namespace
{
// The message kinds that processMidi takes as its first argument. They are separate from the
// source constants in HardwareXyAxis, which say what an axis listens to.
constexpr int cc = HardwareXyController::controllerInput;
constexpr int wheel = HardwareXyController::pitchWheelInput;
constexpr int pressure = HardwareXyController::channelPressureInput;

// Channel 0 accepts a message from any channel; 1 to 16 restrict the axis to that channel.
HardwareXyAxis axis (int source, int controller, int channel = 0, float minimum = 0.0f, float maximum = 1.0f,
                     bool inverted = false)
{
    HardwareXyAxis a;
    a.source = source;
    a.controller = controller;
    a.channel = channel;
    a.minimum = minimum;
    a.maximum = maximum;
    a.inverted = inverted;
    return a;
}

// Replaces the whole mapping and enables it. When y is left out, a default axis is stored for Y,
// not the one that was there before.
void mapX (HardwareXyController& c, const HardwareXyAxis& x, const HardwareXyAxis& y = {})
{
    HardwareXyMapping m;
    m.enabled = true;
    m.x = x;
    m.y = y;
    c.store (m);
}
} // namespace

TEST (HardwareXyController, ControllerValuesBecomePositions)
{
    struct Case
    {
        bool inverted;
        int value;
        float expected;
    };
    // Values are divided by 127 and then flipped if inverted, so 127 becomes 1, or 0 when
    // inverted.
    const Case cases[] = { { false, 127, 1.0f }, { false, 0, 0.0f }, { true, 127, 0.0f }, { true, 0, 1.0f },
                           { false, 200, 1.0f } }; // raw values clamp to 0..127
    for (const auto& c : cases)
    {
        HardwareXyController controller;
        mapX (controller, axis (HardwareXyAxis::controller7Bit, 1, 0, 0.0f, 1.0f, c.inverted));
        const auto r = controller.processMidi (cc, 5, 1, c.value);
        EXPECT_EQ (r.changedAxes, 1);
        EXPECT_FLOAT_EQ (r.x, c.expected) << c.value << " inverted " << c.inverted;
    }
}

TEST (HardwareXyController, IgnoresWhatItDoesNotMap)
{
    HardwareXyController c;
    // The axis listens to controller 1 on channel 2, and each message below departs from that in
    // one respect.
    mapX (c, axis (HardwareXyAxis::controller7Bit, 1, 2));
    EXPECT_EQ (c.processMidi (cc, 3, 1, 64).changedAxes, 0);   // other channel
    EXPECT_EQ (c.processMidi (cc, 2, 2, 64).changedAxes, 0);   // other controller
    EXPECT_EQ (c.processMidi (cc, 0, 1, 64).changedAxes, 0);   // channel outside 1..16
    EXPECT_EQ (c.processMidi (cc, 17, 1, 64).changedAxes, 0);
    EXPECT_EQ (c.processMidi (cc, 2, 128, 64).changedAxes, 0); // no such controller
    EXPECT_EQ (c.processMidi (wheel, 2, 0, 8000).changedAxes, 0);
    EXPECT_EQ (c.processMidi (9, 2, 1, 64).changedAxes, 0);    // unknown kind

    // A disabled mapping produces nothing.
    auto m = c.load();
    m.enabled = false;
    c.store (m);
    // This same message would match the axis if the mapping were enabled, so the zero comes from
    // the flag alone.
    EXPECT_EQ (c.processMidi (cc, 2, 1, 64).changedAxes, 0);
}

TEST (HardwareXyController, FourteenBitPairsCombineBothHalves)
{
    HardwareXyController c;
    mapX (c, axis (HardwareXyAxis::controllerPair, 1));
    // The first half alone gives no pair value yet.
    EXPECT_EQ (c.processMidi (cc, 1, 33, 0).changedAxes, 0);
    // Controller 1 carries the upper seven bits and controller 33 (1 + 32) the lower seven: 64 *
    // 128 + 0 = 8192 out of 16383.
    const auto r = c.processMidi (cc, 1, 1, 64);
    EXPECT_EQ (r.changedAxes, 1);
    EXPECT_FLOAT_EQ (r.x, 8192.0f / 16383.0f);

    // The upper half is remembered, so a new lower half is enough for an update: 8192 + 127 =
    // 8319, about 0.508.
    const auto fine = c.processMidi (cc, 1, 33, 127);
    EXPECT_FLOAT_EQ (fine.x, (64.0f * 128.0f + 127.0f) / 16383.0f);

    // Pairs are kept per channel.
    EXPECT_EQ (c.processMidi (cc, 2, 1, 64).changedAxes, 0);
}

TEST (HardwareXyController, PitchWheelPressureAndRangeMapping)
{
    HardwareXyController c;
    mapX (c, axis (HardwareXyAxis::pitchWheel, 0, 0, 0.25f, 0.75f), axis (HardwareXyAxis::channelPressure, 0));
    const auto bend = c.processMidi (wheel, 1, 0, 8191);
    EXPECT_EQ (bend.changedAxes, 1);
    // The axis range is stretched to full travel: 8191 / 16383 is just under 0.5, and (0.5 - 0.25)
    // / 0.5 puts it halfway.
    EXPECT_NEAR (bend.x, (8191.0f / 16383.0f - 0.25f) / 0.5f, 1e-4f);
    EXPECT_EQ (c.processMidi (wheel, 1, 0, 0).x, 0.0f); // below the range: 0

    const auto touch = c.processMidi (pressure, 9, 0, 127);
    // Only the Y bit is set, although X was moved by the earlier wheel messages.
    EXPECT_EQ (touch.changedAxes, 2);
    EXPECT_EQ (touch.y, 1.0f);
}

TEST (HardwareXyController, StoredAxesAreSanitised)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        HardwareXyAxis given;
        int source, controller, channel;
        float minimum, maximum;
    };
    // Numbers are clamped one by one, but an unusable range is replaced as a whole: a NaN minimum
    // with a maximum of 0.5 gives 0 to 1, not 0 to 0.5. The limit for the controller number
    // depends on the source, 31 for pairs and 127 otherwise.
    const Case cases[] = {
        { axis (1, 20, 0, 0.9995f, 1.0f), 1, 20, 0, 0.0f, 1.0f }, // span below 0.001
        { axis (1, 20, 0, -0.2f, 0.5f), 1, 20, 0, 0.0f, 0.5f },
        { axis (2, 40, 3), 2, 31, 3, 0.0f, 1.0f },                 // pair numbers stop at 31
        { axis (7, 300, 30), 0, 127, 16, 0.0f, 1.0f },             // unknown source, clamps
        { axis (3, 0, -2, nan, 0.5f), 3, 0, 0, 0.0f, 1.0f },
        { axis (1, 5, 1, 0.6f, 0.2f), 1, 5, 1, 0.0f, 1.0f },       // reversed: full travel
    };
    for (const auto& c : cases)
    {
        HardwareXyController controller;
        HardwareXyMapping m;
        m.x = c.given;
        controller.store (m);
        const auto x = controller.getAxis (0);
        EXPECT_EQ (x.source, c.source);
        EXPECT_EQ (x.controller, c.controller);
        EXPECT_EQ (x.channel, c.channel);
        // The tolerance leaves room for limits kept at 16-bit resolution.
        EXPECT_NEAR (x.minimum, c.minimum, 1.0f / 65535.0f);
        EXPECT_NEAR (x.maximum, c.maximum, 1.0f / 65535.0f);
    }
}

TEST (HardwareXyController, LearnNeedsFourPercentOfTravel)
{
    HardwareXyController c;
    // Arming needs no mapping beforehand. A successful learn stores the axis, disarms itself (-1)
    // and enables the mapping in the same processMidi call.
    c.armLearn (0);
    EXPECT_FALSE (c.processMidi (cc, 3, 7, 10).learned); // one message is not a gesture
    EXPECT_FALSE (c.processMidi (cc, 3, 7, 14).learned); // 4 / 127 = 0.031
    EXPECT_EQ (c.getLearnAxis(), 0);
    const auto r = c.processMidi (cc, 3, 7, 16);           // 6 / 127 = 0.047
    EXPECT_TRUE (r.learned);
    EXPECT_EQ (c.getLearnAxis(), -1);
    EXPECT_TRUE (c.isEnabled());

    // The learned axis listens on the channel it was learned from.
    const auto x = c.getAxis (0);
    EXPECT_EQ (x.source, HardwareXyAxis::controller7Bit);
    EXPECT_EQ (x.controller, 7);
    EXPECT_EQ (x.channel, 3);
    EXPECT_EQ (r.changedAxes, 1); // and already moves the position
    // Same controller on channel 4: ignored, because learning stored channel 3 rather than 0.
    EXPECT_EQ (c.processMidi (cc, 4, 7, 100).changedAxes, 0);
}

TEST (HardwareXyController, ReservedControllersCannotBeLearned)
{
    for (int number : { 0, 32, 64, 98, 99, 100, 101, 120, 123, 127 })
    {
        HardwareXyController c;
        c.armLearn (1);
        // Runs from 0 to 112, about 0.88 of full travel, so too little movement cannot be why the
        // learn stays armed.
        for (int v = 0; v <= 127; v += 16)
            c.processMidi (cc, 1, number, v);
        EXPECT_EQ (c.getLearnAxis(), 1) << number;
    }

    // Pitch wheel and pressure learn as their own sources.
    struct Case
    {
        int kind, low, high, source;
    };
    // The wheel is measured against 16383 and pressure against 127. The controller number passed
    // for them is 0, which is not treated as the reserved controller 0.
    for (const auto& k : { Case { wheel, 0, 16383, HardwareXyAxis::pitchWheel },
                           Case { pressure, 0, 127, HardwareXyAxis::channelPressure } })
    {
        HardwareXyController c;
        c.armLearn (1);
        c.processMidi (k.kind, 2, 0, k.low);
        EXPECT_TRUE (c.processMidi (k.kind, 2, 0, k.high).learned);
        EXPECT_EQ (c.getAxis (1).source, k.source);
    }
}

TEST (HardwareXyController, LearnSkipsWhatTheOtherAxisUses)
{
    HardwareXyController c;
    HardwareXyMapping m;
    // Y owns the wheel on channel 2 only, so the skip has to compare the channel as well as the
    // source.
    m.y = axis (HardwareXyAxis::pitchWheel, 0, 2);
    c.store (m);

    c.armLearn (0);
    c.processMidi (wheel, 2, 0, 0);
    EXPECT_FALSE (c.processMidi (wheel, 2, 0, 16383).learned); // Y's wheel on channel 2
    c.processMidi (wheel, 3, 0, 0);
    EXPECT_TRUE (c.processMidi (wheel, 3, 0, 16383).learned);  // channel 3 is free
    EXPECT_EQ (c.getAxis (0).channel, 3);
}

TEST (HardwareXyController, LearnPrefersACompletePairAndANewRequestStartsAfresh)
{
    HardwareXyController c;
    c.armLearn (0);
    c.processMidi (cc, 1, 37, 0); // least significant half of pair 5
    c.processMidi (cc, 1, 5, 60);
    // The move from 60 to 70 is 10 / 127, about 0.079, which is enough. Both halves have been seen
    // on this channel, so the result is pair 5 and not the plain controller 5.
    EXPECT_TRUE (c.processMidi (cc, 1, 5, 70).learned);
    EXPECT_EQ (c.getAxis (0).source, HardwareXyAxis::controllerPair);
    EXPECT_EQ (c.getAxis (0).controller, 5);

    // Travel seen for an earlier request does not count for the next one.
    c.armLearn (1);
    c.processMidi (cc, 1, 20, 10);
    c.armLearn (1);
    // Counted from the earlier 10, this would be 0.079 and enough to learn. Arming again discarded
    // that start, so 20 is now the first value.
    EXPECT_FALSE (c.processMidi (cc, 1, 20, 20).learned);
    c.cancelLearn();
    EXPECT_FALSE (c.processMidi (cc, 1, 20, 100).learned);
}

TEST (HardwareXyController, CaptureWidensTheRangeInsteadOfMoving)
{
    HardwareXyController c;
    mapX (c, axis (HardwareXyAxis::controller7Bit, 1));
    c.beginCapture();
    // During a capture a mapped message reports no changed axis; its value only extends the lowest
    // and highest seen.
    EXPECT_EQ (c.processMidi (cc, 1, 1, 20).changedAxes, 0);
    c.processMidi (cc, 1, 1, 100);
    // Captured limits use the 0 to 1 scale of an axis range, so they can serve as its minimum and
    // maximum.
    EXPECT_FLOAT_EQ (c.getCapturedMinimum (0), 20.0f / 127.0f);
    EXPECT_FLOAT_EQ (c.getCapturedMaximum (0), 100.0f / 127.0f);
}
