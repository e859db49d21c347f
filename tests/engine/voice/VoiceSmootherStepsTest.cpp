#include "engine/voice/VoiceSmootherSteps.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace
{
using kvane::LinearSmoother;
constexpr std::size_t smootherCount = 6;
using Smoothers = std::array<LinearSmoother, smootherCount>;

// What the owner does to a smoother between two render calls.
struct Change
{
    enum Kind
    {
        target, // setTargetValue, the bit set while it ramps
        jump,   // setCurrentAndTargetValue, the bit left as it was
        rate    // reset to another rate and ramp time mid-ramp
    };
    int beforeCall;
    int smoother;
    Kind kind;
    float value;
};

struct Script
{
    const char* name;
    std::array<float, smootherCount> rampSeconds; // at 1 kHz: the steps a ramp takes, in thousandths
    std::vector<int> calls;                       // samples per render call
    std::vector<Change> changes;
};

void apply (Smoothers& smoothers, std::uint64_t& moving, const Change& c)
{
    auto& s = smoothers[(std::size_t) c.smoother];
    switch (c.kind)
    {
        case Change::target: s.setTargetValue (c.value); break;
        case Change::jump:   s.setCurrentAndTargetValue (c.value); break;
        case Change::rate:   s.reset (2000.0, c.value); break;
    }
    if (s.isSmoothing())
        moving |= std::uint64_t { 1 } << c.smoother;
}

// The steps the voice took before the list: getNextValue on every smoother
// whose bit is set, the bit cleared once its ramp has ended.
void stepOneByOne (Smoothers& smoothers, std::uint64_t& moving)
{
    for (auto bits = moving; bits != 0; bits &= bits - 1)
    {
        const int i = std::countr_zero (bits);
        smoothers[(std::size_t) i].getNextValue();
        if (! smoothers[(std::size_t) i].isSmoothing())
            moving &= ~(std::uint64_t { 1 } << i);
    }
}

TEST (VoiceSmootherSteps, ListedStepsGiveEachSampleTheValuesOfOneStepEach)
{
    const std::vector<Script> scripts {
        { "ramps ending one after another within a call",
          { 0.003f, 0.007f, 0.001f, 0.012f, 0.020f, 0.005f },
          { 40 },
          { { 0, 0, Change::target, 1.0f }, { 0, 1, Change::target, -0.5f }, { 0, 2, Change::target, 0.25f },
            { 0, 3, Change::target, 3.0f }, { 0, 4, Change::target, 0.1f }, { 0, 5, Change::target, 0.7f } } },
        { "ramps ending on the same sample, calls ending mid-ramp",
          { 0.009f, 0.009f, 0.009f, 0.004f, 0.004f, 0.015f },
          { 1, 2, 3, 1, 5, 8, 13 },
          { { 0, 0, Change::target, 0.3f }, { 0, 1, Change::target, 0.6f }, { 0, 2, Change::target, 0.9f },
            { 0, 3, Change::target, -1.0f }, { 0, 4, Change::target, 1.0f }, { 0, 5, Change::target, 0.123f } } },
        { "retargets, jumps and a new rate between calls",
          { 0.010f, 0.006f, 0.030f, 0.002f, 0.008f, 0.011f },
          { 4, 3, 6, 2, 9, 25 },
          { { 0, 0, Change::target, 1.0f }, { 0, 2, Change::target, 0.5f }, { 0, 4, Change::target, -0.2f },
            { 1, 0, Change::target, -1.0f }, { 1, 3, Change::target, 0.4f }, { 2, 2, Change::rate, 0.003f },
            { 2, 4, Change::jump, 0.8f }, { 3, 1, Change::target, 0.01f }, { 3, 0, Change::target, -1.0f },
            { 4, 5, Change::target, 2.0f }, { 4, 2, Change::jump, 0.0f } } },
        // Steps of half a float step or less leave a value as it is until
        // the ramp's last: 2^-24 up from 1 rounds back to 1 (a tie, to even)
        // and so does 2^-25 up from 0.5, while 2^-24 down from 1 moves it.
        // Such held ramps end before, with and after moving ones, one is
        // retargeted into a moving ramp and back, one steps by 0, and they
        // run across calls of 1 and 2 samples.
        { "ramps whose steps do not move their values",
          { 0.032f, 0.032f, 0.005f, 0.032f, 0.064f, 0.010f },
          { 1, 2, 7, 30, 1, 40, 3, 70 },
          { { 0, 0, Change::jump, 1.0f }, { 0, 0, Change::target, 1.0f + 0x1p-19f },
            { 0, 1, Change::jump, 1.0f }, { 0, 1, Change::target, 1.0f - 0x1p-19f },
            { 0, 2, Change::target, 0.9f },
            { 0, 4, Change::jump, 1.0f }, { 0, 4, Change::target, 1.0f + 0x1p-18f },
            { 0, 5, Change::jump, 1.0f }, { 0, 5, Change::target, 1.0f + 0x1p-19f },
            { 2, 3, Change::jump, 1.0f }, { 2, 3, Change::target, 1.0f + 0x1p-19f },
            { 3, 4, Change::target, 0.5f },
            { 4, 0, Change::target, 1.0f },
            { 6, 4, Change::target, 0.5f + 0x1p-19f },
            { 6, 1, Change::jump, 1.0f }, { 6, 1, Change::target, 1.0f + 0x1p-19f },
            { 6, 2, Change::jump, 0.25f }, { 6, 2, Change::target, 0.25f + 0x1p-19f } } },
    };

    for (const auto& script : scripts)
    {
        SCOPED_TRACE (script.name);
        Smoothers listed, single;
        for (std::size_t i = 0; i < smootherCount; ++i)
        {
            listed[i].reset (1000.0, script.rampSeconds[i]);
            listed[i].setCurrentAndTargetValue (0.1f * (float) i);
        }
        single = listed;
        std::uint64_t listedMoving = 0, singleMoving = 0;
        kvane::SmootherSteps<smootherCount> steps;

        for (int call = 0; call < (int) script.calls.size(); ++call)
        {
            for (const auto& c : script.changes)
                if (c.beforeCall == call)
                {
                    apply (listed, listedMoving, c);
                    apply (single, singleMoving, c);
                }
            for (int n = 0; n < script.calls[(std::size_t) call]; ++n)
            {
                if (listedMoving != 0)
                    steps.step (listed, listedMoving);
                stepOneByOne (single, singleMoving);
                ASSERT_EQ (listedMoving, singleMoving) << "call " << call << ", sample " << n;
                for (std::size_t i = 0; i < smootherCount; ++i)
                    ASSERT_EQ (std::bit_cast<std::uint32_t> (listed[i].getCurrentValue()),
                               std::bit_cast<std::uint32_t> (single[i].getCurrentValue()))
                        << "smoother " << i << ", call " << call << ", sample " << n;
            }
            steps.settle (listed);
            for (std::size_t i = 0; i < smootherCount; ++i)
            {
                EXPECT_EQ (listed[i].getStepsLeft(), single[i].getStepsLeft()) << "smoother " << i << ", call " << call;
                EXPECT_EQ (listed[i].getTargetValue(), single[i].getTargetValue()) << "smoother " << i;
            }
        }
        EXPECT_EQ (listedMoving, 0u) << "every ramp ends within the script";
    }
}
} // namespace
