// Per-sample cost of the grain clouds as a chord plays them: 16 voices of
// four clouds each (6 grains, the normal quality), at 96 kHz (the 2x internal
// rate), notes 36, 39, ... 81, over a bank of 64 frames whose position
// sweeps. Each iteration renders one 256-sample block voice by voice, each
// voice's four clouds sample by sample ("samples"), each cloud over the whole
// block at once ("runs"), or a voice's four clouds over the block together
// ("together", their grains side by side where the kernel has them), as a
// voice's run of samples takes them; "pairs" and "pairsAlone" are a voice of
// two clouds together and each on its own, over runs of 16 samples as the
// two-cloud presets' voices run them. The argument picks the kernel kind (0 scalar, 1 SSE2,
// 2 AVX2, 3 AVX2 with its runs through the AVX-512 kernel, which only the
// runs have); "ns_per_cloud_sample" is the figure to compare.

#include "engine/sources/NebulaCloud.h"
#include "engine/sources/NebulaGrainLanes.h"
#include "engine/sources/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 96000.0;
constexpr int blockSize = 256;
constexpr int voices = 16;
constexpr int maxCloudsPerVoice = 4;

std::shared_ptr<const kvane::WavetableBank> makeBank (int frames)
{
    kvane::WavetableBank::Frames list;
    for (int f = 0; f < frames; ++f)
    {
        std::vector<float> frame ((size_t) kvane::WavetableBank::tableSize);
        for (int k = 0; k < kvane::WavetableBank::tableSize; ++k)
        {
            const double x = 6.283185307179586 * k / kvane::WavetableBank::tableSize;
            frame[(size_t) k] = static_cast<float> (0.7 * std::sin (x) + 0.3 * (f + 1.0) / frames * std::sin ((f + 2) * x));
        }
        list.push_back (frame);
    }
    return kvane::WavetableBank::createFromFrames (list, "bench grains");
}

enum class Mode
{
    samples,
    runs,
    together
};

void BM_NebulaChord (benchmark::State& state, Mode mode, int cloudsPerVoice, int runLength)
{
    const bool wide = state.range (0) == 3;
    const auto kind = wide ? kvane::unisonlanes::KernelKind::avx2 : static_cast<kvane::unisonlanes::KernelKind> (state.range (0));
    if (kvane::nebulalanes::getGrainKernel (kind) == nullptr || (wide && kvane::nebulalanes::getWideGrainRunKernel() == nullptr))
    {
        state.SkipWithError ("this processor lacks the kernel");
        return;
    }
    const auto before = kvane::unisonlanes::activeKernelKind();
    kvane::unisonlanes::useKernel (kind);
    kvane::nebulalanes::useWideGrainRuns (wide);
    const auto bank = makeBank (64);
    std::vector<kvane::NebulaCloud> clouds ((size_t) (voices * cloudsPerVoice));
    for (size_t i = 0; i < clouds.size(); ++i)
    {
        clouds[i].reset (1, rate);
        clouds[i].seed += 8191u * static_cast<unsigned> (i);
    }
    long t = 0;
    for (auto _ : state)
    {
        for (int v = 0; v < voices; ++v)
        {
            const double hz = 440.0 * std::exp2 ((36 + 3 * v - 69) / 12.0);
            if (mode == Mode::together)
            {
                std::array<float, blockSize> positions;
                std::array<std::array<float, blockSize>, maxCloudsPerVoice> pans, left, right;
                std::array<kvane::nebulalanes::CloudRun, maxCloudsPerVoice> reads;
                for (int i = 0; i < blockSize; ++i)
                    positions[(size_t) i] = static_cast<float> (0.5 + 0.4 * std::sin ((double) (t + i) * 1.0e-4));
                for (int k = 0; k < cloudsPerVoice; ++k)
                {
                    const auto c = (size_t) k;
                    pans[c].fill (0.1f * (float) k);
                    reads[c] = { &clouds[(size_t) (v * cloudsPerVoice + k)], bank.get(), hz, positions.data(), 1, pans[c].data(),
                                 left[c].data(), right[c].data() };
                }
                for (int at = 0; at < blockSize; at += runLength)
                {
                    for (int k = 0; k < cloudsPerVoice; ++k)
                    {
                        const auto c = (size_t) k;
                        reads[c].positions = positions.data() + at;
                        reads[c].pans = pans[c].data() + at;
                        reads[c].left = left[c].data() + at;
                        reads[c].right = right[c].data() + at;
                    }
                    kvane::nebulalanes::renderCloudRuns (reads.data(), cloudsPerVoice, runLength);
                }
                benchmark::DoNotOptimize (left.data());
                benchmark::DoNotOptimize (right.data());
                continue;
            }
            if (mode == Mode::runs)
            {
                std::array<float, blockSize> positions, pans, left, right;
                for (int i = 0; i < blockSize; ++i)
                    positions[(size_t) i] = static_cast<float> (0.5 + 0.4 * std::sin ((double) (t + i) * 1.0e-4));
                for (int k = 0; k < cloudsPerVoice; ++k)
                {
                    pans.fill (0.1f * (float) k);
                    for (int at = 0; at < blockSize; at += runLength)
                        kvane::nebulalanes::renderCloudRun (clouds[(size_t) (v * cloudsPerVoice + k)], *bank, hz, positions.data() + at, 1,
                                                            pans.data() + at, runLength, left.data() + at, right.data() + at);
                    benchmark::DoNotOptimize (left.data());
                    benchmark::DoNotOptimize (right.data());
                }
                continue;
            }
            for (int i = 0; i < blockSize; ++i)
            {
                const auto position = static_cast<float> (0.5 + 0.4 * std::sin ((double) (t + i) * 1.0e-4));
                for (int k = 0; k < cloudsPerVoice; ++k)
                {
                    float left = 0.0f, right = 0.0f;
                    clouds[(size_t) (v * cloudsPerVoice + k)].render (*bank, hz, position, 0.1f * (float) k, left, right);
                    benchmark::DoNotOptimize (left);
                    benchmark::DoNotOptimize (right);
                }
            }
        }
        t += blockSize;
    }
    kvane::unisonlanes::useKernel (before);
    kvane::nebulalanes::useWideGrainRuns (kvane::nebulalanes::getWideGrainRunKernel() != nullptr);
    const double cloudSamples = static_cast<double> (state.iterations()) * voices * cloudsPerVoice * blockSize;
    state.counters["ns_per_cloud_sample"] = benchmark::Counter (cloudSamples * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE (BM_NebulaChord, samples, Mode::samples, 4, blockSize)->Arg (0)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (BM_NebulaChord, runs, Mode::runs, 4, blockSize)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (BM_NebulaChord, together, Mode::together, 4, blockSize)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (BM_NebulaChord, pairsAlone, Mode::runs, 2, 16)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (BM_NebulaChord, pairs, Mode::together, 2, 16)->Arg (2)->Arg (3)->Unit (benchmark::kMicrosecond);
} // namespace
