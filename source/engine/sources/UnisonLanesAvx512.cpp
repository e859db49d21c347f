// The AVX-512 runs of three to eight unison copies: sixteen copy-samples a
// step, two samples of up to eight copies or four samples of up to four. Each
// lane's two neighbouring table samples come as one 64-bit element of a
// gather (eight lanes a gather), and two permutes sort sixteen such pairs into
// the first and second samples; the AVX2 form builds the same registers from
// single loads and blends, which left its vector ports the bound of a run.
//
// Built with AVX-512 for this file alone and chosen at start-up only on a
// processor that has it. No FMA: every lane must give the scalar read's two
// roundings bit for bit. The file calls no inline function it shares with
// other files (its helpers are in an unnamed namespace).

#include "engine/sources/UnisonLanesWide.h"

#if defined(__x86_64__) || defined(_M_X64)
 #include "engine/sources/UnisonLanesAvx512Ops.h"

 #include <immintrin.h>

namespace kvane::unisonlanes
{
namespace
{
// Five to eight copies: a row's phases in one register of eight doubles, two
// rows a step. The steps are plain sums, taken again with the wrap only when
// the later one reaches 2,048: the increment is never negative, so the sums
// never fall, and below 2,048 no step wrapped. Lanes at or beyond n stand at
// phase 0 with no step (so they read inside the table) and give 0.
template <Read read, bool full>
void runEight (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const __m512d size = _mm512_set1_pd (2048.0);
    const auto keep = static_cast<__mmask8> ((1u << n) - 1u);
    const auto keepRows = static_cast<__mmask16> (keep | keep << 8);
    const __m512d held = _mm512_loadu_pd (lanes.phase);
    __m512d x = _mm512_maskz_mul_pd (keep, held, size);
    const __m512d d = _mm512_maskz_mul_pd (keep, _mm512_loadu_pd (lanes.increment), size);
    const __m512d base = levelBase (_mm256_loadu_si256 (reinterpret_cast<const __m256i*> (lanes.levelOffset)));
    const void* tableA = gatherBase (frames.tables + frames.offsetA);
    const void* tableB = gatherBase (frames.tables + frames.offsetB);
    const __m512 blend = _mm512_set1_ps (frames.blend);

    for (int t = 0; t < count; t += 2)
    {
        __m512d second = _mm512_add_pd (x, d);
        __m512d third = _mm512_add_pd (second, d);
        if (_mm512_cmp_pd_mask (third, size, _CMP_GE_OQ) != 0)
        {
            second = stepPd (x, d, size);
            third = stepPd (second, d, size);
        }
        __m512 samples = readSixteen<read> (tableA, tableB, readsOf (x, base), readsOf (second, base), blend);
        if constexpr (! full)
            samples = _mm512_maskz_mov_ps (keepRows, samples);
        float* row = out + t * maxLanes;
        if (t + 1 == count)
        {
            _mm256_storeu_ps (row, _mm512_castps512_ps256 (samples));
            x = second; // a run of odd length ends after its first sample
            break;
        }
        _mm512_storeu_ps (row, samples);
        x = third;
    }
    endRun (lanes, n, x, held, out + (count - 1) * maxLanes);
}

// One step of four carried phases, as stepPd: the sum, less 2,048 when that
// difference is not negative.
inline __m256d stepFour (__m256d x, __m256d d, __m256d size) noexcept
{
    const __m256d next = _mm256_add_pd (x, d);
    const __m256d less = _mm256_sub_pd (next, size);
    return _mm256_blendv_pd (less, next, less);
}

// Three or four copies, four samples a step: each copy's phases stepped in
// one register of four doubles (the chain of sums that bounds a short run
// takes the narrower additions' shorter latency), two samples' phases then
// side by side in one register of eight, [sample t | sample t + 1]. The steps
// are plain sums, taken again with the wrap only when the last reaches 2,048
// (see runEight). Lanes at or beyond n stand at phase 0 with no step and
// give 0.
//
// The phases run a step ahead of the reads: a step's reads wait on phases
// found an iteration before, so the processor's queue holds work it can
// start, and the chain of sums (four additions a step, each waiting on the
// last) runs beside the reads instead of holding each step's back. (Two steps
// ahead measured no better.)
//
// Each row gets the copies' samples and four zeros, as two stores of four
// floats: a quarter of a register goes to memory by a store alone, where
// sorting rows into whole registers took a shuffle each, on the port the
// gathers' sorting and the conversions already crowd.
template <Read read, bool full>
void runFour (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    const __m256d size = _mm256_set1_pd (2048.0);
    const auto keep = static_cast<__mmask16> ((1u << n) - 1u);
    const auto keepRows = static_cast<__mmask16> (keep | keep << 4 | keep << 8 | keep << 12);
    const __m128i keepInt = _mm_cmpgt_epi32 (_mm_set1_epi32 (n), _mm_setr_epi32 (0, 1, 2, 3));
    const __m256d keepPd = _mm256_castsi256_pd (_mm256_cvtepi32_epi64 (keepInt));
    const __m256d held = _mm256_loadu_pd (lanes.phase);
    __m256d x = _mm256_and_pd (keepPd, _mm256_mul_pd (held, size));
    const __m256d d = _mm256_and_pd (keepPd, _mm256_mul_pd (_mm256_loadu_pd (lanes.increment), size));
    const __m128i level4 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (lanes.levelOffset));
    const __m512d base = levelBase (_mm256_set_m128i (level4, level4));
    const void* tableA = gatherBase (frames.tables + frames.offsetA);
    const void* tableB = gatherBase (frames.tables + frames.offsetB);
    const __m512 blend = _mm512_set1_ps (frames.blend);
    const __m128 zero = _mm_setzero_ps();

    // A step's phases, [t | t + 1] and [t + 2 | t + 3], x moving on four samples.
    struct Step
    {
        __m512d early, late;
    };
    const auto step = [&x, d, size]
    {
        __m256d x1 = _mm256_add_pd (x, d);
        __m256d x2 = _mm256_add_pd (x1, d);
        __m256d x3 = _mm256_add_pd (x2, d);
        __m256d x4 = _mm256_add_pd (x3, d);
        if (_mm256_movemask_pd (_mm256_cmp_pd (x4, size, _CMP_GE_OQ)) != 0)
        {
            x1 = stepFour (x, d, size);
            x2 = stepFour (x1, d, size);
            x3 = stepFour (x2, d, size);
            x4 = stepFour (x3, d, size);
        }
        const Step s { _mm512_insertf64x4 (_mm512_castpd256_pd512 (x), x1, 1), _mm512_insertf64x4 (_mm512_castpd256_pd512 (x2), x3, 1) };
        x = x4;
        return s;
    };

    // The step past the run's end is taken but never read: harmless sums.
    Step now = step();
    for (int t = 0;; t += 4)
    {
        const Step next = step();
        __m512 samples = readSixteen<read> (tableA, tableB, readsOf (now.early, base), readsOf (now.late, base), blend);
        if constexpr (! full)
            samples = _mm512_maskz_mov_ps (keepRows, samples);
        float* row = out + t * maxLanes;
        const auto store = [row, samples, zero]<int s>
        {
            _mm_storeu_ps (row + s * maxLanes, _mm512_extractf32x4_ps (samples, s));
            _mm_storeu_ps (row + s * maxLanes + 4, zero);
        };
        store.template operator()<0>();
        const int left = count - t;
        if (left > 4)
        {
            store.template operator()<1>();
            store.template operator()<2>();
            store.template operator()<3>();
            now = next;
            continue;
        }
        // The last step: the phases after the run's last sample.
        __m256d last;
        if (left == 4)
        {
            store.template operator()<1>();
            store.template operator()<2>();
            store.template operator()<3>();
            last = _mm512_castpd512_pd256 (next.early);
        }
        else if (left == 1)
            last = _mm512_extractf64x4_pd (now.early, 1);
        else
        {
            store.template operator()<1>();
            if (left == 3)
            {
                store.template operator()<2>();
                last = _mm512_extractf64x4_pd (now.late, 1);
            }
            else
                last = _mm512_castpd512_pd256 (now.late);
        }
        // Whole-register stores (see endRun), copies n..3 kept.
        _mm256_storeu_pd (lanes.phase, _mm256_blendv_pd (held, _mm256_mul_pd (last, _mm256_set1_pd (1.0 / 2048.0)), keepPd));
        const __m128 outputs = _mm_blendv_ps (_mm_loadu_ps (lanes.lastOutput), _mm_loadu_ps (row + (left - 1) * maxLanes),
                                              _mm_castsi128_ps (keepInt));
        _mm_storeu_ps (lanes.lastOutput, outputs);
        break;
    }
}
} // namespace

void renderRunAvx512 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    if (count <= 0 || n < 3 || n > maxLanes || ! staysInRange (lanes, n))
    {
        renderRunAvx2 (lanes, n, frames, count, out);
        return;
    }
    const auto run = [&]<Read read>
    {
        if (n == 4)
            runFour<read, true> (lanes, n, frames, count, out);
        else if (n < 4)
            runFour<read, false> (lanes, n, frames, count, out);
        else if (n == maxLanes)
            runEight<read, true> (lanes, n, frames, count, out);
        else
            runEight<read, false> (lanes, n, frames, count, out);
    };
    // The blend's sign bit clear and below infinity: +0 or above, finite.
    const auto blendBits = static_cast<std::uint32_t> (_mm_cvtsi128_si32 (_mm_castps_si128 (_mm_set_ss (frames.blend))));
    if (frames.offsetB != frames.offsetA)
        run.template operator()<Read::twoFrames>();
    else if (blendBits < 0x7f800000u)
        run.template operator()<Read::oneFramePlainBlend>();
    else
        run.template operator()<Read::oneFrame>();
}
} // namespace kvane::unisonlanes

#else
namespace kvane::unisonlanes
{
// Never chosen on other processors; present so the engine links.
void renderRunAvx512 (CopyLanes& lanes, int n, const FramePair& frames, int count, float* out) noexcept
{
    renderRunScalar (lanes, n, frames, count, out);
}
} // namespace kvane::unisonlanes
#endif
