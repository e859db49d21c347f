// Building one user wavetable bank from decoded frames, as loading or randomly
// picking a user table does on the message thread: 1, 4 and 256 frames of
// 2,048 samples each.

#include "engine/sources/WavetableBank.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace
{
void WavetableBankBuild (benchmark::State& state)
{
    const int count = static_cast<int> (state.range (0));
    kvane::WavetableBank::Frames frames;
    std::uint32_t seed = 12345u;
    for (int f = 0; f < count; ++f)
    {
        std::vector<float> frame (2048);
        for (auto& v : frame)
        {
            seed = seed * 1664525u + 1013904223u;
            v = static_cast<float> (static_cast<std::int32_t> (seed)) / 2147483648.0f;
        }
        frames.push_back (std::move (frame));
    }

    for (auto _ : state)
    {
        auto bank = kvane::WavetableBank::createFromFrames (frames, "Bench");
        benchmark::DoNotOptimize (bank.get());
    }
}
} // namespace

BENCHMARK (WavetableBankBuild)->Arg (1)->Arg (4)->Arg (256)->Unit (benchmark::kMicrosecond);
