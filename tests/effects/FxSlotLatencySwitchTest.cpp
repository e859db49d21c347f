// A slot switched to a kind with latency keeps its dry path sounding: the dry
// path moves to the new alignment by a crossfade once the line holds it, and
// the new kind's output, which starts only after its latency, is faded in.
// In PARALLEL and SEND / RETURN the rack's own alignment of the other branch
// (or of the dry path) moves with it by a crossfade too, instead of jumping.

#include "effects/FxRack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace kvane;

namespace
{
constexpr double rate = 48000.0;

float signal (int i) { return 0.4f * std::sin (0.021f * (float) i) + 0.2f * std::sin (0.053f * (float) i + 0.4f); }

// The largest step between neighbouring output samples (left channel).
float largestStep (const std::vector<float>& out, std::size_t first, std::size_t last)
{
    float largest = 0.0f;
    for (std::size_t i = std::max<std::size_t> (first, 1); i < last; ++i)
        largest = std::max (largest, std::abs (out[i] - out[i - 1]));
    return largest;
}
} // namespace

TEST (FxSlotLatencySwitch, TheDryPathStaysContinuousWhenASlotTakesAKindWithLatency)
{
    // routing: 0 LINEAR, 1 PARALLEL, 2 SEND / RETURN; branch: the switched
    // slot's (0 A, 1 B). In PARALLEL a second slot runs an EQ in the other
    // branch, so both branches carry a signal of their own.
    struct Case
    {
        int routing, branch, from, to, latency;
    };
    const Case cases[] = {
        { 0, 0, 0, 22, 1024 }, { 0, 0, 0, 29, 240 }, { 0, 0, 8, 22, 1024 }, { 0, 0, 8, 29, 240 },
        { 1, 0, 0, 22, 1024 }, { 1, 0, 8, 29, 240 }, { 1, 1, 0, 22, 1024 }, { 1, 1, 8, 29, 240 },
        { 2, 0, 0, 22, 1024 }, { 2, 1, 0, 22, 1024 }, { 2, 1, 8, 29, 240 }, { 2, 1, 22, 29, 240 },
    };
    const int tenMs = 480;
    for (const auto& c : cases)
    {
        FxRackSettings settings;
        settings.fxRackMode = true;
        settings.fxRoutingMode = c.routing;
        settings.fxRackParallelMix = 0.5f;
        settings.fxSlots[0].kind = c.from;
        settings.fxSlots[0].mix = 0.5f;
        settings.fxSlotBranches[0] = c.branch;
        if (c.routing == 1)
        {
            settings.fxSlots[1].kind = 8;
            settings.fxSlots[1].eq.lowGainDb = 6.0f;
            settings.fxSlotBranches[1] = 1 - c.branch;
        }
        auto rack = std::make_unique<FxRack>();
        rack->prepare (rate);
        rack->prepareSlotKinds (settings);
        rack->applySettings (settings);
        rack->updateGainTargets();

        std::vector<float> out;
        int i = 0;
        const auto run = [&] (int samples)
        {
            rack->beginBlock();
            for (int end = i + samples; i < end; ++i)
            {
                float l = signal (i), r = signal (i + 7);
                rack->process (l, r);
                out.push_back (l);
            }
        };

        run (24000); // steady on the first kind
        const float stepBefore = largestStep (out, out.size() - 2400, out.size());

        settings.fxSlots[0].kind = c.to;
        rack->prepareSlotKinds (settings); // the poll made the kind's buffers
        rack->applySettings (settings);
        const auto switchedAt = out.size();
        run (c.latency + tenMs);
        const float stepThrough = largestStep (out, switchedAt - 1, out.size());

        run (48000); // steady on the new kind
        const float stepAfter = largestStep (out, out.size() - 2400, out.size());
        const float steady = std::min (stepBefore, stepAfter);

        const auto name = "routing " + std::to_string (c.routing) + ", branch " + std::to_string (c.branch) + ", "
                          + std::to_string (c.from) + " to " + std::to_string (c.to);
        EXPECT_LE (stepThrough, 2.0f * steady) << name << ": steady " << stepBefore << " / " << stepAfter;
        // The dry path never drops out: no stretch of silence after the switch.
        float quietest = 1.0f;
        for (std::size_t k = switchedAt; k + 64 <= switchedAt + (std::size_t) (c.latency + tenMs); k += 64)
            quietest = std::min (quietest, largestStep (out, k, k + 64) + std::abs (out[k]));
        EXPECT_GT (quietest, 1.0e-3f) << name;
    }
}
