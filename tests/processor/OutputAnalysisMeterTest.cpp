/*
 * Feeds synthetic blocks to OutputAnalysisMeter and checks the RMS, correlation and mono loss it
 * publishes. A meter is reset with the sample rate, enabled, given blocks through process, and
 * then read; process updates running averages with a 0.4 s time constant and publishes a numbered
 * reading, which read copies out. The sample peak helpers are static and are tested without a
 * meter, on plain arrays and an atomic.
 */
#include "processor/OutputAnalysisMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

using kvane::OutputAnalysisMeter;

namespace
{
// Returns the settled reading for a block played over and over. The left length is used for both
// channels, so right must be at least as long; a null right is passed on as a mono buffer.
OutputAnalysisMeter::Reading measure (const std::vector<float>& left, const std::vector<float>* right)
{
    OutputAnalysisMeter meter;
    meter.reset (48000.0);
    meter.setEnabled (true);
    // With 4800 samples a block this is 96000 samples, or 2 s: five time constants, which leave
    // the mean square about 0.7 % short of its final value.
    for (int block = 0; block < 20; ++block)
        meter.process (left.data(), right != nullptr ? right->data() : nullptr, (int) left.size());
    OutputAnalysisMeter::Reading r;
    // An ASSERT would not compile here, since it returns void from a function that has a result.
    EXPECT_TRUE (meter.read (r));
    return r;
}
} // namespace

TEST (OutputAnalysisMeter, CorrelationAndMonoLossOfTypicalSignals)
{
    // 4800 samples hold exactly 44 cycles of 440 Hz at 48 kHz, so repeating the block makes no
    // jump at the seam.
    std::vector<float> sine (4800), inverted (4800), silent (4800, 0.0f);
    for (size_t i = 0; i < sine.size(); ++i)
    {
        sine[i] = (float) std::sin (2.0 * M_PI * 440.0 * (double) i / 48000.0);
        inverted[i] = -sine[i];
    }

    struct Case
    {
        const char* name;
        const std::vector<float>* right;
        float correlation, monoLossDb;
    };
    // Mono loss compares the power of (L + R) / 2 with the mean power of both channels. For left
    // only that is L²/4 against L²/2, a ratio of 0.5 or about -3.01 dB. Opposite channels cancel
    // completely, and the reading stops at -60 dB instead of going to minus infinity.
    const Case cases[] = {
        { "identical", &sine, 1.0f, 0.0f },
        { "opposite", &inverted, -1.0f, -60.0f },
        { "left only", &silent, 0.0f, (float) (10.0 * std::log10 (0.5)) },
        { "mono buffer", nullptr, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto r = measure (sine, c.right);
        EXPECT_NEAR (r.correlation, c.correlation, 1e-3) << c.name;
        EXPECT_NEAR (r.monoLossDb, c.monoLossDb, 0.05) << c.name;
    }

    // 2 s of a full-scale sine settles the RMS near 1/sqrt(2).
    EXPECT_NEAR (measure (sine, &sine).rmsLeft, 0.7071f, 0.01f);
}

TEST (OutputAnalysisMeter, DisabledMeterPublishesNothingAndSilenceReadsZero)
{
    OutputAnalysisMeter meter;
    meter.reset (48000.0);
    std::vector<float> loud (480, 1.0f), quiet (48000, 0.0f);
    meter.process (loud.data(), loud.data(), (int) loud.size()); // still off
    OutputAnalysisMeter::Reading r;
    // Reading succeeds even though no block has been published; the values are then zero.
    ASSERT_TRUE (meter.read (r));
    EXPECT_EQ (r.rmsLeft, 0.0f);

    meter.setEnabled (true);
    meter.process (loud.data(), loud.data(), (int) loud.size());
    // That is 100 time constants, a factor of about 4e-44. Correlation and mono loss are ratios of
    // powers, so they need a defined result once the powers vanish.
    for (int i = 0; i < 40; ++i) // 40 s of silence: far below the 1e-16 floors
        meter.process (quiet.data(), quiet.data(), (int) quiet.size());
    ASSERT_TRUE (meter.read (r));
    EXPECT_EQ (r.correlation, 0.0f);
    EXPECT_EQ (r.monoLossDb, 0.0f);
}

TEST (OutputAnalysisMeter, SamplePeaksIgnoreBlocksThatAreNotFinite)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        std::vector<float> block;
        float peak;
    };
    // The two kinds of bad sample differ: an infinity voids its whole block, while a NaN is passed
    // over and the rest still counts, so 0.2, NaN, -0.4 gives 0.4.
    const Case cases[] = {
        { { 0.1f, -0.8f, 0.3f }, 0.8f },
        { { 0.1f, inf, 0.3f }, 0.0f }, // an infinite sample: the block counts 0
        { { -inf }, 0.0f },
        { { 0.2f, nan, -0.4f }, 0.4f },
        { {}, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (OutputAnalysisMeter::blockPeak (c.block.data(), (int) c.block.size()), c.peak);
    // A null pointer gives 0 even with a count above zero.
    EXPECT_EQ (OutputAnalysisMeter::blockPeak (nullptr, 4), 0.0f);

    // Raising keeps the highest value until the reader takes it.
    std::atomic<float> stored { 0.0f };
    OutputAnalysisMeter::raisePeak (stored, 0.5f);
    OutputAnalysisMeter::raisePeak (stored, 0.25f);
    // The exchange is the reader's take: it returns the peak and clears it in one step, after
    // which 0.25 registers although it lost to 0.5 before.
    EXPECT_EQ (stored.exchange (0.0f), 0.5f);
    OutputAnalysisMeter::raisePeak (stored, 0.25f);
    EXPECT_EQ (stored.load(), 0.25f);
}

TEST (OutputAnalysisMeter, SilenceDecaysWithTheTimeConstantAndResetClears)
{
    OutputAnalysisMeter meter;
    // At 1000 Hz the 0.4 s time constant is 400 samples, which keeps the numbers below simple.
    meter.reset (1000.0);
    EXPECT_NEAR (meter.getCoefficient(), 1.0 - std::exp (-1.0 / 400.0), 1e-12);
    meter.setEnabled (true);

    // 4000 loud samples are ten time constants, enough to settle; 400 quiet ones are exactly one.
    std::vector<float> loud (4000, 1.0f), quiet (400, 0.0f);
    meter.process (loud.data(), loud.data(), (int) loud.size());
    OutputAnalysisMeter::Reading before, after;
    ASSERT_TRUE (meter.read (before));
    meter.process (quiet.data(), quiet.data(), (int) quiet.size()); // 0.4 s of silence
    ASSERT_TRUE (meter.read (after));
    // The mean square falls by e, so the RMS by sqrt(e).
    EXPECT_NEAR (after.rmsLeft / before.rmsLeft, std::exp (-0.5), 1e-3);

    meter.reset (0.0); // a rate of 0 counts as 1 Hz
    EXPECT_NEAR (meter.getCoefficient(), 1.0 - std::exp (-1.0 / 0.4), 1e-12);
    // No block is processed after the reset, so the reset itself must clear the published reading.
    ASSERT_TRUE (meter.read (after));
    EXPECT_EQ (after.rmsLeft, 0.0f);
}

TEST (OutputAnalysisMeter, ASampleThatIsNotFiniteLeavesTheMeterWorking)
{
    std::vector<float> sine (4800);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = (float) std::sin (2.0 * M_PI * 440.0 * (double) i / 48000.0);

    for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() })
    {
        OutputAnalysisMeter meter;
        meter.reset (48000.0);
        meter.setEnabled (true);
        auto spoiled = sine;
        // One bad sample, in the left channel only. A running average that took in a NaN would
        // stay NaN for good, and no number of clean blocks would bring it back.
        spoiled[100] = bad;
        meter.process (spoiled.data(), sine.data(), (int) sine.size());
        // 4 s of clean signal, ten time constants, so whatever the spoiled block left behind has
        // faded before the check.
        for (int block = 0; block < 40; ++block)
            meter.process (sine.data(), sine.data(), (int) sine.size());

        OutputAnalysisMeter::Reading r;
        ASSERT_TRUE (meter.read (r));
        EXPECT_NEAR (r.rmsLeft, 0.7071f, 0.01f) << bad;
        EXPECT_NEAR (r.rmsRight, 0.7071f, 0.01f) << bad;
        EXPECT_NEAR (r.correlation, 1.0f, 1.0e-3f) << bad;
        EXPECT_NEAR (r.monoLossDb, 0.0f, 0.01f) << bad;
    }
}

TEST (OutputAnalysisMeter, EachPublicationHasItsOwnSequenceNumber)
{
    // Silence publishes zeros block after block: only the sequence number
    // tells a reader that these are new readings.
    OutputAnalysisMeter meter;
    OutputAnalysisMeter::Reading r;
    ASSERT_TRUE (meter.read (r));
    EXPECT_EQ (r.sequence, 0) << "nothing published yet";

    meter.reset (48000.0);
    meter.setEnabled (true);
    std::vector<float> silence (256, 0.0f);
    std::vector<std::int32_t> seen;
    for (int block = 0; block < 3; ++block)
    {
        meter.process (silence.data(), silence.data(), (int) silence.size());
        ASSERT_TRUE (meter.read (r));
        EXPECT_EQ (r.rmsLeft, 0.0f);
        // Even numbers mark finished publications, so with the strict order checked below two
        // readings in a row differ by at least 2.
        EXPECT_EQ (r.sequence % 2, 0) << "a finished publication";
        seen.push_back (r.sequence);
    }
    EXPECT_LT (seen[0], seen[1]);
    EXPECT_LT (seen[1], seen[2]);

    meter.setEnabled (false); // a disabled meter publishes nothing
    meter.process (silence.data(), silence.data(), (int) silence.size());
    // Reading still succeeds while disabled and returns the last publication; the unchanged number
    // tells a reader that it is old.
    ASSERT_TRUE (meter.read (r));
    EXPECT_EQ (r.sequence, seen.back());
}
