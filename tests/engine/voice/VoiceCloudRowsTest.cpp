// A run's cloud rows sculpted and scaled (the four- and eight-lane forms)
// against the scalar shaping times the gain: edge samples (signed zeros, the
// clamp's corners, subnormals, infinities, NaN), amounts and gains held for the
// run or recorded a sample at a time, each sculpt mode at rest, weights that
// only look like one mode and weights gliding, run lengths around the forms'
// groups, clouds that are not heard. Whole voices with clouds: VoiceWaitingCloudsTest
// and the golden renders.

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceCloudRows.h"
#include "engine/voice/VoiceSculpt.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace kvane::voicecloudrows;

struct Form
{
    const char* name;
    Kernel kernel;
};

std::vector<Form> forms()
{
    std::vector<Form> list { { "SSE2", shapeSse2 } };
    if (kvane::unisonlanes::getKernel (kvane::unisonlanes::KernelKind::avx2) != nullptr)
        list.push_back ({ "AVX2", shapeAvx2 });
    return list;
}

TEST (VoiceCloudRows, EveryFormGivesTheScalarShapeTimesTheGain)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values { 0.0f,  -0.0f, 0.3f,  -0.3f,    0.55f,    -0.56f,   0.5555556f, 1.0f, -1.0f, 1.0000001f,
                                      -1.2f, 3.5f,  -40.0f, 1.0e-40f, -1.0e-40f, 2.0e-38f, inf,        -inf, nan,   0.999f };
    struct Weights
    {
        const char* name;
        float w[4];
        bool glide;
    };
    const Weights weightCases[] {
        { "sharpen", { 1.0f, 0.0f, 0.0f, 0.0f }, false },
        { "round", { 0.0f, 0.6f, 0.0f, 0.0f }, false },
        { "flatten", { 0.0f, 0.0f, 0.35f, 0.0f }, false },
        { "invert", { 0.0f, 0.0f, 0.0f, 1.0f }, false },
        { "modes crossing", { 0.2f, 0.7f, 0.1f, 0.4f }, false },
        // Weights a form might take for one mode at rest and must not.
        { "round, the others -0", { -0.0f, 0.6f, -0.0f, -0.0f }, false },
        { "two modes", { 0.0f, 0.5f, 0.5f, 0.0f }, false },
        { "one below 0", { 0.0f, -0.3f, 0.0f, 0.0f }, false },
        { "one NaN", { 0.0f, 0.0f, nan, 0.0f }, false },
        { "sharpen and one below 0", { 0.6f, -0.3f, 0.0f, 0.0f }, false },
        { "round and a NaN", { 0.0f, 0.6f, nan, 0.0f }, false },
        // Sample t takes the cases above in turn (one mode at rest in some).
        { "gliding", {}, true },
    };
    constexpr int heldWeights = 11;
    struct Amounts
    {
        const char* name;
        bool held;                 // the run's four, else a row a sample
        std::array<float, 4> four;
    };
    const Amounts amountCases[] {
        { "held above 0", true, { 0.4f, 1.0f, 1.0e-30f, 0.8f } },
        { "held, some not above 0", true, { 0.4f, 0.0f, -0.25f, nan } },
        { "a row a sample", false, {} },
    };
    // One per sample in turn, amounts and gains alike.
    const std::vector<float> perSample { 0.0f, -0.0f, -0.25f, nan, 1.0e-30f, 0.4f, 1.0f, 0.7f, 2.5f };
    const unsigned plans[] = { 0xfu, 0x5u, 0x8u };
    const int counts[] = { 1, 4, 7, 8, 9, 20, 128 };

    for (const auto& form : forms())
        for (const auto& w : weightCases)
            for (const auto& amount : amountCases)
                for (const bool sculpted : { true, false })
                    for (const bool heldGains : { true, false })
                        for (const unsigned plan : plans)
                            for (const int count : counts)
                            {
                                const auto n = (std::size_t) count;
                                const bool heldAmounts = amount.held;
                                // Every value in every cloud's rows: sample t of cloud k, side s is value (t + 3 k + 7 s).
                                std::array<std::vector<float>, 4> left, right, outLeft, outRight;
                                std::vector<float> amounts (heldAmounts ? 4 : 4 * n), gains (heldGains ? 4 : 4 * n), sampleWeights;
                                for (std::size_t k = 0; k < 4; ++k)
                                {
                                    left[k].resize (n);
                                    right[k].resize (n);
                                    for (std::size_t t = 0; t < n; ++t)
                                    {
                                        left[k][t] = values[(t + 3 * k) % values.size()];
                                        right[k][t] = values[(t + 3 * k + 7) % values.size()];
                                    }
                                    // One guard past the end of each output.
                                    outLeft[k].assign (n + 1, 12345.0f);
                                    outRight[k].assign (n + 1, 12345.0f);
                                }
                                for (std::size_t i = 0; i < amounts.size(); ++i)
                                    amounts[i] = heldAmounts ? amount.four[i] : perSample[(i + i / 4) % perSample.size()];
                                for (std::size_t i = 0; i < gains.size(); ++i)
                                    gains[i] = heldGains ? 0.5f + 0.25f * (float) i : perSample[(3 * i + 1) % perSample.size()];
                                if (w.glide)
                                    for (std::size_t t = 0; t < n; ++t)
                                        sampleWeights.insert (sampleWeights.end(), weightCases[t % heldWeights].w,
                                                              weightCases[t % heldWeights].w + 4);

                                Rows rows;
                                rows.plan = plan;
                                rows.count = count;
                                for (std::size_t k = 0; k < 4; ++k)
                                {
                                    rows.left[k] = left[k].data();
                                    rows.right[k] = right[k].data();
                                    rows.outLeft[k] = outLeft[k].data();
                                    rows.outRight[k] = outRight[k].data();
                                }
                                rows.amounts = amounts.data();
                                rows.amountStride = heldAmounts ? 0 : 4;
                                rows.gains = gains.data();
                                rows.gainStride = heldGains ? 0 : 4;
                                rows.sculpted = sculpted;
                                std::copy_n (w.w, 4, rows.weights);
                                rows.sampleWeights = w.glide ? sampleWeights.data() : nullptr;
                                form.kernel (rows);

                                const std::string label = std::string (form.name) + ", " + w.name + ", " + amount.name
                                                          + (sculpted ? ", sculpted" : ", not sculpted")
                                                          + (heldGains ? ", held gains" : ", a row of gains a sample") + ", plan "
                                                          + std::to_string (plan) + ", " + std::to_string (count) + " samples";
                                for (std::size_t k = 0; k < 4; ++k)
                                {
                                    const bool heard = (plan >> k & 1u) != 0;
                                    for (std::size_t t = 0; t <= n; ++t)
                                        for (int side = 0; side < 2; ++side)
                                        {
                                            const float got = (side == 0 ? outLeft : outRight)[k][t];
                                            if (t == n || ! heard)
                                            {
                                                ASSERT_EQ (got, 12345.0f) << label << ": cloud " << k << " written at sample " << t;
                                                continue;
                                            }
                                            const float m = (side == 0 ? left : right)[k][t];
                                            const float* wt = w.glide ? sampleWeights.data() + 4 * t : w.w;
                                            const float a = amounts[(heldAmounts ? 0 : 4 * t) + k];
                                            const float shaped = sculpted ? kvane::voicesculpt::shape (m, a, wt[0], wt[1], wt[2], wt[3]) : m;
                                            const float expected = gains[(heldGains ? 0 : 4 * t) + k] * shaped;
                                            // Which NaN an operation on NaNs gives rests on
                                            // the order the compiler put the scalar
                                            // operands in: a NaN is any NaN here.
                                            if (std::isnan (expected))
                                            {
                                                ASSERT_TRUE (std::isnan (got)) << label << ": cloud " << k << ", sample " << t;
                                                continue;
                                            }
                                            ASSERT_EQ (std::bit_cast<std::uint32_t> (got), std::bit_cast<std::uint32_t> (expected))
                                                << label << ": cloud " << k << ", sample " << t << " side " << side << " of " << m
                                                << ": " << got << " instead of " << expected;
                                        }
                                }
                            }
}
} // namespace
