// The ladder and OTA blocks' loop on the x86-64 baseline (SSE2), four lanes a
// register, and the choice of the widest kernel the processor runs.

#include "engine/voice/VoiceGroupLadder.h"

#include "engine/voice/VoiceGroupFilter.h"

#include <emmintrin.h>

#include "engine/voice/VoiceGroupLadderKernel.h"

namespace kvane::voicegroupfilter
{
namespace
{
// Masks are vectors of whole lanes of ones or zeros.
struct Sse2
{
    using V = __m128;
    using M = __m128;
    static constexpr int floats = 4;

    static V set (float x) noexcept { return _mm_set1_ps (x); }
    static V zero() noexcept { return _mm_setzero_ps(); }
    static V load (const float* p) noexcept { return _mm_load_ps (p); }
    static void store (float* p, V x) noexcept { _mm_store_ps (p, x); }
    static V add (V a, V b) noexcept { return _mm_add_ps (a, b); }
    static V sub (V a, V b) noexcept { return _mm_sub_ps (a, b); }
    static V mul (V a, V b) noexcept { return _mm_mul_ps (a, b); }
    static V div (V a, V b) noexcept { return _mm_div_ps (a, b); }
    static V min (V a, V b) noexcept { return _mm_min_ps (a, b); }
    static V max (V a, V b) noexcept { return _mm_max_ps (a, b); }
    static V abs (V a) noexcept { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static V select (M m, V ifTrue, V ifFalse) noexcept
    {
        return _mm_or_ps (_mm_and_ps (m, ifTrue), _mm_andnot_ps (m, ifFalse));
    }
    static M greaterOrEqual (V a, V b) noexcept { return _mm_cmpge_ps (a, b); }
    static M notGreaterOrEqual (V a, V b) noexcept { return _mm_cmpnge_ps (a, b); }
    static M equal (V a, V b) noexcept { return _mm_cmpeq_ps (a, b); }
    static M maskAnd (M a, M b) noexcept { return _mm_and_ps (a, b); }
    static M maskNot (M a) noexcept { return _mm_xor_ps (a, _mm_castsi128_ps (_mm_set1_epi32 (-1))); }
    static M toMask (V bits) noexcept { return bits; }
    // Zero where the exponent field is 0 (zeros and subnormals) or all ones
    // (infinities and NaN).
    static V flushToZero (V x) noexcept
    {
        const __m128i exponent = _mm_and_si128 (_mm_castps_si128 (x), _mm_set1_epi32 (0x7f800000));
        const __m128i step = _mm_set1_epi32 (0x00800000);
        const __m128i normal = _mm_cmpgt_epi32 (_mm_add_epi32 (exponent, step), step);
        return _mm_and_ps (_mm_castsi128_ps (normal), x);
    }
};

// The widest register's lanes the kernels may use (tests narrow it).
int ladderCap = LadderBlocks::maxLanes;

int widestLadderLanes() noexcept
{
    // widestWidth() is the group loop's voices a register: four with AVX-512, two with AVX2.
    const int w = widestWidth();
    return w >= 4 ? 16 : (w >= 2 ? 8 : 4);
}
} // namespace

void runLadderSse2 (LadderBlocks& blocks, int count) noexcept { LadderLoop<Sse2>::run (blocks, count); }

bool useLadderLanes (int floats) noexcept
{
    if (! (floats == 4 || floats == 8 || floats == 16) || floats > widestLadderLanes())
        return false;
    ladderCap = floats;
    return true;
}

int ladderLanesInUse() noexcept { return ladderCap < widestLadderLanes() ? ladderCap : widestLadderLanes(); }

void runLadder (LadderBlocks& blocks, int count) noexcept
{
    if (count <= 0 || blocks.lanes <= 0)
        return;
    // One register as wide as the lanes need where there is one; otherwise
    // several narrower ones side by side. A run of four lanes or fewer gains
    // nothing from a wider register: the poles' chain, not the work, sets its pace.
    const int cap = ladderLanesInUse();
    if (blocks.lanes > 8 && cap >= 16)
        runLadderAvx512 (blocks, count);
    else if (blocks.lanes > 4 && cap >= 8)
        runLadderAvx2 (blocks, count);
    else
        runLadderSse2 (blocks, count);
}
} // namespace kvane::voicegroupfilter
