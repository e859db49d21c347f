#include "processor/KorvaneAudioProcessor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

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
