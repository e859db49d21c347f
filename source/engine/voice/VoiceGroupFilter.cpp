#include "engine/voice/VoiceGroupFilter.h"

#include "dsp/CpuFeatures.h"

#include <algorithm>
#include <array>

namespace kvane::voicegroupfilter
{
namespace
{
bool cpuHasAvx512() noexcept
{
#if (defined(__x86_64__) || defined(_M_X64)) && (defined(__GNUC__) || defined(__clang__))
    // The compiler's check includes the system saving the AVX-512 registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f") != 0;
#else
    return false;
#endif
}

int findWidestWidth() noexcept
{
    if (cpuHasAvx512())
        return 4;
    return dsp::cpuHasAvx2() ? 2 : 0;
}

const int widest = findWidestWidth();
// Two voices at a time even where four fit: a group's voices render their
// sources one after another before their filters run, and with four the
// first voice's state has left the cache by then (measured slower at 16 and
// 64 voices; bench VoiceGroups compares the widths).
int widthInUse = std::min (widest, 2);
} // namespace

int width() noexcept { return widthInUse; }
int widestWidth() noexcept { return widest; }

bool useWidth (int newWidth) noexcept
{
    if (! (newWidth == 0 || (newWidth == 2 && widest >= 2) || (newWidth == 4 && widest == 4)))
        return false;
    widthInUse = newWidth;
    return true;
}

void run (const Kind& kind, const Lane* const* lanes, int n, int count) noexcept
{
    const int w = widthInUse;
    if (n < 2 || n > w || count <= 0)
        return;
    const auto kernel = [&kind, w] (const Lane* const* parts, int m) noexcept
    {
        if (w == 4)
            runAvx512 (kind, parts, m);
        else
            runAvx2 (kind, parts, m);
    };

    constexpr int maxSamples = 128;
    // A full group over a stretch the kernels take at once (the usual case)
    // goes as it is.
    if (n == w && count <= maxSamples)
    {
        kernel (lanes, count);
        return;
    }

    // A group of fewer voices than the register holds fills the rest with a
    // lane at rest: lane 0's settings, zero state and zero inputs (read with
    // no stride), which keeps +0 everywhere and never asks for a chunk to run
    // again; its outputs go to a sink.
    alignas (16) const float zeros[4] {};
    alignas (16) float sink[2][maxSamples];
    float state[4][4] {};
    Lane rest;
    if (n < w)
    {
        rest = *lanes[0];
        rest.in = zeros;
        rest.direct = zeros;
        rest.stride = 0;
        rest.first.s1 = state[0];
        rest.first.s2 = state[1];
        rest.second.s1 = state[2];
        rest.second.s2 = state[3];
    }

    for (int start = 0; start < count; start += maxSamples)
    {
        const int m = std::min (maxSamples, count - start);
        std::array<Lane, maxVoices> part;
        std::array<const Lane*, maxVoices> parts {};
        for (int v = 0; v < w; ++v)
        {
            auto& p = part[(std::size_t) v];
            if (v < n)
            {
                p = *lanes[v];
                p.in += (long) start * p.stride;
                p.direct += (long) start * p.stride;
                p.left += start;
                p.right += start;
            }
            else
            {
                p = rest;
                p.left = sink[0];
                p.right = sink[1];
            }
            parts[(std::size_t) v] = &p;
        }
        kernel (parts.data(), m);
    }
}
} // namespace kvane::voicegroupfilter
