// The sculpt of the unison copies side by side (SSE2, AVX2) against the scalar
// shaping, bit for bit: every copy count, edge samples (signed zeros, the
// clamp's corners, subnormals, infinities, NaN), amounts that leave a copy as
// it is (0, -0, negative, NaN), each mode alone and weights that only look
// like one mode, one amount per sample and one set of weights per sample. Whole voices under
// each kernel kind: VoiceKernelsTest.

#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceSculpt.h"
#include "engine/voice/VoiceSculptLanes.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
using namespace kvane::voicesculptlanes;
using kvane::unisonlanes::KernelKind;

struct Form
{
    const char* name;
    Kernel kernel;
};

// The forms this processor runs.
std::vector<Form> vectorForms()
{
    std::vector<Form> forms { { "SSE2", sculptSse2 } };
    if (kvane::unisonlanes::getKernel (KernelKind::avx2) != nullptr)
        forms.push_back ({ "AVX2", sculptAvx2 });
    return forms;
}

TEST (VoiceSculptLanes, EveryFormShapesAsTheScalarCodeBitForBit)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values { 0.0f,  -0.0f, 0.3f,  -0.3f,   0.55f,   -0.56f, 0.5555556f, 1.0f,   -1.0f, 1.0000001f,
                                      -1.2f, 3.5f,  -40.0f, 1.0e-40f, -1.0e-40f, 2.0e-38f, inf,     -inf,   nan,   0.999f };
    struct Weights
    {
        const char* name;
        float w[4];
    };
    const Weights weights[] {
        { "sharpen", { 1.0f, 0.0f, 0.0f, 0.0f } },     { "round", { 0.0f, 0.6f, 0.0f, 0.0f } },
        { "flatten", { 0.0f, 0.0f, 0.35f, 0.0f } },    { "invert", { 0.0f, 0.0f, 0.0f, 1.0f } },
        { "modes crossing", { 0.2f, 0.7f, 0.1f, 0.4f } },
        // Weights a kernel might take for one mode at rest and must not.
        { "round, the others -0", { -0.0f, 0.6f, -0.0f, -0.0f } }, { "two modes", { 0.0f, 0.5f, 0.5f, 0.0f } },
        { "no mode", { 0.0f, 0.0f, 0.0f, 0.0f } },                 { "one below 0", { 0.0f, -0.3f, 0.0f, 0.0f } },
        { "one NaN", { 0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0f } },
        { "per sample", {} }, // sample t takes the weights above in turn
    };
    constexpr int fixedWeights = 10;
    // One amount per sample, and each of these for all samples.
    const std::vector<float> amounts { 0.0f, -0.0f, -0.25f, nan, 1.0e-30f, 0.4f, 1.0f };

    for (const auto& form : vectorForms())
        for (const auto& w : weights)
            for (int n = 1; n <= maxCopies; ++n)
                for (int a = -1; a < (int) amounts.size(); ++a)
                    // An odd count too: forms that take samples in pairs end on one alone.
                    for (const int count : { (int) values.size(), (int) values.size() - 1 })
                {
                    // Every value in every lane: sample t's copy c is value (t + 3 c).
                    std::vector<float> data ((std::size_t) (count * maxCopies));
                    std::vector<float> perSample ((std::size_t) count);
                    for (int t = 0; t < count; ++t)
                    {
                        for (int c = 0; c < maxCopies; ++c)
                            data[(std::size_t) (t * maxCopies + c)] = values[(std::size_t) ((t + 3 * c) % count)];
                        perSample[(std::size_t) t] = amounts[(std::size_t) (t % (int) amounts.size())];
                    }
                    auto expected = data, actual = data;
                    const float* amount = a < 0 ? perSample.data() : &amounts[(std::size_t) a];
                    Rows rows { expected.data(), count, n, amount, a < 0 ? 1 : 0, {} };
                    std::copy_n (w.w, 4, rows.weights);
                    std::vector<float> sampleWeights;
                    if (&w == &weights[fixedWeights])
                    {
                        // The reference: each sample on its own with its weights.
                        for (int t = 0; t < count; ++t)
                        {
                            const auto& wt = weights[t % fixedWeights].w;
                            sampleWeights.insert (sampleWeights.end(), wt, wt + 4);
                            Rows one { expected.data() + t * maxCopies, 1, n, amount + (a < 0 ? t : 0), 0, {} };
                            std::copy_n (wt, 4, one.weights);
                            sculptScalar (one);
                        }
                        rows.sampleWeights = sampleWeights.data();
                    }
                    else
                    {
                        sculptScalar (rows);
                    }
                    rows.copies = actual.data();
                    form.kernel (rows);

                    const std::string label = std::string (form.name) + " " + w.name + ", " + std::to_string (n)
                                            + " copies, amount " + (a < 0 ? "per sample" : std::to_string (a))
                                            + ", " + std::to_string (count) + " samples";
                    for (std::size_t i = 0; i < data.size(); ++i)
                    {
                        if ((int) (i % maxCopies) >= n)
                        {
                            ASSERT_EQ (std::bit_cast<std::uint32_t> (actual[i]), std::bit_cast<std::uint32_t> (data[i]))
                                << label << ": a copy beyond the count moved";
                            continue;
                        }
                        // Which NaN an operation on NaN gives rests on the
                        // order the compiler put the operands in: a NaN is
                        // any NaN here (the filters take every NaN as 0).
                        if (std::isnan (expected[i]))
                        {
                            ASSERT_TRUE (std::isnan (actual[i])) << label << ", sample " << i / maxCopies;
                            continue;
                        }
                        ASSERT_EQ (std::bit_cast<std::uint32_t> (actual[i]), std::bit_cast<std::uint32_t> (expected[i]))
                            << label << ", sample " << i / maxCopies << " copy " << i % maxCopies << " of " << data[i];
                    }
                }
}

// The scalar form is the shaping the sculpt is defined by.
TEST (VoiceSculptLanes, TheShapesAreTheFourModes)
{
    using kvane::voicesculpt::shape;
    EXPECT_FLOAT_EQ (shape (0.5f, 1.0f, 1, 0, 0, 0), 0.125f);                      // the cube
    EXPECT_FLOAT_EQ (shape (0.5f, 1.0f, 0, 1, 0, 0), 0.75f - 0.0625f);             // the soft clip
    EXPECT_FLOAT_EQ (shape (0.6f, 1.0f, 0, 0, 1, 0), 1.0f);                        // driven to 1.08, clipped at 1
    EXPECT_FLOAT_EQ (shape (0.5f, 1.0f, 0, 0, 0, 1), -0.5f);                       // the polarity flip
    EXPECT_FLOAT_EQ (shape (0.5f, 0.5f, 0, 0, 0, 1), 0.0f);                        // half-way to the flip
    EXPECT_FLOAT_EQ (shape (2.0f, 1.0f, 1, 0, 0, 0), 1.0f);                        // the input clamped first
    EXPECT_EQ (std::bit_cast<std::uint32_t> (shape (-0.0f, 0.0f, 1, 1, 1, 1)), 0x80000000u); // no amount: as it is
}
} // namespace
