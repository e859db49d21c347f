#pragma once

// The voice's own AVX2 run (voicefilterdrive::runVoiceAvx2), included only by
// the files built for AVX2 that instantiate it, a few drive styles each
// (VoiceRunAvx2*.cpp): each style's loops are many and large, and one file
// holding them all took the compiler minutes. Internal linkage, as in
// VoiceDriveAvx2Ops.h.

#include "dsp/FloatPairs.h"
#include "engine/voice/VoiceDecimation.h"
#include "engine/voice/VoiceDriveAvx2Ops.h"
#include "engine/voice/VoiceFilterDrive.h"
#include "engine/voice/VoiceGroupFilter.h"
#include "engine/voice/VoiceSectionAvx2Ops.h"
#include "engine/voice/VoiceStageShape.h"

#include <immintrin.h>

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kvane::voicefilterdrive
{

// The voice's own parallel run (see runVoiceAvx2): the plain loop of
// VoiceFilterQuad::runPlain with its mixdown, the drive of the next four
// samples interleaved with the sections of these four.
namespace
{

// Constants, not calls: unoptimised, the std::numeric_limits functions are
// shared inline functions, and this file's copies of them are VEX-encoded.
constexpr float largestFloat = std::numeric_limits<float>::max();
constexpr float infiniteFloat = std::numeric_limits<float>::infinity();

Q qabs (Q a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
Q qzeroBits (Q bits) noexcept { return _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (bits), _mm_setzero_si128())); }
Q qgreaterOrEqual (Q a, Q b) noexcept { return _mm_cmp_ps (a, b, _CMP_GE_OS); }
Q qlessOrEqual (Q a, Q b) noexcept { return _mm_cmp_ps (a, b, _CMP_LE_OS); }

// One state-variable section on the four lanes, as runPlain's Section runs it
// where no lane passes: process with the flushes, processWatched without.
template <bool lowPassOnly>
struct VoiceSection
{
    Q s1, s2, a1, a2, a3, k, lowPass, highPass, bandPass, notch, peak, twoA1, twoA2, twoA3;

    explicit VoiceSection (const voicegroupfilter::Section& s) noexcept
        : s1 (_mm_loadu_ps (s.s1)), s2 (_mm_loadu_ps (s.s2)), a1 (_mm_loadu_ps (s.a1)), a2 (_mm_loadu_ps (s.a2)),
          a3 (_mm_loadu_ps (s.a3)), k (_mm_loadu_ps (s.k)), lowPass (qmask (s.lowPass)), highPass (qmask (s.highPass)),
          bandPass (qmask (s.bandPass)), notch (qmask (s.notch)), peak (qmask (s.peak)),
          twoA1 (_mm_mul_ps (qset (2.0f), a1)), twoA2 (_mm_mul_ps (qset (2.0f), a2)), twoA3 (_mm_mul_ps (qset (2.0f), a3))
    {
    }

    void storeState (const voicegroupfilter::Section& s) const noexcept
    {
        _mm_storeu_ps (s.s1, s1);
        _mm_storeu_ps (s.s2, s2);
    }

    Q coefficientsFit() const noexcept
    {
        const Q low = qset (0x1p-40f), high = qset (2.0f);
        const auto within = [&] (Q a) { return _mm_and_ps (qgreaterOrEqual (a, low), qlessOrEqual (a, high)); };
        return _mm_and_ps (_mm_and_ps (within (a1), within (a2)), within (a3));
    }

    Q fitsState() const noexcept
    {
        const Q least = qset (0x1p-64f), largest = qset (largestFloat);
        const Q b1 = qabs (s1), b2 = qabs (s2);
        return _mm_and_ps (_mm_and_ps (_mm_and_ps (qgreaterOrEqual (b1, least), qlessOrEqual (b1, largest)),
                                       qgreaterOrEqual (b2, least)),
                           qlessOrEqual (b2, largest));
    }

    Q respond (Q xs, Q band, Q low) const noexcept
    {
        return sectionResponse<lowPassOnly> (xs, band, low, k, lowPass, highPass, bandPass, notch, peak);
    }

    Q process (Q xs) noexcept
    {
        const Q band = _mm_add_ps (_mm_mul_ps (a1, s1), _mm_mul_ps (a2, _mm_sub_ps (xs, s2)));
        const Q low = _mm_add_ps (_mm_add_ps (s2, _mm_mul_ps (a2, s1)), _mm_mul_ps (a3, _mm_sub_ps (xs, s2)));
        s1 = qflush (_mm_sub_ps (_mm_mul_ps (qset (2.0f), band), s1));
        s2 = qflush (_mm_sub_ps (_mm_mul_ps (qset (2.0f), low), s2));
        return respond (xs, band, low);
    }

    Q processWatched (Q xs, Q& smallest) noexcept
    {
        const Q dx = _mm_sub_ps (xs, s2);
        const Q twoBand = _mm_add_ps (_mm_mul_ps (twoA1, s1), _mm_mul_ps (twoA2, dx));
        const Q twoLow = _mm_add_ps (_mm_add_ps (_mm_add_ps (s2, s2), _mm_mul_ps (twoA2, s1)), _mm_mul_ps (twoA3, dx));
        smallest = _mm_min_ps (_mm_min_ps (qabs (s1), qabs (s2)), _mm_min_ps (qabs (dx), smallest));
        s1 = _mm_sub_ps (twoBand, s1);
        s2 = _mm_sub_ps (twoLow, s2);
        const Q low = _mm_mul_ps (qset (0.5f), twoLow);
        if constexpr (lowPassOnly)
            return low;
        else
            return respond (xs, _mm_mul_ps (qset (0.5f), twoBand), low);
    }
};

// A lone voice's decimation beside its sections (see voicedecimation::Beside):
// the loop of VoiceDecimation.cpp without its flushes, watching, on what the
// voice handed back before this run, a piece of host samples per chunk of the
// sections. Its chain and the sections' are independent, so each runs in the
// other's wait. Operation for operation the decimation's loop on every lane;
// a piece that met a value a flush would change runs again there. Built for
// factor 2 or 4 (fixedFactor 0, no decimation beside, stands for 2).
template <int fixedFactor>
struct SideDecimation
{
    static constexpr int factor = fixedFactor == 4 ? 4 : 2;
    Q b0, b1, b2, a1, a2, s1, s2;
    Q y = _mm_setzero_ps(), smallest = qset (infiniteFloat);
    Q pair = _mm_setzero_ps(), laterPair = _mm_setzero_ps(); // the host sample's inputs under way
    bool secondPair = false; // factor 4: its later two internal samples are next
    Q startS1 = s1, startS2 = s2;
    voicedecimation::Beside* job;
    const float* inL = nullptr;
    const float* inR = nullptr;
    int piece = 0; // host samples of the piece under way
    int taken = 0; // of which run
    float* outputs; // the piece's host samples, left and right

    SideDecimation (voicedecimation::Beside* j, float* outputsTo) noexcept
        : b0 (_mm_load_ps (j->lanes.b0)), b1 (_mm_load_ps (j->lanes.b1)), b2 (_mm_load_ps (j->lanes.b2)),
          a1 (_mm_load_ps (j->lanes.a1)), a2 (_mm_load_ps (j->lanes.a2)), s1 (_mm_load_ps (j->lanes.s1)),
          s2 (_mm_load_ps (j->lanes.s2)), job (j), outputs (outputsTo)
    {
    }

    void see (Q x) noexcept { smallest = _mm_min_ps (_mm_mul_ps (x, x), smallest); }
    void see (Q v, Q t1, Q t2) noexcept
    {
        const Q least = _mm_min_ps (_mm_min_ps (_mm_mul_ps (v, v), _mm_mul_ps (t1, t1)), _mm_mul_ps (t2, t2));
        smallest = _mm_min_ps (least, smallest);
    }
    Q step (Q x) noexcept
    {
        const Q out = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        s1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, out)), s2);
        s2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, out));
        see (out, s1, s2);
        return out;
    }
    // Only the lanes in `lanes` run; the others keep their state, unwatched.
    Q partialStep (Q x, Q lanes) noexcept
    {
        const Q out = _mm_add_ps (_mm_mul_ps (b0, x), s1);
        const Q next1 = _mm_add_ps (_mm_sub_ps (_mm_mul_ps (b1, x), _mm_mul_ps (a1, out)), s2);
        const Q next2 = _mm_sub_ps (_mm_mul_ps (b2, x), _mm_mul_ps (a2, out));
        s1 = qselect (lanes, next1, s1);
        s2 = qselect (lanes, next2, s2);
        const Q one = qset (1.0f);
        see (qselect (lanes, out, one), qselect (lanes, s1, one), qselect (lanes, s2, one));
        return out;
    }
    static Q lowLanes() noexcept { return _mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0)); }
    static Q highLanes() noexcept { return _mm_castsi128_ps (_mm_setr_epi32 (0, 0, -1, -1)); }
    static Q inputLow (Q pair, Q previous) noexcept { return _mm_shuffle_ps (pair, previous, _MM_SHUFFLE (1, 0, 1, 0)); }
    static Q inputHigh (Q pair, Q previous) noexcept { return _mm_shuffle_ps (pair, previous, _MM_SHUFFLE (1, 0, 3, 2)); }
    static Q loadTwo (const float* p) noexcept { return _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (p)); }

    // Up to chunk samples' worth of what is ready, for the chunk of the
    // sections about to run.
    void beginPiece (int chunkSamples) noexcept
    {
        piece = job->ready < chunkSamples / factor ? job->ready : chunkSamples / factor;
        taken = 0;
        inL = job->internalL;
        inR = job->internalR;
        startS1 = s1;
        startS2 = s2;
        smallest = qset (infiniteFloat);
    }

    // The first step of a host sample finishes the previous one's second
    // section, whose output pair is stored (none at the piece's start).
    Q firstStep (Q x) noexcept
    {
        if (taken == 0)
            return partialStep (x, lowLanes());
        const Q out = step (x);
        _mm_storeh_pi (reinterpret_cast<__m64*> (outputs + 2 * (taken - 1)), out);
        return out;
    }

    // The piece's steps in two halves per pair of the sections' samples, so
    // the two chains' instructions stand side by side: at factor 2 a host
    // sample per pair, at factor 4 one per two pairs (its first two internal
    // samples, then the other two).
    void firstHalf() noexcept
    {
        if (taken >= piece)
            return;
        if constexpr (factor == 2)
        {
            pair = _mm_unpacklo_ps (loadTwo (inL), loadTwo (inR));
            see (pair);
            y = firstStep (inputLow (pair, y));
        }
        else if (! secondPair)
        {
            const Q l = _mm_loadu_ps (inL), r = _mm_loadu_ps (inR);
            see (l);
            see (r);
            pair = _mm_unpacklo_ps (l, r);
            laterPair = _mm_unpackhi_ps (l, r);
            y = firstStep (inputLow (pair, y));
        }
        else
            y = step (inputLow (laterPair, y));
    }
    void secondHalf() noexcept
    {
        if (taken >= piece)
            return;
        if (factor == 2 || ! secondPair)
        {
            y = step (inputHigh (pair, y));
            if constexpr (factor == 4)
            {
                secondPair = true;
                return;
            }
        }
        else
        {
            y = step (inputHigh (laterPair, y));
            secondPair = false;
        }
        inL += factor;
        inR += factor;
        ++taken;
    }
    void hostSample() noexcept
    {
        firstHalf();
        secondHalf();
        if (factor == 4 && secondPair)
        {
            firstHalf();
            secondHalf();
        }
    }

    // The piece's end: the second section of its last internal sample, then
    // its host samples added where the job says (or the piece run again with
    // the flushes, from its start, where it met a value they would change).
    void finishPiece() noexcept
    {
        if (piece == 0)
            return;
        if (secondPair)
        {
            firstHalf();
            secondHalf();
        }
        while (taken < piece)
            hostSample();
        y = partialStep (_mm_movelh_ps (y, y), highLanes());
        _mm_storeh_pi (reinterpret_cast<__m64*> (outputs + 2 * (piece - 1)), y);

        const Q small = _mm_cmplt_ps (smallest, qset (FLT_MIN));
        const Q finite = _mm_and_ps (_mm_cmple_ps (qabs (s1), qset (FLT_MAX)), _mm_cmple_ps (qabs (s2), qset (FLT_MAX)));
        if ((_mm_movemask_ps (small) | (_mm_movemask_ps (finite) ^ 0xf)) != 0)
        {
            _mm_store_ps (job->lanes.s1, startS1);
            _mm_store_ps (job->lanes.s2, startS2);
            job->advance (piece);
            s1 = _mm_load_ps (job->lanes.s1);
            s2 = _mm_load_ps (job->lanes.s2);
            piece = 0;
            return;
        }

        float* l = job->left;
        float* r = job->right;
        int k = 0;
        for (; k + 4 <= piece; k += 4)
        {
            const Q a = _mm_load_ps (outputs + 2 * k), b = _mm_load_ps (outputs + 2 * k + 4);
            const Q outL = _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0));
            const Q outR = _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1));
            _mm_storeu_ps (l + k, qflush (_mm_add_ps (_mm_loadu_ps (l + k), outL)));
            _mm_storeu_ps (r + k, qflush (_mm_add_ps (_mm_loadu_ps (r + k), outR)));
        }
        for (; k < piece; ++k)
        {
            _mm_store_ss (l + k, qflush (_mm_add_ss (_mm_load_ss (l + k), _mm_load_ss (outputs + 2 * k))));
            _mm_store_ss (r + k, qflush (_mm_add_ss (_mm_load_ss (r + k), _mm_load_ss (outputs + 2 * k + 1))));
        }
        job->internalL += piece * factor;
        job->internalR += piece * factor;
        job->left += piece;
        job->right += piece;
        job->ready -= piece;
        job->done += piece;
        piece = 0;
    }

    void storeState() const noexcept
    {
        _mm_store_ps (job->lanes.s1, s1);
        _mm_store_ps (job->lanes.s2, s2);
    }
};

// The side decimation's stand-in where a run has none (never read).
voicedecimation::Beside unusedBeside;

// How many groups of four samples the drive runs ahead of the sections
// (measured: two does best; further ahead its stores and loads part).
constexpr int lead = 2;

// style 0..3 with a drive to evaluate (not a unit Clean one), or noDrive.
// Flattened: a call left inside (the tanh above all) would spill the
// sections' registers, and the drive would no longer run beside them.
template <int style, bool unitDrive, bool lowPassOnly, bool twoStages, bool inputOrFiltered, int besides>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::flatten]]
#endif
void runVoice (const voicegroupfilter::Lane& lane, int count, bool watchedSections,
               voicedecimation::Beside* beside) noexcept
{
    constexpr bool driven = style >= 0 && style <= 3 && ! (style == 0 && unitDrive);
    using Section = VoiceSection<lowPassOnly>;
    Section one (lane.first), two (lane.second);
    const V gains = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (lane.gains));
    const V roots = _mm256_broadcast_ps (reinterpret_cast<const __m128*> (lane.roots));
    const V lowerGains = _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (lane.gains)));
    const V lowerRoots = _mm256_castpd_ps (_mm256_broadcast_sd (reinterpret_cast<const double*> (lane.roots)));
    const Q mixes = _mm_loadu_ps (lane.mixes), weights = _mm_loadu_ps (lane.weights);
    const Q atInput = _mm_cmp_ps (_mm_loadu_ps (lane.dry), qset (1.0f), _CMP_EQ_OQ);
    const int stride = lane.stride;

    // The chunk's inputs flushed, and their drive, groups of four samples
    // ahead of the sections; room past the chunk for a last evaluation of two
    // samples where one is left.
    constexpr int chunk = 32;
    alignas (32) float flushedLanes[4 * (chunk + 4)];
    alignas (32) float drivenLanes[driven ? 4 * (chunk + 4) : 4];

    // Samples first..first+3 of the chunk (fewer at its end): the flushed
    // inputs, ORed into what the chunk has seen, and their drive, flushed.
    // Where the chunk's filter 2 inputs all are +0, one register's lanes 0
    // and 1 of each half hold four samples' filter 1 inputs and lanes 2 and 3
    // take +0, which flushes and drives to +0 (see runLowerLanes).
    struct Seen
    {
        V blocks = _mm256_setzero_ps(); // two samples' four blocks
        V lower = _mm256_setzero_ps();  // four samples' filter 1 blocks

        // The four blocks' flushed inputs ORed over the chunk.
        Q lanes() const noexcept
        {
            const Q all = _mm_or_ps (_mm256_castps256_ps128 (blocks), _mm256_extractf128_ps (blocks, 1));
            const Q pairs = _mm_or_ps (_mm256_castps256_ps128 (lower), _mm256_extractf128_ps (lower, 1));
            return _mm_or_ps (all, _mm_movelh_ps (_mm_or_ps (pairs, _mm_movehl_ps (pairs, pairs)), _mm_setzero_ps()));
        }
    };
    const auto prepareFour = [&] (const float* chunkIn, int first, int left, bool upperZero, Seen& seen) noexcept
    {
        const float* at = chunkIn + (std::ptrdiff_t) first * stride;
        float* flushedTo = flushedLanes + 4 * first;
        float* drivenTo = drivenLanes + (driven ? 4 * first : 0);
        const auto take = [&] (V x, float* xTo, float* dTo, bool lower) noexcept
        {
            const V f = flushToZero (x);
            if (lower)
            {
                seen.lower = _mm256_or_ps (seen.lower, f);
                storeAsPairs (f, xTo);
                if constexpr (driven)
                    storeAsPairs (drive<style, unitDrive> (f, lowerGains, lowerRoots), dTo);
            }
            else
            {
                seen.blocks = _mm256_or_ps (seen.blocks, f);
                _mm256_store_ps (xTo, f);
                if constexpr (driven)
                    _mm256_store_ps (dTo, drive<style, unitDrive> (f, gains, roots));
            }
        };
        if (left >= 4)
        {
            if (upperZero)
            {
                const auto lowPair = [] (const float* p)
                { return kvane::dsp::loadFloatPair (p); };
                const __m128 a = _mm_loadh_pi (lowPair (at), reinterpret_cast<const __m64*> (at + stride));
                const __m128 b = _mm_loadh_pi (lowPair (at + 2 * stride), reinterpret_cast<const __m64*> (at + 3 * stride));
                take (_mm256_insertf128_ps (_mm256_castps128_ps256 (a), b, 1), flushedTo, drivenTo, true);
            }
            else
            {
                const auto pairAt = [stride] (const float* p)
                { return _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (p)), _mm_loadu_ps (p + stride), 1); };
                take (pairAt (at), flushedTo, drivenTo, false);
                take (pairAt (at + 2 * stride), flushedTo + 8, drivenTo + (driven ? 8 : 0), false);
            }
            return;
        }
        // The last one to three samples, with +0 in the lanes of the missing ones.
        alignas (32) float inputs[16] {};
        for (int k = 0; k < left; ++k)
            _mm_store_ps (inputs + 4 * k, _mm_loadu_ps (at + (std::ptrdiff_t) k * stride));
        take (_mm256_load_ps (inputs), flushedTo, drivenTo, false);
        if (left > 2)
            take (_mm256_load_ps (inputs + 8), flushedTo + 8, drivenTo + (driven ? 8 : 0), false);
    };

    // The mixdown of one or two samples: left = dL + (gain1 * (aL + (y1 - aL)
    // * mix1) + gain2 * (bL + (y3 - bL) * mix2)), right likewise; the
    // weighted blocks' lanes 0 + 2 and 1 + 3 (a sum's order of operands does
    // not change it) added to the direct pair.
    const auto weighted = [&] (Q y, const float* in) noexcept
    {
        const Q raw = _mm_loadu_ps (in);
        return _mm_mul_ps (_mm_add_ps (raw, _mm_mul_ps (_mm_sub_ps (y, raw), mixes)), weights);
    };
    const auto mixTwo = [&] (Q y0, Q y1, const float* in, const float* direct, float* left, float* right) noexcept
    {
        const Q a = weighted (y0, in), b = weighted (y1, in + stride);
        const Q folded = _mm_add_ps (_mm_shuffle_ps (a, b, _MM_SHUFFLE (1, 0, 1, 0)), _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 2, 3, 2)));
        const Q directs = _mm_loadh_pi (kvane::dsp::loadFloatPair (direct),
                                        reinterpret_cast<const __m64*> (direct + stride));
        const Q sum = _mm_add_ps (directs, folded);
        const Q sides = _mm_shuffle_ps (sum, sum, _MM_SHUFFLE (3, 1, 2, 0));
        _mm_storel_pi (reinterpret_cast<__m64*> (left), sides);
        _mm_storeh_pi (reinterpret_cast<__m64*> (right), sides);
    };
    const auto mixOne = [&] (Q y, const float* in, const float* direct, float* left, float* right) noexcept
    {
        const Q a = weighted (y, in);
        const Q direct2 = kvane::dsp::loadFloatPair (direct);
        const Q sum = _mm_add_ps (direct2, _mm_add_ps (a, _mm_movehl_ps (a, a)));
        _mm_store_ss (left, sum);
        _mm_store_ss (right, _mm_movehdup_ps (sum));
    };

    // Samples 0..n-1 of the chunk, watched or with the flushes. The first
    // pass over a chunk prepares a later group of four samples as it runs
    // each four.
    alignas (16) float sideOutputs[besides ? 2 * chunk : 4];
    SideDecimation<besides> side (besides != 0 ? beside : &unusedBeside, sideOutputs);
    const auto runSamples = [&] (const float* chunkIn, const float* chunkDirect, float* left, float* right, int n,
                                 auto watched, auto ahead, bool upperZero, Q& smallest, Seen& seen) noexcept
    {
        const auto filter = [&] (int i) noexcept
        {
            const Q x = _mm_load_ps (flushedLanes + 4 * i);
            const Q d = driven ? _mm_load_ps (drivenLanes + 4 * (driven ? i : 0)) : x;
            Q y;
            if constexpr (decltype (watched)::value)
            {
                y = one.processWatched (d, smallest);
                if constexpr (twoStages)
                    y = two.processWatched (y, smallest);
            }
            else
            {
                y = one.process (d);
                if constexpr (twoStages)
                    y = two.process (y);
            }
            if constexpr (inputOrFiltered)
                y = qselect (atInput, x, y);
            return y;
        };
        for (int group = 0; group < n; group += 4)
        {
            const int stop = group + 4 < n ? group + 4 : n;
            int i = group;
            for (; i + 2 <= stop; i += 2)
            {
                // The decimation beside, on the first pass over the chunk.
                constexpr bool sideSteps = besides != 0 && decltype (ahead)::value > 0;
                if constexpr (sideSteps)
                    side.firstHalf();
                const Q y0 = filter (i);
                if constexpr (sideSteps)
                    side.secondHalf();
                const Q y1 = filter (i + 1);
                mixTwo (y0, y1, chunkIn + (std::ptrdiff_t) i * stride, chunkDirect + (std::ptrdiff_t) i * stride, left + i,
                        right + i);
            }
            if (i < stop)
                mixOne (filter (i), chunkIn + (std::ptrdiff_t) i * stride, chunkDirect + (std::ptrdiff_t) i * stride,
                        left + i, right + i);
            // A later group, prepared behind this one in program order so
            // that its evaluation holds up none of these samples.
            if constexpr (decltype (ahead)::value > 0)
                if (group + ahead.value * 4 < n)
                    prepareFour (chunkIn, group + ahead.value * 4, n - group - ahead.value * 4, upperZero, seen);
        }
    };

    // Chunks run watched and, where a value a flush would change was met,
    // again with the flushes, as runPlain runs them.
    const Q allLanes = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    const Q fits = _mm_and_ps (one.coefficientsFit(), twoStages ? two.coefficientsFit() : allLanes);
    const bool watch = watchedSections && _mm_movemask_ps (fits) == 0xf;
    const Q least = qset (0x1p-64f);
    using Lead = std::integral_constant<int, lead>;
    for (int begin = 0; begin < count; begin += chunk)
    {
        const int n = begin + chunk < count ? chunk : count - begin;
        const float* chunkIn = lane.in + (std::ptrdiff_t) begin * stride;
        const float* chunkDirect = lane.direct + (std::ptrdiff_t) begin * stride;
        float* left = lane.left + begin;
        float* right = lane.right + begin;
        const bool upperZero = upperLanesZero (chunkIn, stride, n);
        if constexpr (besides != 0)
            side.beginPiece (n);
        Seen seen;
        for (int first = 0; first < n && first < 4 * lead; first += 4)
            prepareFour (chunkIn, first, n - first, upperZero, seen);
        Q smallest = qset (largestFloat);
        if (watch)
        {
            const Q one1 = one.s1, one2 = one.s2, two1 = two.s1, two2 = two.s2;
            const Q atRest = qzeroBits (twoStages ? _mm_or_ps (_mm_or_ps (one1, one2), _mm_or_ps (two1, two2))
                                                  : _mm_or_ps (one1, one2));
            runSamples (chunkIn, chunkDirect, left, right, n, std::true_type {}, Lead {}, upperZero, smallest, seen);
            // The flushed inputs of all the chunk's samples, lane by lane.
            const Q inputs = seen.lanes();
            Q fine = _mm_and_ps (qgreaterOrEqual (smallest, least), one.fitsState());
            if constexpr (twoStages)
                fine = _mm_and_ps (fine, two.fitsState());
            if (_mm_movemask_ps (_mm_or_ps (fine, _mm_and_ps (atRest, qzeroBits (inputs)))) == 0xf)
            {
                if constexpr (besides != 0)
                    side.finishPiece();
                continue;
            }
            one.s1 = one1;
            one.s2 = one2;
            two.s1 = two1;
            two.s2 = two2;
            runSamples (chunkIn, chunkDirect, left, right, n, std::false_type {}, std::integral_constant<int, 0> {}, upperZero, smallest,
                        seen);
        }
        else
            runSamples (chunkIn, chunkDirect, left, right, n, std::false_type {}, Lead {}, upperZero, smallest, seen);
        if constexpr (besides != 0)
            side.finishPiece();
    }
    if constexpr (besides != 0)
        side.storeState();

    one.storeState (lane.first);
    if constexpr (twoStages)
        two.storeState (lane.second);
}

template <int style, bool unitDrive>
void runVoiceShape (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, int count,
                    voicedecimation::Beside* beside) noexcept
{
    const bool input = kind.output == voicegroupfilter::Kind::inputOrFiltered;
    const auto withOutput = [&] (auto low, auto two)
    {
        constexpr bool l = decltype (low)::value, t = decltype (two)::value;
        if (beside != nullptr && beside->factor == 4)
        {
            if (input)
                runVoice<style, unitDrive, l, t, true, 4> (lane, count, kind.watched, beside);
            else
                runVoice<style, unitDrive, l, t, false, 4> (lane, count, kind.watched, beside);
        }
        else if (beside != nullptr)
        {
            if (input)
                runVoice<style, unitDrive, l, t, true, 2> (lane, count, kind.watched, beside);
            else
                runVoice<style, unitDrive, l, t, false, 2> (lane, count, kind.watched, beside);
        }
        else if (input)
            runVoice<style, unitDrive, l, t, true, 0> (lane, count, kind.watched, nullptr);
        else
            runVoice<style, unitDrive, l, t, false, 0> (lane, count, kind.watched, nullptr);
    };
    voicegroupfilter::withStageShape (kind, withOutput);
}
} // namespace

template <int style, bool unitDrive>
void detail::runVoiceStyleAvx2 (const voicegroupfilter::Kind& kind, const voicegroupfilter::Lane& lane, int count,
                                voicedecimation::Beside* beside) noexcept
{
    runVoiceShape<style, unitDrive> (kind, lane, count, beside);
}
} // namespace kvane::voicefilterdrive
