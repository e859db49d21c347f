/*
 * Checks the wavetable preview from its rendering to its playback, then the processor's switch and
 * requests for it. A test renders a preview into the buffer, as the message thread would, then
 * pulls it out in blocks with mixInto, as the audio thread would. Both sides run on one thread
 * here, so the order of the calls decides what is still waiting and what already plays. Several
 * tests compare the result with a second player that was left undisturbed.
 */
#include "engine/sources/WavetableBank.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/WavetableAuditionBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
const kvane::WavetableBank& factoryBank()
{
    return kvane::WavetableBank::getFactoryBank();
}

// A single-frame sine bank: sounds unlike the factory bank's sweep.
std::shared_ptr<const kvane::WavetableBank> sineBank()
{
    kvane::WavetableBank::Frames frames (1, std::vector<float> (2048));
    for (size_t i = 0; i < 2048; ++i)
        frames[0][i] = (float) std::sin (2.0 * M_PI * (double) i / 2048.0);
    return kvane::WavetableBank::createFromFrames (frames, "Sine");
}

// One audition buffer at a fixed host rate, which is set before any preview is rendered.
struct Player
{
    std::unique_ptr<WavetableAuditionBuffer> buffer = std::make_unique<WavetableAuditionBuffer>();

    explicit Player (double rate) { buffer->setHostRate (rate); }

    // Plays one sample per block until the preview stops; returns how many
    // host samples it lasted.
    long long playToEnd (long long limit = 400000)
    {
        // Blocks of one sample let the end be noticed to the sample. The limit, well above the
        // longest preview tested (172,800), keeps a preview that never stops from hanging the
        // test.
        juce::AudioBuffer<float> one (1, 1);
        for (long long played = 0; played < limit; ++played)
        {
            one.clear();
            buffer->mixInto (one, true, 1.0f);
            // Stopped and silent after the very first sample means nothing ever started, which
            // counts as 0; otherwise the zero-based index needs one added.
            if (! buffer->isPlaying())
                return played == 0 && one.getSample (0, 0) == 0.0f ? 0 : played + 1;
        }
        return limit;
    }

    // The block starts silent, so it returns the preview alone. Callers that ignore the result use
    // it to move playback forward.
    juce::AudioBuffer<float> mix (int numSamples, bool active = true, float gain = 1.0f)
    {
        juce::AudioBuffer<float> out (1, numSamples);
        out.clear();
        buffer->mixInto (out, active, gain);
        return out;
    }
};

// The whole preview of a bank as a 48 kHz host hears it.
juce::AudioBuffer<float> referencePreview (const kvane::WavetableBank& bank)
{
    // Compared sample for sample by the tests, so their players must run at 48 kHz too.
    Player player (48000.0);
    player.buffer->renderPreview (bank);
    return player.mix (WavetableAuditionBuffer::previewSamples);
}
} // namespace

TEST (WavetableAudition, PreviewLastsOnePointEightSecondsAtAnyRate)
{
    struct Case
    {
        double rate;
        long long samples;
    };
    // 1.8 s times the rate: 1.8 x 44,100 = 79,380 samples.
    for (const auto& c : { Case { 48000.0, 86400 }, Case { 96000.0, 172800 }, Case { 44100.0, 79380 } })
    {
        Player player (c.rate);
        player.buffer->renderPreview (factoryBank());
        EXPECT_NEAR ((double) player.playToEnd(), (double) c.samples, 2.0) << c.rate;
    }
}

TEST (WavetableAudition, PreviewFadesInAndOutAtAnEighthOfFullScale)
{
    const auto all = referencePreview (factoryBank());
    const float peak = all.getMagnitude (0, 0, all.getNumSamples());
    EXPECT_NEAR (peak, 0.125f, 0.005f);

    // 20 ms fade-in, 50 ms fade-out.
    EXPECT_EQ (all.getSample (0, 0), 0.0f);
    // 96 samples are 2 ms, a tenth of the fade-in, so the gain is still at most about 0.1.
    EXPECT_LT (all.getMagnitude (0, 0, 96), peak * 0.11f);
    // Sample 960 is 20 ms in, where the fade-in has ended.
    EXPECT_GT (all.getMagnitude (0, 960, 400), peak * 0.5f);
    // The last 240 samples are 5 ms, a tenth of the fade-out.
    EXPECT_LT (all.getMagnitude (0, all.getNumSamples() - 240, 240), peak * 0.11f);
    EXPECT_EQ (all.getSample (0, all.getNumSamples() - 1), 0.0f);
}

TEST (WavetableAudition, QuietPreviewsAreNotNormalisedUp)
{
    struct Case
    {
        float peak, stored;
    };
    // Peaks up to 1 are only multiplied by 0.125, so 0.5 becomes 0.0625; louder ones are first
    // brought down to 1, so 4.0 ends at 0.125.
    for (const auto& c : { Case { 0.5f, 0.0625f }, Case { 1.0f, 0.125f }, Case { 4.0f, 0.125f } })
    {
        // The largest value is negative, so the peak has to be found by magnitude.
        std::vector<float> samples { 0.0f, c.peak * 0.5f, -c.peak, c.peak * 0.25f };
        WavetableAuditionBuffer::scalePreview (samples.data(), (int) samples.size());
        EXPECT_FLOAT_EQ (samples[2], -c.stored) << c.peak;
        // A smaller sample keeps its ratio to the peak: the whole buffer is scaled, not clipped.
        EXPECT_FLOAT_EQ (samples[1], c.stored * 0.5f) << c.peak;
    }
}

TEST (WavetableAudition, OnlyTheNewestWaitingPreviewPlays)
{
    const auto sine = sineBank();
    const auto expected = referencePreview (*sine);

    Player player (48000.0);
    player.buffer->renderPreview (factoryBank());
    player.buffer->renderPreview (*sine); // before the audio thread took the first
    const auto heard = player.mix (WavetableAuditionBuffer::previewSamples);
    for (int i = 0; i < heard.getNumSamples(); i += 97)
        ASSERT_EQ (heard.getSample (0, i), expected.getSample (0, i)) << i;
}

TEST (WavetableAudition, StopFadesLinearlyToSilence)
{
    Player player (44100.0);
    player.buffer->renderPreview (factoryBank());
    // 100 ms in, past the fade-in and far from the fade-out, so the stop's fade is the only one at
    // work.
    player.mix (4410);
    ASSERT_TRUE (player.buffer->isPlaying());

    // What would have played, against what plays after the stop.
    Player reference (44100.0);
    reference.buffer->renderPreview (factoryBank());
    // Moved on by the same amount, so its next 400 samples line up with the stopped player's.
    reference.mix (4410);
    const auto unfaded = reference.mix (400);

    player.buffer->stop();
    const auto faded = player.mix (400);
    // The factor runs from 220/220 at the first sample down to 1/220 at sample 219; from 220 on
    // there is silence.
    for (int i = 0; i < 220; ++i) // trunc(0.005 x 44,100) samples of linear fade
        EXPECT_NEAR (faded.getSample (0, i), unfaded.getSample (0, i) * (float) (220 - i) / 220.0f, 1e-6f) << i;
    EXPECT_EQ (faded.getMagnitude (0, 220, 180), 0.0f);
    EXPECT_FALSE (player.buffer->isPlaying());
}

TEST (WavetableAudition, ANewPreviewReplacesThePlayingOneAfterAShortFade)
{
    const auto sine = sineBank();
    const auto expected = referencePreview (*sine);

    Player player (48000.0);
    player.buffer->renderPreview (factoryBank());
    player.mix (4800);

    player.buffer->renderPreview (*sine);
    const auto block = player.mix (4800);
    // 240 samples (5 ms) of the old preview fading, then the new one from its
    // first sample.
    EXPECT_NE (block.getSample (0, 10), 0.0f);
    // The new preview's sample 0 lands at 240, hence the shift by 240.
    for (int i = 240; i < 4800; i += 7)
        ASSERT_EQ (block.getSample (0, i), expected.getSample (0, i - 240)) << i;
}

TEST (WavetableAudition, AStopDropsAPreviewThatWasStillWaiting)
{
    Player player (48000.0);
    player.buffer->renderPreview (factoryBank());
    player.buffer->stop();
    // Zero means it never started, not even for the length of a stop fade.
    EXPECT_EQ (player.playToEnd(), 0);
}

TEST (WavetableAudition, GainFollowsTheMasterLevelCappedAtUnity)
{
    // 10^(-6/20) is 0.501; +3 dB would be 1.41 without the cap. Very low levels and NaN give
    // exactly 0.
    EXPECT_NEAR (WavetableAuditionBuffer::gainForMasterDb (-6.0f), 0.501f, 0.001f);
    EXPECT_EQ (WavetableAuditionBuffer::gainForMasterDb (3.0f), 1.0f);
    EXPECT_EQ (WavetableAuditionBuffer::gainForMasterDb (-100.0f), 0.0f);
    EXPECT_EQ (WavetableAuditionBuffer::gainForMasterDb (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (WavetableAudition, OfflineBlocksDropThePreview)
{
    Player player (48000.0);
    player.buffer->renderPreview (factoryBank());
    const auto block = player.mix (256, false);
    EXPECT_EQ (block.getMagnitude (0, 256), 0.0f);
    EXPECT_FALSE (player.buffer->isPlaying());
    // Active blocks afterwards stay silent too: the preview was discarded, not just muted for the
    // offline block.
    EXPECT_EQ (player.playToEnd(), 0);
}

TEST (WavetableAudition, ProcessorSwitchAndRequests)
{
    KorvaneAudioProcessor p;
    struct Counter : public juce::AudioProcessorListener
    {
        int changes = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Counts only changes to state outside the parameters, which is how the switch reports
        // itself.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& d) override { changes += d.nonParameterStateChanged ? 1 : 0; }
    } host;
    p.addListener (&host);

    EXPECT_TRUE (p.isWavetableAuditionEnabled());
    p.setWavetableAuditionEnabled (true); // already on: the host is not told
    EXPECT_EQ (host.changes, 0);

    p.setWavetableAuditionEnabled (false);
    EXPECT_EQ (host.changes, 1);
    EXPECT_FALSE ((bool) p.getParameterTree().state["uiWavetableAudition"]);
    // The switch is kept in the state tree but leaves no undo step.
    EXPECT_FALSE (p.getUndoManager().canUndo());

    // Disabled, empty or offline requests render nothing.
    auto& buffer = p.getAuditionBuffer();
    p.auditionWavetable (p.getOscillatorWavetableBank (0));
    // Takes over whatever was rendered without mixing a block, so isPlaying then tells whether the
    // request produced a preview.
    buffer.acquireLatest();
    EXPECT_FALSE (buffer.isPlaying());

    p.setWavetableAuditionEnabled (true);
    p.auditionWavetable (nullptr);
    p.setNonRealtime (true);
    p.auditionWavetable (p.getOscillatorWavetableBank (0));
    // One check covers both requests above: either of them, had it rendered, would be playing now.
    buffer.acquireLatest();
    EXPECT_FALSE (buffer.isPlaying());

    p.setNonRealtime (false);
    // The same bank now plays, so the earlier silence came from the switch and the offline mode,
    // not from the bank.
    p.auditionWavetable (p.getOscillatorWavetableBank (0));
    buffer.acquireLatest();
    EXPECT_TRUE (buffer.isPlaying());

    // The listener is declared after the processor and so destroyed first; it has to be removed
    // before that.
    p.removeListener (&host);
}
