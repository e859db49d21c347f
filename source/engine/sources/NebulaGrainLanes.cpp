#include "engine/sources/NebulaGrainLanes.h"

#include "dsp/CpuFeatures.h"
#include "engine/sources/TableSampling.h"
#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace kvane::nebulalanes
{
static_assert (frameFloats == WavetableBank::floatsPerFrame && levelFloats == WavetableBank::tableStride);
static_assert (WavetableBank::numMipLevels == 11 && WavetableBank::tableSize == 2048,
               "the vector kernels read levels 0..10 of 2,048-sample cycles");

namespace
{
constexpr float equalPower = 0.70710677f;

#if defined(__x86_64__) || defined(_M_X64)
constexpr bool x86 = true;
#else
constexpr bool x86 = false;
#endif

using unisonlanes::KernelKind;

// Chosen once while the program starts: the audio thread only indexes this.
const GrainKernel kernels[3] = { readGrainsScalar, getGrainKernel (KernelKind::sse2), getGrainKernel (KernelKind::avx2) };

bool anyEnded (const NebulaCloud::Grain* grains, int count) noexcept
{
    for (int j = 0; j < count; ++j)
        if (grains[j].life >= 1.0)
            return true;
    return false;
}

// A run through a sample's kernel, one sample at a time.
template <GrainKernel kernel>
int readRunBySamples (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                      float* right) noexcept
{
    GrainRead read;
    read.bank = run.bank;
    read.tables = run.tables;
    read.lastFrame = run.lastFrame;
    int t = 0;
    for (; t < samples && ! anyEnded (grains, count); ++t)
    {
        read.position = run.positions[t * run.positionStride];
        read.pan = run.pans[t];
        kernel (grains, count, read, left[t], right[t]);
    }
    return t;
}

#if defined(__x86_64__) || defined(_M_X64)
const GrainRunKernel runKernels[3] = { readRunBySamples<readGrainsScalar>, readRunBySamples<readGrainsSse2>,
                                       getGrainRunKernel (KernelKind::avx2) };
#else
const GrainRunKernel runKernels[3] = { readRunBySamples<readGrainsScalar>, nullptr, nullptr };
#endif

bool wideAvailable() noexcept
{
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    // The compiler's check includes the system saving the AVX-512 registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") != 0 && __builtin_cpu_supports ("avx512f") != 0
           && __builtin_cpu_supports ("avx512vl") != 0 && __builtin_cpu_supports ("avx512bw") != 0
           && __builtin_cpu_supports ("avx512dq") != 0;
#else
    return false;
#endif
}

// Chosen once while the program starts, before any audio runs.
bool wideOn = wideAvailable();
} // namespace

GrainRunKernel getWideGrainRunKernel() noexcept { return wideAvailable() ? readGrainRunAvx512 : nullptr; }

bool useWideGrainRuns (bool on) noexcept
{
    if (on && ! wideAvailable())
        return false;
    wideOn = on;
    return true;
}

GrainRunKernel getGrainRunKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return readRunBySamples<readGrainsScalar>;
        case KernelKind::sse2:   return x86 ? readRunBySamples<readGrainsSse2> : nullptr;
        case KernelKind::avx2:   return x86 && dsp::cpuHasAvx2() ? readGrainRunAvx2 : nullptr;
    }
    return readRunBySamples<readGrainsScalar>;
}

GrainRunKernel activeGrainRunKernel() noexcept
{
    const auto kind = unisonlanes::activeKernelKind();
    if (kind == KernelKind::avx2 && wideOn)
        return readGrainRunAvx512;
    const auto kernel = runKernels[static_cast<int> (kind)];
    return kernel != nullptr ? kernel : readRunBySamples<readGrainsScalar>;
}

namespace
{
// The cloud's grains drawn (the first time) and tuned to the frequency, which
// it returns as the grains take it. Inline in every run, as it was in the
// cloud's own: a call of its own cost every short run more than its work.
[[gnu::always_inline]] inline double prepare (NebulaCloud& cloud, double baseFrequency) noexcept
{
    const double f = std::clamp (std::isfinite (baseFrequency) ? baseFrequency : 1.0, 1.0, 0.45 * cloud.rate);
    const int count = cloud.count;
    auto& grains = cloud.grains;

    if (! cloud.initialised)
    {
        for (int j = 0; j < count; ++j)
        {
            cloud.spawnGrain (grains[(std::size_t) j]);
            grains[(std::size_t) j].life = static_cast<double> (j) / count;
        }
        cloud.initialised = true;
    }

    if (f != cloud.lastFrequency)
    {
        for (int j = 0; j < count; ++j)
            cloud.tuneGrain (grains[(std::size_t) j], f);
        cloud.lastFrequency = f;
    }
    return f;
}

// A grain that has ended is drawn again first, in grain order, as each
// grain's turn would come: the draws share one seed, and nothing else passes
// from one grain to the next within a sample.
void drawEnded (NebulaCloud& cloud, double f) noexcept
{
    for (int j = 0; j < cloud.count; ++j)
    {
        auto& g = cloud.grains[(std::size_t) j];
        if (g.life >= 1.0)
        {
            cloud.spawnGrain (g);
            cloud.tuneGrain (g, f);
        }
    }
}
} // namespace

void renderCloudRun (NebulaCloud& cloud, const WavetableBank& bank, double baseFrequency, const float* positions,
                     int positionStride, const float* pans, int samples, float* left, float* right) noexcept
{
    const double f = prepare (cloud, baseFrequency);
    const int count = cloud.count;
    auto& grains = cloud.grains;

    GrainRun run;
    run.bank = &bank;
    run.positionStride = positionStride;
    const int frames = bank.getNumFrames();
    // The lanes index a bank of at most maxFrames frames with 32-bit offsets.
    const bool lanes = frames > 0 && frames <= WavetableBank::maxFrames;
    const auto kernel = lanes ? activeGrainRunKernel() : readRunBySamples<readGrainsScalar>;
    if (lanes)
    {
        run.tables = bank.getTable (0, 0);
        run.lastFrame = frames - 1;
    }
    for (int t = 0; t < samples;)
    {
        drawEnded (cloud, f);
        run.positions = positions + t * positionStride;
        run.pans = pans + t;
        int taken = 1;
        if (samples - t == 1)
        {
            // One sample (the voice's sample-by-sample path): the sample's
            // kernel, which sets up less than a run's.
            GrainRead read;
            read.bank = &bank;
            read.tables = run.tables;
            read.lastFrame = run.lastFrame;
            read.position = run.positions[0];
            read.pan = run.pans[0];
            (lanes ? activeGrainKernel() : readGrainsScalar) (grains.data(), count, read, left[t], right[t]);
        }
        else
            taken = kernel (grains.data(), count, run, samples - t, left + t, right + t);
        for (int i = t; i < t + taken; ++i)
        {
            left[i] *= cloud.normaliser;
            right[i] *= cloud.normaliser;
        }
        t += taken;
    }
}

void renderCloudRuns (const CloudRun* runs, int count, int samples) noexcept
{
    // Side by side only where every cloud's lanes would be the AVX2 kind's
    // (its own run or the AVX-512 one, which give the same bits), and for two
    // to four clouds. Where the AVX-512 run is in use, the clouds side by side
    // in the AVX2 lanes still come out faster than each cloud on its own in
    // the wider lanes: four clouds fill their lanes where one of six grains
    // fills three quarters of eight, and a sample's registers send their
    // table loads together.
    const auto own = activeGrainRunKernel();
    if (count < 2 || count > maxCloudRuns || samples < 2 || (own != readGrainRunAvx2 && own != readGrainRunAvx512))
    {
        for (int c = 0; c < count; ++c)
        {
            const auto& r = runs[c];
            renderCloudRun (*r.cloud, *r.bank, r.baseFrequency, r.positions, r.positionStride, r.pans, samples, r.left, r.right);
        }
        return;
    }
    bool together = true;
    CloudRuns joint;
    double f[maxCloudRuns];
    for (int c = 0; c < count && together; ++c)
    {
        const auto& r = runs[c];
        const int frames = r.bank->getNumFrames();
        together = r.cloud->count == 6 && frames >= 2 && frames <= WavetableBank::maxFrames;
        f[c] = prepare (*r.cloud, r.baseFrequency);
        joint.grains[c] = r.cloud->grains.data();
        joint.tables[c] = r.bank->getTable (0, 0);
        joint.lastFrame[c] = frames - 1;
        joint.positionStride[c] = r.positionStride;
        joint.normaliser[c] = r.cloud->normaliser;
    }
    int t = 0;
    if (together)
    {
        // With the AVX-512 run in use the clouds' doubles go eight to a
        // register (readCloudRunsAvx512).
        const bool wide = own == readGrainRunAvx512;
        joint.clouds = count;
        while (t < samples)
        {
            for (int c = 0; c < count; ++c)
            {
                const auto& r = runs[c];
                drawEnded (*r.cloud, f[c]);
                joint.positions[c] = r.positions + t * r.positionStride;
                joint.pans[c] = r.pans + t;
                joint.left[c] = r.left + t;
                joint.right[c] = r.right + t;
            }
            const int taken = wide ? readCloudRunsAvx512 (joint, samples - t) : readCloudRunsAvx2 (joint, samples - t);
            if (taken == 0)
                break;
            t += taken;
        }
    }
    // The rest (grains the lanes do not take) or every sample, cloud by
    // cloud: each cloud stands at sample t.
    if (t < samples)
        for (int c = 0; c < count; ++c)
        {
            const auto& r = runs[c];
            renderCloudRun (*r.cloud, *r.bank, r.baseFrequency, r.positions + t * r.positionStride, r.positionStride,
                            r.pans + t, samples - t, r.left + t, r.right + t);
        }
}

void readGrainsScalar (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    float l = 0.0f, r = 0.0f;
    for (int j = 0; j < count; ++j)
    {
        auto& g = grains[j];
        const auto u = static_cast<float> (g.life);
        const float frame = std::clamp ((u - 0.5f) * g.frameSweep + read.position + g.frameOffset, 0.0f, 1.0f);
        const float v = ui::sampleTableLinear (*read.bank, static_cast<int> (g.mipLevel), g.phase, frame);
        const float window = 16.0f * u * u * (1.0f - u) * (1.0f - u);
        const float p = std::clamp (read.pan + g.pan, -1.0f, 1.0f);
        l += (1.0f - p) * v * window * equalPower;
        r += (1.0f + p) * v * window * equalPower;

        g.phase += g.phaseIncrement;
        if (g.phase >= 1.0)
            g.phase -= std::floor (g.phase);
        g.life += g.lifeIncrement;
    }
    left = l;
    right = r;
}

GrainKernel getGrainKernel (KernelKind kind) noexcept
{
    switch (kind)
    {
        case KernelKind::scalar: return readGrainsScalar;
        case KernelKind::sse2:   return x86 ? readGrainsSse2 : nullptr;
        case KernelKind::avx2:   return x86 && dsp::cpuHasAvx2() ? readGrainsAvx2 : nullptr;
    }
    return readGrainsScalar;
}

GrainKernel activeGrainKernel() noexcept
{
    const auto kernel = kernels[static_cast<int> (unisonlanes::activeKernelKind())];
    return kernel != nullptr ? kernel : readGrainsScalar;
}

#if ! (defined(__x86_64__) || defined(_M_X64))
// Never chosen on other processors; present so the table links.
void readGrainsSse2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    readGrainsScalar (grains, count, read, left, right);
}
void readGrainsAvx2 (NebulaCloud::Grain* grains, int count, const GrainRead& read, float& left, float& right) noexcept
{
    readGrainsScalar (grains, count, read, left, right);
}
int readGrainRunAvx2 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                      float* right) noexcept
{
    return readRunBySamples<readGrainsScalar> (grains, count, run, samples, left, right);
}
int readGrainRunAvx512 (NebulaCloud::Grain* grains, int count, const GrainRun& run, int samples, float* left,
                        float* right) noexcept
{
    return readRunBySamples<readGrainsScalar> (grains, count, run, samples, left, right);
}
int readCloudRunsAvx2 (const CloudRuns&, int) noexcept { return 0; }
int readCloudRunsAvx512 (const CloudRuns&, int) noexcept { return 0; }
int readCloudPairRunsAvx2 (const CloudRuns&, int) noexcept { return 0; }
#endif
} // namespace kvane::nebulalanes
