// The grain clouds' vector kernels against the scalar read (each grain through
// ui::sampleTableLinear): every kernel kind this processor runs must give the
// same bits and leave the same grains, over whole grain lives (grains drawn
// again, pitch moving, frames pushed past both ends, pans past the edges), and
// must hand grain states its lanes do not take to the scalar read.

#include "engine/sources/NebulaCloud.h"
#include "engine/sources/NebulaGrainLanes.h"
#include "engine/sources/WavetableBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
using kvane::NebulaCloud;
using kvane::WavetableBank;
using kvane::unisonlanes::KernelKind;

constexpr double rate = 96000.0;
constexpr double twoPi = 6.283185307179586476925286766559;

// Frame F: a sine plus harmonic F + 2 at a weight that grows with F, so
// neighbouring frames and mip levels all differ.
std::shared_ptr<const WavetableBank> makeBank (int frames)
{
    WavetableBank::Frames list;
    for (int f = 0; f < frames; ++f)
    {
        std::vector<float> frame ((size_t) WavetableBank::tableSize);
        for (int k = 0; k < WavetableBank::tableSize; ++k)
        {
            const double x = twoPi * k / WavetableBank::tableSize;
            frame[(size_t) k] = static_cast<float> (0.7 * std::sin (x) + 0.3 * (f + 1.0) / frames * std::sin ((f + 2) * x + 0.3));
        }
        list.push_back (frame);
    }
    return WavetableBank::createFromFrames (list, "grains");
}

struct Rendered
{
    std::vector<float> samples; // left, right
    NebulaCloud cloud;
};

// A cloud played for a while with the given kernel kind: the pitch glides in
// steps (retuning every grain), the frame position sweeps past both ends with
// a NaN now and then, the pan sweeps past -1 and 1. change, when given, may
// alter the cloud before each sample.
Rendered play (KernelKind kind, const WavetableBank& bank, int quality, float sizeMs, int samples,
               const std::function<void (NebulaCloud&, int)>& change = {})
{
    const auto before = kvane::unisonlanes::activeKernelKind();
    kvane::unisonlanes::useKernel (kind);
    Rendered r;
    r.cloud.reset (quality, rate);
    r.cloud.grainSizeMs = sizeMs;
    r.cloud.seed += 4099u;
    for (int t = 0; t < samples; ++t)
    {
        if (change)
            change (r.cloud, t);
        const double hz = 40.0 * std::exp2 ((t / 16 % 96) / 12.0);
        float position = static_cast<float> (0.5 + 0.8 * std::sin (t * 0.0007));
        if (t % 997 == 0)
            position = std::numeric_limits<float>::quiet_NaN();
        const auto pan = static_cast<float> (1.4 * std::sin (t * 0.0003));
        float left = 0.0f, right = 0.0f;
        r.cloud.render (bank, hz, position, pan, left, right);
        r.samples.push_back (left);
        r.samples.push_back (right);
    }
    kvane::unisonlanes::useKernel (before);
    return r;
}

// Bit for bit: the samples and every grain of the two clouds.
void expectSameBits (const Rendered& got, const Rendered& expected, const std::string& what)
{
    ASSERT_EQ (got.samples.size(), expected.samples.size()) << what;
    size_t differing = 0, first = 0;
    for (size_t i = 0; i < got.samples.size(); ++i)
        if (std::memcmp (&got.samples[i], &expected.samples[i], sizeof (float)) != 0 && differing++ == 0)
            first = i;
    EXPECT_EQ (differing, 0u) << what << ": first at sample " << first / 2 << (first % 2 == 0 ? " left: " : " right: ")
                              << got.samples[first] << " instead of " << expected.samples[first];
    for (int j = 0; j < NebulaCloud::maxGrains; ++j)
    {
        const auto& a = got.cloud.grains[(size_t) j];
        const auto& b = expected.cloud.grains[(size_t) j];
        EXPECT_TRUE (std::memcmp (&a.phase, &b.phase, sizeof (double)) == 0 && std::memcmp (&a.life, &b.life, sizeof (double)) == 0)
            << what << ": grain " << j << " phase " << a.phase << " life " << a.life << " instead of " << b.phase << ", " << b.life;
    }
}

std::vector<KernelKind> vectorKinds()
{
    std::vector<KernelKind> kinds;
    for (auto kind : { KernelKind::sse2, KernelKind::avx2 })
        if (kvane::nebulalanes::getGrainKernel (kind) != nullptr)
            kinds.push_back (kind);
    return kinds;
}

const char* nameOf (KernelKind kind) { return kind == KernelKind::avx2 ? "AVX2" : kind == KernelKind::sse2 ? "SSE2" : "scalar"; }

// A run kernel to compare: a kind, and for the AVX2 kind whether its runs go
// through the AVX-512 kernel.
struct RunKernel
{
    KernelKind kind;
    bool wide;
    const char* name;
};

// Every run kernel this processor has, the scalar one first.
std::vector<RunKernel> runKernels()
{
    std::vector<RunKernel> kernels { { KernelKind::scalar, false, "scalar" } };
    for (auto kind : vectorKinds())
        kernels.push_back ({ kind, false, nameOf (kind) });
    if (kvane::nebulalanes::getWideGrainRunKernel() != nullptr)
        kernels.push_back ({ KernelKind::avx2, true, "AVX-512" });
    return kernels;
}

// Puts a run kernel in use for the scope, then the start-up choice back.
struct UsingRunKernel
{
    explicit UsingRunKernel (const RunKernel& kernel)
    {
        kvane::unisonlanes::useKernel (kernel.kind);
        EXPECT_TRUE (kvane::nebulalanes::useWideGrainRuns (kernel.wide));
    }
    ~UsingRunKernel()
    {
        kvane::unisonlanes::useKernel (before);
        kvane::nebulalanes::useWideGrainRuns (kvane::nebulalanes::getWideGrainRunKernel() != nullptr);
    }
    const KernelKind before = kvane::unisonlanes::activeKernelKind();
};

TEST (NebulaCloudLanes, EveryKernelGivesTheScalarReadsBits)
{
    const auto kinds = vectorKinds();
    if (kinds.empty())
        GTEST_SKIP() << "no vector kernel on this processor";

    struct Case
    {
        const char* name;
        int frames, quality;
        float sizeMs;
    };
    // 15 ms grains at 96 kHz live about 1,440 samples: each run sees every
    // grain drawn again a dozen times.
    const Case cases[] = {
        { "one frame, four grains", 1, 0, 15.0f },
        { "two frames, six grains", 2, 1, 15.0f },
        { "64 frames, eight grains", 64, 2, 15.0f },
        { "64 frames, six long grains", 64, 1, 250.0f },
    };
    for (const auto& c : cases)
    {
        const auto bank = makeBank (c.frames);
        ASSERT_NE (bank, nullptr);
        const auto expected = play (KernelKind::scalar, *bank, c.quality, c.sizeMs, 20000);
        for (auto kind : kinds)
            expectSameBits (play (kind, *bank, c.quality, c.sizeMs, 20000), expected, std::string (c.name) + ", " + nameOf (kind));
    }
}

TEST (NebulaCloudLanes, GrainStatesTheLanesDoNotTakeGoToTheScalarRead)
{
    const auto kinds = vectorKinds();
    if (kinds.empty())
        GTEST_SKIP() << "no vector kernel on this processor";

    const auto bank = makeBank (8);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::function<void (NebulaCloud&)> set;
    };
    // Set once, after the grains are drawn; the scalar read wraps a phase
    // anywhere and clamps the level. Past the count (four grains here) a
    // record may hold anything: those lanes are never read from it.
    const Case cases[] = {
        { "phase past 1", [] (NebulaCloud& c) { c.grains[1].phase = 3.25; } },
        { "negative phase", [] (NebulaCloud& c) { c.grains[2].phase = -0.75; } },
        { "NaN phase", [nan] (NebulaCloud& c) { c.grains[3].phase = nan; } },
        { "increment of a whole cycle", [] (NebulaCloud& c) { c.grains[0].phaseIncrement = 1.0; } },
        { "level past the last", [] (NebulaCloud& c) { c.grains[2].mipLevel = 14u; } },
        { "records past the count", [nan] (NebulaCloud& c) {
              c.grains[4].phase = 9.5;
              c.grains[5].mipLevel = 0xffffffffu;
              c.grains[6].frameOffset = std::numeric_limits<float>::quiet_NaN();
              c.grains[7].phaseIncrement = nan;
          } },
    };
    for (const auto& c : cases)
    {
        const auto change = [&c] (NebulaCloud& cloud, int t)
        {
            if (t == 1)
                c.set (cloud);
        };
        const auto expected = play (KernelKind::scalar, *bank, 0, 15.0f, 3000, change);
        for (auto kind : kinds)
            expectSameBits (play (kind, *bank, 0, 15.0f, 3000, change), expected, std::string (c.name) + ", " + nameOf (kind));
    }
}
// A cloud played in runs of samples (nebulalanes::renderCloudRun, as a voice's
// run of samples takes its clouds) against the same cloud played sample by
// sample through the scalar read: runs of 1 to 300 samples, grains drawn
// again inside them, the pitch held within a run and moved between them, a
// run that holds one position (stride 0), NaN positions, pans past the edges,
// and a grain state the lanes do not take set between two runs.
TEST (NebulaCloudLanes, RunsOfSamplesGiveTheScalarReadsBits)
{
    const int lengths[] = { 1, 5, 300, 64, 1, 200, 17, 256 };
    constexpr int samples = 12000;

    struct Case
    {
        const char* name;
        int frames, quality;
        float sizeMs;
        bool badPhase, heldPans;
    };
    const Case cases[] = {
        { "one frame, four grains", 1, 0, 15.0f, false, false },
        { "64 frames, eight grains", 64, 2, 15.0f, false, false },
        { "64 frames, six grains, a phase past 1 after the first run", 64, 1, 15.0f, true, false },
        // As a voice's pans mostly come: held for stretches that runs begin
        // and end inside, one of them flipping between +0 and -0.
        { "four frames, six grains, pans held for stretches", 4, 1, 15.0f, false, true },
    };
    for (const auto& c : cases)
    {
        const auto bank = makeBank (c.frames);
        ASSERT_NE (bank, nullptr);
        // Each run's frequency, positions (stride 0 on every third) and pans.
        std::vector<float> positions ((size_t) samples), pans ((size_t) samples);
        for (int t = 0; t < samples; ++t)
        {
            positions[(size_t) t] = t % 997 == 3 ? std::numeric_limits<float>::quiet_NaN()
                                                 : static_cast<float> (0.5 + 0.8 * std::sin (t * 0.0007));
            const int stretch = t / 40;
            pans[(size_t) t] = ! c.heldPans         ? static_cast<float> (1.4 * std::sin (t * 0.0003))
                               : stretch % 4 == 0 ? (t % 2 == 0 ? 0.0f : -0.0f)
                                                  : static_cast<float> (1.4 * std::sin (stretch * 0.7));
        }
        struct Run
        {
            int start, length, stride;
            double hz;
        };
        std::vector<Run> runs;
        for (int t = 0, i = 0; t < samples; ++i)
        {
            const int length = std::min (lengths[(size_t) i % std::size (lengths)], samples - t);
            runs.push_back ({ t, length, i % 3 == 2 ? 0 : 1, 40.0 * std::exp2 ((i % 60) / 12.0) });
            t += length;
        }

        const auto playRuns = [&] (const RunKernel& kernel, bool bySample)
        {
            const UsingRunKernel inUse (kernel);
            Rendered r;
            r.cloud.reset (c.quality, rate);
            r.cloud.grainSizeMs = c.sizeMs;
            r.cloud.seed += 4099u;
            r.samples.resize (2 * (size_t) samples);
            std::vector<float> left ((size_t) samples), right ((size_t) samples);
            for (size_t i = 0; i < runs.size(); ++i)
            {
                const auto& run = runs[i];
                if (c.badPhase && i == 1)
                    r.cloud.grains[2].phase = 3.25;
                const float* at = positions.data() + run.start;
                if (bySample)
                    for (int t = 0; t < run.length; ++t)
                        r.cloud.render (*bank, run.hz, at[t * run.stride], pans[(size_t) (run.start + t)], left[(size_t) (run.start + t)],
                                        right[(size_t) (run.start + t)]);
                else
                    kvane::nebulalanes::renderCloudRun (r.cloud, *bank, run.hz, at, run.stride, pans.data() + run.start, run.length,
                                                        left.data() + run.start, right.data() + run.start);
            }
            for (int t = 0; t < samples; ++t)
            {
                r.samples[2 * (size_t) t] = left[(size_t) t];
                r.samples[2 * (size_t) t + 1] = right[(size_t) t];
            }
            return r;
        };
        const auto expected = playRuns ({ KernelKind::scalar, false, "scalar" }, true);
        for (const auto& kernel : runKernels())
            expectSameBits (playRuns (kernel, false), expected, std::string (c.name) + ", runs, " + kernel.name);
    }
}
} // namespace

// A run writes its own samples and nothing past them, whatever its length
// against the kernels' blocks (and pairs) of samples, with grains ending
// inside every run or in none.
TEST (NebulaCloudLanes, RunsWriteNothingPastTheirLastSample)
{
    const auto bank = makeBank (4);
    ASSERT_NE (bank, nullptr);
    constexpr float guard = 12345.0f;
    constexpr int past = 16;
    // Grains of about ten samples, and of about 4,800 (the 19 runs take 190
    // samples in all).
    const float sizesMs[] = { 0.1f, 50.0f };
    for (const auto& kernel : runKernels())
    {
        for (const float sizeMs : sizesMs)
        {
            const UsingRunKernel inUse (kernel);
            NebulaCloud cloud;
            cloud.reset (2, rate);
            cloud.grainSizeMs = sizeMs;
            for (int length = 1; length <= 19; ++length)
            {
                const std::vector<float> positions ((size_t) length, 0.3f), pans ((size_t) length, 0.2f);
                std::vector<float> left ((size_t) (length + past), guard), right ((size_t) (length + past), guard);
                kvane::nebulalanes::renderCloudRun (cloud, *bank, 440.0, positions.data(), 1, pans.data(), length, left.data(),
                                                    right.data());
                for (int i = 0; i < length + past; ++i)
                {
                    const bool written = left[(size_t) i] != guard && right[(size_t) i] != guard;
                    EXPECT_EQ (written, i < length) << kernel.name << ", " << sizeMs << " ms grains, a run of " << length << ", sample " << i;
                }
            }
        }
    }
}

// A voice's clouds over shared runs (nebulalanes::renderCloudRuns, their
// grains side by side where the AVX2 run is in use) against each cloud played
// on its own, sample by sample through the scalar read: every cloud its own
// bank, pitch, positions and pans, grains ending in one cloud and not in the
// others, and clouds the lanes do not take side by side (a bank of one frame,
// eight grains, a grain state past the lanes) among them. Nothing is written
// past a run's last sample.
TEST (NebulaCloudLanes, CloudsOverSharedRunsGiveEachCloudsOwnBits)
{
    const int lengths[] = { 1, 5, 300, 64, 2, 200, 17, 128, 9 };
    constexpr int samples = 9000;
    constexpr float guard = 12345.0f;

    struct Cloud
    {
        int frames, quality;
        float sizeMs;
    };
    struct Case
    {
        const char* name;
        std::vector<Cloud> clouds;
        bool badPhase = false;   // cloud badCloud's grain 3 past 1 after the first run
        bool wildRecords = false; // records past six grains hold anything
        int badCloud = 2;
        // Every cloud's pans held for stretches (as a voice's mostly come),
        // each moving at its own samples, now and then a NaN among them.
        bool pansHeld = false;
    };
    const Case cases[] = {
        { "three clouds of six grains, 4, 64 and 2 frames", { { 4, 1, 15.0f }, { 64, 1, 15.0f }, { 2, 1, 15.0f } } },
        // Grains of a few dozen samples: nearly every run stops inside for one
        // cloud or another.
        { "three clouds of short grains", { { 4, 1, 0.3f }, { 2, 1, 0.5f }, { 4, 1, 0.2f } } },
        { "four clouds of six grains", { { 4, 1, 15.0f }, { 4, 1, 40.0f }, { 64, 1, 8.0f }, { 2, 1, 15.0f } } },
        { "four clouds, a phase past 1", { { 4, 1, 15.0f }, { 4, 1, 15.0f }, { 4, 1, 15.0f }, { 4, 1, 15.0f } }, true },
        { "four clouds, wild records past the sixth", { { 4, 1, 3.0f }, { 8, 1, 3.0f }, { 4, 1, 3.0f }, { 4, 1, 3.0f } }, false, true },
        { "a bank of one frame among them", { { 4, 1, 15.0f }, { 1, 1, 15.0f }, { 4, 1, 15.0f } } },
        { "eight grains among them", { { 4, 1, 15.0f }, { 4, 2, 15.0f }, { 4, 1, 15.0f } } },
        { "two clouds", { { 4, 1, 15.0f }, { 64, 1, 15.0f } } },
        // Two clouds take the second's last four grains two samples at a time.
        { "two clouds of short grains", { { 2, 1, 0.3f }, { 4, 1, 0.2f } } },
        { "two clouds, the second's grain 3 past 1", { { 64, 1, 15.0f }, { 4, 1, 15.0f } }, true, false, 1 },
        { "two clouds, wild records past the sixth", { { 4, 1, 3.0f }, { 8, 1, 3.0f } }, false, true },
        { "two clouds, one of a bank of one frame", { { 4, 1, 15.0f }, { 1, 1, 15.0f } } },
        { "two clouds, one of eight grains", { { 4, 2, 15.0f }, { 4, 1, 15.0f } } },
        { "one cloud", { { 4, 1, 15.0f } } },
        { "two clouds, pans held for stretches", { { 4, 1, 15.0f }, { 64, 1, 15.0f } }, false, false, 2, true },
        { "two clouds of short grains, pans held for stretches", { { 2, 1, 0.3f }, { 4, 1, 0.2f } }, false, false, 2, true },
        { "three clouds, pans held for stretches", { { 4, 1, 15.0f }, { 2, 1, 15.0f }, { 64, 1, 15.0f } }, false, false, 2, true },
        { "four clouds, pans held for stretches", { { 4, 1, 15.0f }, { 4, 1, 4.0f }, { 64, 1, 8.0f }, { 2, 1, 15.0f } }, false, false, 2,
          true },
    };
    for (const auto& c : cases)
    {
        const auto count = c.clouds.size();
        std::vector<std::shared_ptr<const WavetableBank>> banks;
        // Each cloud's positions (NaN now and then) and pans, held for
        // stretches in the first cloud (the others move every sample).
        std::vector<std::vector<float>> positions (count, std::vector<float> ((size_t) samples)),
            pans (count, std::vector<float> ((size_t) samples));
        for (size_t k = 0; k < count; ++k)
        {
            banks.push_back (makeBank (c.clouds[k].frames));
            ASSERT_NE (banks.back(), nullptr);
            for (int t = 0; t < samples; ++t)
            {
                positions[k][(size_t) t] = t % 997 == (int) k ? std::numeric_limits<float>::quiet_NaN()
                                                              : static_cast<float> (0.5 + 0.8 * std::sin (t * 0.0007 + (double) k));
                pans[k][(size_t) t] = c.pansHeld                ? static_cast<float> (std::sin (((t + 29 * (int) k) / 40) * 0.7 + (double) k))
                                      : k == 0 && count > 1 ? static_cast<float> (std::sin ((t / 40) * 0.7))
                                                            : static_cast<float> (1.4 * std::sin (t * 0.0003 + 2.0 * (double) k));
                if (c.pansHeld && t % 1009 == 300 + 7 * (int) k)
                    pans[k][(size_t) t] = std::numeric_limits<float>::quiet_NaN();
            }
        }
        // Every cloud of a run holds its position (stride 0) or moves it every
        // sample (1); on every sixth run the clouds take strides of their own.
        struct Run
        {
            int start, length, stride;
            bool ownStrides;
            int strideOf (size_t k) const noexcept { return ownStrides ? (int) ((k + (size_t) start) % 2) : stride; }
        };
        std::vector<Run> runs;
        for (int t = 0, i = 0; t < samples; ++i)
        {
            const int length = std::min (lengths[(size_t) i % std::size (lengths)], samples - t);
            runs.push_back ({ t, length, i % 3 == 2 ? 0 : 1, i % 6 == 1 });
            t += length;
        }
        const auto hzOf = [] (size_t run, size_t k) { return 40.0 * std::exp2 ((double) ((run * 7 + k * 11) % 60) / 12.0); };

        const auto playRuns = [&] (const RunKernel& kernel, bool alone)
        {
            const UsingRunKernel inUse (kernel);
            std::vector<Rendered> r (count);
            std::vector<std::vector<float>> left (count, std::vector<float> ((size_t) samples + 16, guard)),
                right (count, std::vector<float> ((size_t) samples + 16, guard));
            for (size_t k = 0; k < count; ++k)
            {
                r[k].cloud.reset (c.clouds[k].quality, rate);
                r[k].cloud.grainSizeMs = c.clouds[k].sizeMs;
                r[k].cloud.seed += 4099u * (unsigned) (k + 1);
                if (c.wildRecords)
                {
                    r[k].cloud.grains[6].phase = 9.5;
                    r[k].cloud.grains[6].mipLevel = 0xffffffffu;
                    r[k].cloud.grains[7].frameOffset = std::numeric_limits<float>::quiet_NaN();
                    r[k].cloud.grains[7].phaseIncrement = std::numeric_limits<double>::quiet_NaN();
                }
            }
            for (size_t i = 0; i < runs.size(); ++i)
            {
                const auto& run = runs[i];
                const auto at = (size_t) run.start;
                if (c.badPhase && i == 1)
                    r[(size_t) c.badCloud].cloud.grains[3].phase = 3.25;
                std::vector<kvane::nebulalanes::CloudRun> reads;
                for (size_t k = 0; k < count; ++k)
                {
                    if (alone)
                        for (size_t t = 0; t < (size_t) run.length; ++t)
                            r[k].cloud.render (*banks[k], hzOf (i, k), positions[k][at + t * (size_t) run.strideOf (k)], pans[k][at + t],
                                               left[k][at + t], right[k][at + t]);
                    reads.push_back ({ &r[k].cloud, banks[k].get(), hzOf (i, k), positions[k].data() + at, run.strideOf (k),
                                       pans[k].data() + at, left[k].data() + at, right[k].data() + at });
                }
                if (! alone)
                    kvane::nebulalanes::renderCloudRuns (reads.data(), (int) count, run.length);
                for (size_t k = 0; k < count; ++k)
                    EXPECT_EQ (left[k][at + (size_t) run.length], guard) << c.name << ", " << kernel.name << ": cloud " << k
                                                                         << " written past run " << i;
            }
            for (size_t k = 0; k < count; ++k)
                for (size_t t = 0; t < (size_t) samples; ++t)
                {
                    r[k].samples.push_back (left[k][t]);
                    r[k].samples.push_back (right[k][t]);
                }
            return r;
        };
        const auto expected = playRuns ({ KernelKind::scalar, false, "scalar" }, true);
        for (const auto& kernel : runKernels())
        {
            const auto got = playRuns (kernel, false);
            for (size_t k = 0; k < count; ++k)
                expectSameBits (got[k], expected[k], std::string (c.name) + ", " + kernel.name + ", cloud " + std::to_string (k));
        }
    }
}
