// The AVX2 ramp kernel: a ramp of samples in two passes. The first steps
// every copy's carried phase through the ramp into a buffer, sample after
// sample (the phases do not depend on the frames). The second reads the
// tables eight buffered phases at a time, each with its own sample's frame
// pair: one sample of five to eight copies, two of three or four, four of two
// or eight of one, so few copies still fill the register.
//
// Each lane is the scalar read's own arithmetic in the same order and
// precision, so it gives the scalar result bit for bit. Built with -mavx2 for
// this file alone and chosen at start-up only on a processor that has AVX2;
// no FMA, and no inline function shared with other files (its own helpers
// are in an unnamed namespace), as in the run kernel's file.

#include "engine/sources/UnisonRampLanes.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
constexpr int maxEntries = maxRampSamples * maxLanes;

// The phases of copies 0..W-1 at each sample of the ramp, carried times 2,048,
// sample t's at xs[t * W ..]; entries past the ramp up to a multiple of eight
// hold 0. Copies at or beyond n stand at 0 with no step. The steps are the
// run's: the sum, less 2,048 once it reaches 2,048; the rare wrap is checked
// off the sum's chain.
template <int W>
void stepPhases (CopyLanes& lanes, int n, int count, double* xs) noexcept
{
    const int entries = count * W;
    const int padded = (entries + 7) & ~7;
    if constexpr (W >= 4)
    {
        constexpr int H = W / 4;
        const __m256d size = _mm256_set1_pd (2048.0);
        __m256d x[H], d[H];
        for (int h = 0; h < H; ++h)
        {
            const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n - 4 * h), _mm_setr_epi32 (0, 1, 2, 3));
            const __m256d keep = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
            x[h] = _mm256_and_pd (keep, _mm256_mul_pd (_mm256_load_pd (lanes.phase + 4 * h), size));
            d[h] = _mm256_and_pd (keep, _mm256_mul_pd (_mm256_load_pd (lanes.increment + 4 * h), size));
        }
        for (int t = 0; t < count; ++t)
        {
            __m256d next[H];
            int reached = 0;
            for (int h = 0; h < H; ++h)
            {
                _mm256_store_pd (xs + t * W + 4 * h, x[h]);
                next[h] = _mm256_add_pd (x[h], d[h]);
                reached |= _mm256_movemask_pd (_mm256_cmp_pd (next[h], size, _CMP_GE_OQ));
            }
            if (reached != 0)
                for (int h = 0; h < H; ++h)
                {
                    const __m256d less = _mm256_sub_pd (next[h], size);
                    next[h] = _mm256_blendv_pd (less, next[h], less); // negative: still below 2,048
                }
            for (int h = 0; h < H; ++h)
                x[h] = next[h];
        }
        for (int e = entries; e < padded; e += 4)
            _mm256_store_pd (xs + e, _mm256_setzero_pd());
        alignas (32) double carried[W];
        for (int h = 0; h < H; ++h)
            _mm256_store_pd (carried + 4 * h, x[h]);
        for (int c = 0; c < n; ++c)
            lanes.phase[c] = carried[c] * (1.0 / 2048.0);
    }
    else
    {
        double x[W], d[W];
        for (int c = 0; c < W; ++c)
        {
            x[c] = lanes.phase[c] * 2048.0;
            d[c] = lanes.increment[c] * 2048.0;
        }
        for (int t = 0; t < count; ++t)
            for (int c = 0; c < W; ++c)
            {
                xs[t * W + c] = x[c];
                const double next = x[c] + d[c];
                x[c] = next >= 2048.0 ? next - 2048.0 : next;
            }
        for (int e = entries; e < padded; ++e)
            xs[e] = 0.0;
        for (int c = 0; c < W; ++c)
            lanes.phase[c] = x[c] * (1.0 / 2048.0);
    }
}

// The sample pairs (t[i], t[i + 1]) of eight lanes, sorted into the first and
// the second samples of the lanes.
inline void pairsOf (const float* tables, const std::int32_t* at, __m256& first, __m256& second) noexcept
{
    const auto load = [tables] (std::int32_t i)
    { return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (tables + i))); };
    // Lanes 0 1 | 4 5 in one register and 2 3 | 6 7 in the other, so the
    // in-half shuffles leave the samples in lane order.
    const __m256 low = _mm256_set_m128 (_mm_movelh_ps (load (at[4]), load (at[5])), _mm_movelh_ps (load (at[0]), load (at[1])));
    const __m256 high = _mm256_set_m128 (_mm_movelh_ps (load (at[6]), load (at[7])), _mm_movelh_ps (load (at[2]), load (at[3])));
    first = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0));
    second = _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1));
}

// Lane l of a register holds copy l % W of sample l / W of its eight entries.
template <int W>
void rampOf (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    alignas (32) double xs[maxEntries + 8];
    stepPhases<W> (lanes, n, count, xs);

    const __m256i laneCopy = _mm256_setr_epi32 (0 % W, 1 % W, 2 % W, 3 % W, 4 % W, 5 % W, 6 % W, 7 % W);
    const __m256i laneSample = _mm256_setr_epi32 (0 / W, 1 / W, 2 / W, 3 / W, 4 / W, 5 / W, 6 / W, 7 / W);
    const __m256i level = _mm256_permutevar8x32_epi32 (_mm256_load_si256 (reinterpret_cast<const __m256i*> (lanes.levelOffset)), laneCopy);
    // Copies at or beyond n give 0.
    const __m256 keep = _mm256_castsi256_ps (_mm256_cmpgt_epi32 (_mm256_set1_epi32 (n), laneCopy));
    constexpr int samplesPerRegister = 8 / W;

    for (int e = 0; e < count * W; e += 8)
    {
        const int t0 = e / W;
        const __m256d x0 = _mm256_load_pd (xs + e);
        const __m256d x1 = _mm256_load_pd (xs + e + 4);
        // Index and fraction: i = trunc x, f = x - i (x is below 2,048).
        const __m128i i0 = _mm256_cvttpd_epi32 (x0);
        const __m128i i1 = _mm256_cvttpd_epi32 (x1);
        const __m256 f = _mm256_set_m128 (_mm256_cvtpd_ps (_mm256_sub_pd (x1, _mm256_cvtepi32_pd (i1))),
                                          _mm256_cvtpd_ps (_mm256_sub_pd (x0, _mm256_cvtepi32_pd (i0))));
        const __m256i index = _mm256_add_epi32 (_mm256_set_m128i (i1, i0), level);
        const auto perSample = [&] (const std::int32_t* offsets)
        {
            return _mm256_permutevar8x32_epi32 (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (offsets + t0)), laneSample);
        };
        const __m256i atA = _mm256_add_epi32 (index, perSample (frames.offsetA));
        const __m256i atB = _mm256_add_epi32 (index, perSample (frames.offsetB));
        const __m256 blend = _mm256_permutevar8x32_ps (_mm256_loadu_ps (frames.blend + t0), laneSample);

        alignas (32) std::int32_t at[2][8];
        _mm256_store_si256 (reinterpret_cast<__m256i*> (at[0]), atA);
        __m256 a0, a1;
        pairsOf (frames.tables, at[0], a0, a1);
        const __m256 a = _mm256_add_ps (a0, _mm256_mul_ps (_mm256_sub_ps (a1, a0), f));
        // Where every lane's B is its A, the reads of B would give A's bits.
        __m256 b = a;
        if (_mm256_movemask_ps (_mm256_castsi256_ps (_mm256_cmpeq_epi32 (atA, atB))) != 0xff)
        {
            _mm256_store_si256 (reinterpret_cast<__m256i*> (at[1]), atB);
            __m256 b0, b1;
            pairsOf (frames.tables, at[1], b0, b1);
            b = _mm256_add_ps (b0, _mm256_mul_ps (_mm256_sub_ps (b1, b0), f));
        }
        const __m256 samples = _mm256_and_ps (keep, _mm256_add_ps (a, _mm256_mul_ps (_mm256_sub_ps (b, a), blend)));

        // Rows: the copies' samples, then zeros.
        float* const rows = out + t0 * maxLanes;
        const int valid = count - t0 < samplesPerRegister ? count - t0 : samplesPerRegister;
        if constexpr (W == 8)
        {
            _mm256_storeu_ps (rows, samples);
        }
        else if constexpr (W == 4)
        {
            _mm256_storeu_ps (rows, _mm256_zextps128_ps256 (_mm256_castps256_ps128 (samples)));
            if (valid == 2)
                _mm256_storeu_ps (rows + maxLanes, _mm256_zextps128_ps256 (_mm256_extractf128_ps (samples, 1)));
        }
        else
        {
            alignas (32) float row[8];
            _mm256_store_ps (row, samples);
            for (int s = 0; s < valid; ++s)
            {
                const __m128 copies = W == 1 ? _mm_load_ss (row + s)
                                             : _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (row + 2 * s)));
                _mm256_storeu_ps (rows + s * maxLanes, _mm256_zextps128_ps256 (copies));
            }
        }
    }

    const float* lastRow = out + (count - 1) * maxLanes;
    for (int c = 0; c < n; ++c)
        lanes.lastOutput[c] = lastRow[c];
}

// runStaysInRange here, inline (see the run kernel's staysInRange).
inline bool staysInRange (const CopyLanes& lanes, int n) noexcept
{
    bool inRange = true;
    for (int c = 0; c < n; ++c)
        inRange &= (lanes.phase[c] >= 0.0) & (lanes.phase[c] < 1.0) & (lanes.increment[c] >= 0.0) & (lanes.increment[c] < 1.0);
    return inRange;
}
} // namespace

void renderRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept
{
    if (count <= 0)
        return;
    if (n <= 0 || ! staysInRange (lanes, n))
    {
        renderRampLanes (lanes, n > 0 ? n : 0, frames, count, out);
        return;
    }
    if (n == 1)
        rampOf<1> (lanes, n, frames, count, out);
    else if (n == 2)
        rampOf<2> (lanes, n, frames, count, out);
    else if (n <= 4)
        rampOf<4> (lanes, n, frames, count, out);
    else
        rampOf<8> (lanes, n, frames, count, out);
}
} // namespace kvane::unisonlanes
#endif
