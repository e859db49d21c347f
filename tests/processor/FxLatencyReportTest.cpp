#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>

using kvane::test::setPlainValue;

namespace
{
void runBlock (KorvaneAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
}
} // namespace

// A slot switched to a latent kind while playing: the block loop sees the
// rack's new latency and the message-thread update tells the host.
TEST (FxLatencyReport, HostSeesTheLatencyWhenASlotSwitchesKind)
{
    struct Step
    {
        int kind;
        int latency;
    };
    KorvaneAudioProcessor p;
    setPlainValue (p.getParameterTree(), "fxRackMode", 1.0f);
    p.prepareToPlay (48000.0, 256);
    ASSERT_EQ (p.getLatencySamples(), 0);

    for (const auto& step : { Step { 22, 1024 }, Step { 29, 240 }, Step { 17, 0 }, Step { 22, 1024 } })
    {
        setPlainValue (p.getParameterTree(), "fxSlot1TypeCode", (float) (step.kind + 1));
        runBlock (p);
        p.handleAsyncUpdate();
        EXPECT_EQ (p.getLatencySamples(), step.latency) << step.kind;
    }
}

// The latency told to the host at prepare is the one the rack then plays, in
// every routing: a latent kind in each of A, B and POST.
TEST (FxLatencyReport, PrepareReportsWhatTheRackPlaysInEveryRouting)
{
    struct Case
    {
        bool rackMode;
        int routing, latency;
    };
    for (const auto& c : { Case { true, 0, 1024 + 240 + 240 }, Case { true, 1, 1024 + 240 }, Case { true, 2, 1024 + 240 + 240 },
                           Case { false, 1, 0 } })
    {
        KorvaneAudioProcessor p;
        setPlainValue (p.getParameterTree(), "fxRackMode", c.rackMode ? 1.0f : 0.0f);
        p.setFxRoutingTopology (c.routing);
        setPlainValue (p.getParameterTree(), "fxSlot1TypeCode", 23.0f); // kind 22, branch A
        setPlainValue (p.getParameterTree(), "fxSlot2TypeCode", 30.0f); // kind 29
        p.setFxSlotBranch (1, 1);
        setPlainValue (p.getParameterTree(), "fxSlot3TypeCode", 30.0f);
        p.setFxSlotBranch (2, 2);
        p.prepareToPlay (48000.0, 256);
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.routing;
        runBlock (p);
        p.handleAsyncUpdate();
        EXPECT_EQ (p.getLatencySamples(), c.latency) << c.routing << ": the rack played another latency";
    }
}

// A rack mode that is not finite reads as its default (the legacy effects),
// for the latency as for the rack the snapshot sets up: the host is told
// what plays.
TEST (FxLatencyReport, ARackModeThatIsNotFiniteReportsWhatTheRackPlays)
{
    for (const float mode : { std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() })
    {
        KorvaneAudioProcessor p;
        setPlainValue (p.getParameterTree(), "fxSlot1TypeCode", 23.0f); // kind 22, latent
        p.getParameterTree().getRawParameterValue ("fxRackMode")->store (mode);
        p.markParametersChanged();
        p.prepareToPlay (48000.0, 256);
        EXPECT_EQ (p.getLatencySamples(), 0) << mode;
        runBlock (p);
        p.handleAsyncUpdate();
        EXPECT_EQ (p.getLatencySamples(), 0) << mode << ": the rack played another latency";
    }
}
