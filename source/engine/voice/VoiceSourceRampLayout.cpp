// What a sources' run records sample by sample, laid out at its end as the
// renders read it. A sample that joins a ramp leaves its four oscillators'
// positions and warp amounts with one store each (SourceRun::positionsAt,
// warpsAt), and its clouds' pans only when they move (SourceRun::cloudPans);
// here they become the rows of each oscillator and cloud, four samples at a
// time. Only the layout changes: every value is the one the sample left.

#include "engine/voice/SynthVoice.h"

#include <xmmintrin.h>

#include <algorithm>
#include <bit>

namespace kvane
{
namespace
{
// at: each sample's four values; rows: four rows of a value a sample (both
// indexed as std::arrays of them).
template <typename At, typename Rows>
void transposeRun (const At& at, const Rows& rows, int count) noexcept
{
    const auto n = static_cast<std::size_t> (count);
    std::size_t t = 0;
    for (; t + 4 <= n; t += 4)
    {
        __m128 a = _mm_loadu_ps (at[t].data()), b = _mm_loadu_ps (at[t + 1].data()), c = _mm_loadu_ps (at[t + 2].data()),
               d = _mm_loadu_ps (at[t + 3].data());
        _MM_TRANSPOSE4_PS (a, b, c, d);
        _mm_storeu_ps (rows[0].data() + t, a);
        _mm_storeu_ps (rows[1].data() + t, b);
        _mm_storeu_ps (rows[2].data() + t, c);
        _mm_storeu_ps (rows[3].data() + t, d);
    }
    for (; t < n; ++t)
        for (std::size_t k = 0; k < 4; ++k)
            rows[k][t] = at[t][k];
}
} // namespace

void SynthVoice::layOutRamp (int count, bool warps) noexcept
{
    auto& run = sourceRun;
    transposeRun (run.positionsAt, run.positions, count);
    if (warps)
        transposeRun (run.warpsAt, run.warps, count);
}

void SynthVoice::layOutCloudPans (int end) noexcept
{
    auto& run = sourceRun;
    if (run.pansFrom >= end)
        return;
    const auto from = static_cast<std::size_t> (run.pansFrom);
    const auto to = static_cast<std::size_t> (end);
    for (unsigned p = run.cloudPlan; p != 0; p &= p - 1)
    {
        const auto k = static_cast<std::size_t> (std::countr_zero (p));
        std::fill (run.cloudLeft[k].begin() + static_cast<std::ptrdiff_t> (from),
                   run.cloudLeft[k].begin() + static_cast<std::ptrdiff_t> (to), run.cloudPans[k]);
    }
    run.pansFrom = end;
}
} // namespace kvane
