#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceMixLanes.h"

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
using namespace kvane::voicemixlanes;

// Runs of 6 quads, 7 (a last block of four samples in the AVX2 form) and 17
// (past a chunk of 64 samples, ending in a block of four in the AVX-512 form).
constexpr std::size_t runQuads[] { 6, 7, 17 };
constexpr std::size_t quads = 17;
constexpr std::size_t samples = quads * 4;
constexpr std::size_t stride = 8; // floats per routed sample, as a voice's chain sample

// The one-pass forms: AVX2, and AVX-512 where the processor has it.
struct Form
{
    const char* name;
    FoldRouteRun run;
};
std::vector<Form> forms()
{
    std::vector<Form> f { { "avx2", foldRouteRunAvx2 } };
    if (useWideFoldRoute (true))
        f.push_back ({ "avx512", foldRouteRunAvx512 });
    return f;
}

// The routing of one sample's sums as the voice's four-sample routing does it:
// inputs from +0, each oscillator's sum added in turn, then the mono part plus
// the ring's sum.
std::array<float, 6> routeOne (const std::array<float, 4>& left, const std::array<float, 4>& right, float ringLeft,
                               float ringRight, float mono, const RunRoute& route)
{
    float aL = 0.0f, aR = 0.0f, bL = 0.0f, bR = 0.0f, dL = 0.0f, dR = 0.0f;
    for (std::size_t k = 0; k < 4; ++k)
        switch (route.into[k])
        {
            case Into::filter1: aL = aL + left[k]; aR = aR + right[k]; break;
            case Into::filter2: bL = bL + left[k]; bR = bR + right[k]; break;
            case Into::halves:
                aL = aL + 0.5f * left[k];
                aR = aR + 0.5f * right[k];
                bL = bL + 0.5f * left[k];
                bR = bR + 0.5f * right[k];
                break;
            case Into::direct: dL = dL + left[k]; dR = dR + right[k]; break;
            case Into::nowhere: break;
        }
    const float monoL = mono + ringLeft, monoR = mono + ringRight;
    if (route.split)
    {
        aL = aL + monoL;
        aR = aR + monoR;
    }
    else
    {
        aL = aL + 0.5f * monoL;
        aR = aR + 0.5f * monoR;
        bL = bL + 0.5f * monoL;
        bR = bR + 0.5f * monoR;
    }
    return { aL, aR, bL, bR, dL, dR };
}

std::uint32_t bitsOf (float x) { return std::bit_cast<std::uint32_t> (x); }

TEST (VoiceMixLanes, TheFoldRoutedInOnePassMatchesTheFoldThenTheRouting)
{
    // The one-pass fold-and-route leaves out the +0 each copy's sum starts
    // from and the oscillators that add nothing; the fold it is checked
    // against keeps both. Rows full of zeros of both signs, copies that cancel,
    // silent oscillators with finite and infinite gains, every route, both
    // routings, one and two groups of copies, the ring heard or not.
    if (kvane::unisonlanes::getKernel (kvane::unisonlanes::KernelKind::avx2) == nullptr)
        GTEST_SKIP() << "no AVX2";

    struct Case
    {
        const char* name;
        std::size_t groups;
        std::array<Into, 4> into;
        std::array<bool, 4> silent;
        std::array<float, 4> gain;
        bool ringSilent;
        float ringGain;
        bool split;
    };
    constexpr float inf = std::numeric_limits<float>::infinity();
    const Case cases[] {
        { "every route, one group", 1, { Into::filter1, Into::filter2, Into::halves, Into::direct }, {}, { 0.7f, 0.5f, 0.3f, 0.2f },
          false, 0.4f, false },
        { "every route, two groups, split", 2, { Into::direct, Into::halves, Into::filter2, Into::filter1 }, {},
          { 0.7f, -0.5f, 0.3f, 0.0f }, false, 0.4f, true },
        { "silent with finite gains, routed nowhere", 1, { Into::filter1, Into::nowhere, Into::filter2, Into::direct },
          { false, true, true, false }, { 0.6f, 0.5f, -0.25f, 0.4f }, true, -0.3f, false },
        { "silent with infinite gains", 2, { Into::halves, Into::filter1, Into::direct, Into::filter2 },
          { true, false, true, false }, { inf, 0.5f, -inf, 0.1f }, true, inf, false },
        { "all silent, ring heard, split", 1, { Into::filter1, Into::filter2, Into::halves, Into::direct },
          { true, true, true, true }, { 0.5f, 0.5f, 0.5f, 0.5f }, false, 0.8f, true },
        { "nothing routed", 2, { Into::nowhere, Into::nowhere, Into::nowhere, Into::nowhere }, {}, { 1.0f, 1.0f, 1.0f, 1.0f },
          true, 0.2f, false },
    };

    // Copies: signed zeros, values that cancel across copies, ordinary values.
    std::array<std::vector<float>, 4> rows;
    std::uint32_t seed = 12345u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<std::int32_t> (seed >> 8) - (1 << 23)) / static_cast<float> (1 << 23);
    };
    for (std::size_t k = 0; k < 4; ++k)
    {
        rows[k].assign (samples * maxCopies, 0.0f);
        for (std::size_t t = 0; t < samples; ++t)
            for (std::size_t c = 0; c < maxCopies; ++c)
            {
                float& x = rows[k][t * maxCopies + c];
                // Some samples alike in every oscillator (all -0 among them).
                switch ((t % 8 < 4 ? t : t + k) % 4)
                {
                    case 0: x = (c % 2 == 0) ? -0.0f : 0.0f; break;
                    case 1: x = -0.0f; break;
                    case 2: x = (c % 2 == 0) ? 0.375f : -0.375f; break;
                    default: x = next(); break;
                }
            }
    }
    // Pans with zeros of both signs among them.
    std::vector<float> pans (8 * maxCopies), ringPans (2 * maxCopies);
    for (std::size_t i = 0; i < pans.size(); ++i)
        pans[i] = i % 5 == 0 ? (i % 2 == 0 ? 0.0f : -0.0f) : 0.2f + 0.1f * static_cast<float> (i % 7);
    for (std::size_t i = 0; i < ringPans.size(); ++i)
        ringPans[i] = 0.5f + 0.05f * static_cast<float> (i);
    std::vector<float> mono (samples);
    for (std::size_t t = 0; t < samples; ++t)
        mono[t] = t % 3 == 0 ? -0.0f : (t % 3 == 1 ? 0.0f : 0.125f * next());

    for (const auto& form : forms())
        for (const std::size_t runQuad : runQuads)
            for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (form.name) + ", " + std::to_string (runQuad) + " quads, " + c.name);
        RunFold fold { { rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data() },
                       pans.data(),
                       ringPans.data(),
                       { c.gain[0], c.gain[1], c.gain[2], c.gain[3] },
                       c.ringGain,
                       { c.silent[0], c.silent[1], c.silent[2], c.silent[3] },
                       c.ringSilent,
                       c.groups,
                       runQuad };
        // Alongside the routed floats, markers the routing must leave alone,
        // past the run too.
        std::vector<float> got (samples * stride, 7.0f);
        const RunRoute route { { c.into[0], c.into[1], c.into[2], c.into[3] }, c.split, mono.data(), got.data(), stride };
        form.run (fold, route);

        std::vector<QuadSums> sums (quads);
        foldRunAvx2 (fold, sums.data());
        for (std::size_t t = runQuad * 4; t < samples; ++t)
            for (std::size_t i = 0; i < stride; ++i)
                ASSERT_EQ (got[t * stride + i], 7.0f) << "sample " << t << " past the run";
        for (std::size_t t = 0; t < runQuad * 4; ++t)
        {
            const auto& u = sums[t / 4];
            const std::size_t l = t % 4;
            const auto expected = routeOne ({ u.left[0][l], u.left[1][l], u.left[2][l], u.left[3][l] },
                                            { u.right[0][l], u.right[1][l], u.right[2][l], u.right[3][l] }, u.ringLeft[l],
                                            u.ringRight[l], mono[t], route);
            for (std::size_t i = 0; i < 6; ++i)
                ASSERT_EQ (bitsOf (got[t * stride + i]), bitsOf (expected[i])) << "sample " << t << " float " << i;
            for (std::size_t i = 6; i < stride; ++i)
                ASSERT_EQ (got[t * stride + i], 7.0f);
        }
    }
}
} // namespace

namespace
{
bool sameFloat (float got, float expected)
{
    if (std::isnan (expected))
        return std::isnan (got);
    return std::bit_cast<std::uint32_t> (got) == std::bit_cast<std::uint32_t> (expected);
}
} // namespace

TEST (VoiceMixLanes, ARingAtGainZeroIsLeftOutOnlyWhereItsSumIsZero)
{
    // At a ring gain of +-0 the one-pass fold leaves the ring out when its
    // sum is +-0 on every sample; the fold it is checked against always takes
    // it. Copies of oscillators 1 and 2 below 2 (left out), at 2 and more (the
    // long way), infinite or NaN (the ring's NaN must reach the inputs); ring
    // pans ordinary, huge (products past the float range) or NaN; both gains'
    // signs; one and two groups; mono parts of both zero signs.
    if (kvane::unisonlanes::getKernel (kvane::unisonlanes::KernelKind::avx2) == nullptr)
        GTEST_SKIP() << "no AVX2";

    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        float odd;     // written into one copy of oscillator 2 partway through the run
        float ringPan; // written into one of the ring's pans
        float ringGain;
        std::size_t groups;
    };
    const Case cases[] {
        { "ordinary copies", 0.5f, 0.7f, 0.0f, 1 },
        { "ordinary copies, gain -0, two groups", -0.75f, 0.7f, -0.0f, 2 },
        { "a copy of 2 takes the long way", 2.0f, 0.7f, 0.0f, 1 },
        { "a huge copy and a huge pan overflow", 3.0e38f, 3.0e38f, 0.0f, 2 },
        { "a pan past the limit alone", 0.25f, 0x1p41f, 0.0f, 1 },
        { "an infinite copy", inf, 0.7f, 0.0f, 1 },
        { "a NaN copy, two groups", nan, 0.7f, -0.0f, 2 },
        { "a NaN pan", 0.25f, nan, 0.0f, 2 },
        { "a heard ring", 0.5f, 0.7f, 0.3f, 1 },
    };

    std::array<std::vector<float>, 4> rows;
    for (std::size_t k = 0; k < 4; ++k)
    {
        rows[k].assign (samples * maxCopies, 0.0f);
        for (std::size_t t = 0; t < samples; ++t)
            for (std::size_t c = 0; c < maxCopies; ++c)
                rows[k][t * maxCopies + c] = (t + c + k) % 5 == 0 ? -0.0f : 0.9f * std::sin (0.7f * (float) (t * 8 + c + 3 * k));
    }
    std::vector<float> pans (8 * maxCopies), ringPans (2 * maxCopies);
    for (std::size_t i = 0; i < pans.size(); ++i)
        pans[i] = 0.2f + 0.1f * static_cast<float> (i % 7);
    std::vector<float> mono (samples);
    for (std::size_t t = 0; t < samples; ++t)
        mono[t] = t % 2 == 0 ? -0.0f : 0.0f;

    for (const auto& form : forms())
        for (const std::size_t runQuad : runQuads)
            for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (form.name) + ", " + std::to_string (runQuad) + " quads, " + c.name);
        auto copies = rows;
        // In the first quads of every run, and in the last block of the
        // longest.
        copies[1][13 * maxCopies + 1] = c.odd;
        copies[1][66 * maxCopies + 1] = c.odd;
        for (std::size_t i = 0; i < ringPans.size(); ++i)
            ringPans[i] = 0.5f + 0.05f * static_cast<float> (i);
        ringPans[maxCopies + 2] = c.ringPan;
        const RunFold fold { { copies[0].data(), copies[1].data(), copies[2].data(), copies[3].data() },
                             pans.data(),
                             ringPans.data(),
                             { 0.7f, 0.5f, 0.3f, 0.2f },
                             c.ringGain,
                             {},
                             false,
                             c.groups,
                             runQuad };
        for (const bool split : { false, true })
        {
            std::vector<float> got (samples * stride, 7.0f);
            const RunRoute route { { Into::filter1, Into::filter2, Into::halves, Into::direct }, split, mono.data(), got.data(), stride };
            form.run (fold, route);

            std::vector<QuadSums> sums (quads);
            foldRunAvx2 (fold, sums.data());
            for (std::size_t t = 0; t < runQuad * 4; ++t)
            {
                const auto& u = sums[t / 4];
                const std::size_t l = t % 4;
                const auto expected = routeOne ({ u.left[0][l], u.left[1][l], u.left[2][l], u.left[3][l] },
                                                { u.right[0][l], u.right[1][l], u.right[2][l], u.right[3][l] }, u.ringLeft[l],
                                                u.ringRight[l], mono[t], route);
                for (std::size_t i = 0; i < 6; ++i)
                    ASSERT_TRUE (sameFloat (got[t * stride + i], expected[i]))
                        << "split " << split << " sample " << t << " float " << i << ": " << got[t * stride + i] << " against "
                        << expected[i];
            }
        }
    }
}

TEST (VoiceMixLanes, OneOrTwoCopiesRoutedAsColumnsMatchTheFourCopyFold)
{
    // One or two copies in use, the rest +0 with finite pans: the columns
    // form against the four-copy fold and the routing. Zeros of both signs,
    // copies that cancel, silent oscillators at finite and infinite gains,
    // every route, both routings, the ring heard, silent, and at gain 0.
    if (kvane::unisonlanes::getKernel (kvane::unisonlanes::KernelKind::avx2) == nullptr)
        GTEST_SKIP() << "no AVX2";

    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::size_t columns;
        std::array<Into, 4> into;
        std::array<bool, 4> silent;
        std::array<float, 4> gain;
        bool ringSilent;
        float ringGain;
        bool split;
        float odd = 0.0f; // where not 0, copy 0 of oscillator 1 (or 2 where silent) at two samples
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] {
        { "one copy, every route", 1, { Into::filter1, Into::filter2, Into::halves, Into::direct }, {}, { 0.7f, 0.5f, 0.3f, 0.2f },
          false, 0.4f, false },
        { "two copies, every route, split", 2, { Into::direct, Into::halves, Into::filter2, Into::filter1 }, {},
          { 0.7f, -0.5f, 0.3f, 0.0f }, false, 0.4f, true },
        { "one copy, silent with finite gains, ring silent", 1, { Into::filter1, Into::nowhere, Into::filter2, Into::direct },
          { false, true, true, false }, { 0.6f, 0.5f, -0.25f, 0.4f }, true, -0.3f, false },
        { "two copies, silent with infinite gains, ring silent at an infinite gain", 2,
          { Into::halves, Into::filter1, Into::direct, Into::filter2 }, { true, false, true, false }, { inf, 0.5f, -inf, 0.1f },
          true, inf, false },
        { "one copy, ring of a silent oscillator 1", 1, { Into::filter1, Into::filter2, Into::halves, Into::direct },
          { true, false, false, false }, { 0.5f, 0.5f, 0.5f, 0.5f }, false, 0.8f, true },
        { "two copies, ring at gain 0", 2, { Into::filter2, Into::filter1, Into::nowhere, Into::halves }, {},
          { 0.5f, 0.25f, 1.0f, 0.75f }, false, 0.0f, false },
        { "one copy, ring at gain 0, a copy of 2", 1, { Into::filter1, Into::filter2, Into::halves, Into::direct }, {},
          { 0.5f, 0.25f, 1.0f, 0.75f }, false, -0.0f, true, 2.0f },
        { "two copies, ring at gain 0, an infinite copy", 2, { Into::filter1, Into::filter2, Into::halves, Into::direct }, {},
          { 0.5f, 0.25f, 1.0f, 0.75f }, false, 0.0f, false, inf },
        { "one copy, ring at gain 0, a NaN copy of osc1 routed nowhere", 1,
          { Into::nowhere, Into::filter2, Into::halves, Into::direct }, {}, { 0.5f, 0.25f, 1.0f, 0.75f }, false, 0.0f, false, nan },
        { "two copies, ring at gain 0, an infinite copy of osc2 with osc1 silent", 2,
          { Into::filter1, Into::filter2, Into::halves, Into::direct }, { true, false, false, false },
          { 0.5f, 0.25f, 1.0f, 0.75f }, false, 0.0f, false, inf },
    };

    std::uint32_t seed = 777u;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float> (static_cast<std::int32_t> (seed >> 8) - (1 << 23)) / static_cast<float> (1 << 23);
    };
    std::vector<float> pans (8 * maxCopies), ringPans (2 * maxCopies);
    for (std::size_t i = 0; i < pans.size(); ++i)
        pans[i] = i % 5 == 0 ? (i % 2 == 0 ? 0.0f : -0.0f) : 0.2f + 0.1f * static_cast<float> (i % 7);
    for (std::size_t i = 0; i < ringPans.size(); ++i)
        ringPans[i] = i % 6 == 1 ? -0.0f : 0.5f + 0.05f * static_cast<float> (i);
    std::vector<float> mono (samples);
    for (std::size_t t = 0; t < samples; ++t)
        mono[t] = t % 3 == 0 ? -0.0f : (t % 3 == 1 ? 0.0f : 0.125f * next());

    for (const std::size_t runQuad : runQuads)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::to_string (runQuad) + " quads, " + c.name);
            // Copies past the used ones +0, as a voice's rows hold them; a
            // silent oscillator's rows all +0.
            std::array<std::vector<float>, 4> rows;
            for (std::size_t k = 0; k < 4; ++k)
            {
                rows[k].assign (samples * maxCopies, 0.0f);
                for (std::size_t t = 0; t < samples && ! c.silent[k]; ++t)
                    for (std::size_t i = 0; i < c.columns; ++i)
                    {
                        float& x = rows[k][t * maxCopies + i];
                        switch ((t + k) % 4)
                        {
                            case 0: x = i == 0 ? -0.0f : 0.0f; break;
                            case 1: x = -0.0f; break;
                            case 2: x = i == 0 ? 0.375f : -0.375f; break;
                            default: x = next(); break;
                        }
                    }
            }
            if (c.odd != 0.0f || std::isnan (c.odd))
                for (const std::size_t t : { std::size_t { 5 }, std::size_t { 26 } })
                    rows[c.silent[0] ? 1 : 0][t * maxCopies] = c.odd;
            const RunFold fold { { rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data() },
                                 pans.data(),
                                 ringPans.data(),
                                 { c.gain[0], c.gain[1], c.gain[2], c.gain[3] },
                                 c.ringGain,
                                 { c.silent[0], c.silent[1], c.silent[2], c.silent[3] },
                                 c.ringSilent,
                                 1,
                                 runQuad };
            std::vector<float> got (samples * stride, 7.0f);
            const RunRoute route { { c.into[0], c.into[1], c.into[2], c.into[3] }, c.split, mono.data(), got.data(), stride };
            foldRouteColumnsAvx2 (fold, route, c.columns);

            std::vector<QuadSums> sums (quads);
            foldRunAvx2 (fold, sums.data());
            for (std::size_t t = 0; t < samples; ++t)
            {
                if (t >= runQuad * 4)
                {
                    for (std::size_t i = 0; i < stride; ++i)
                        ASSERT_EQ (got[t * stride + i], 7.0f) << "sample " << t << " past the run";
                    continue;
                }
                const auto& u = sums[t / 4];
                const std::size_t l = t % 4;
                const auto expected = routeOne ({ u.left[0][l], u.left[1][l], u.left[2][l], u.left[3][l] },
                                                { u.right[0][l], u.right[1][l], u.right[2][l], u.right[3][l] }, u.ringLeft[l],
                                                u.ringRight[l], mono[t], route);
                for (std::size_t i = 0; i < 6; ++i)
                    ASSERT_TRUE (sameFloat (got[t * stride + i], expected[i]))
                        << "sample " << t << " float " << i << ": " << got[t * stride + i] << " against " << expected[i];
                for (std::size_t i = 6; i < stride; ++i)
                    ASSERT_EQ (got[t * stride + i], 7.0f);
            }
        }
}
