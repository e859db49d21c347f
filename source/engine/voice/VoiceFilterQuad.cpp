#include "engine/voice/VoiceFilters.h"

#include "dsp/FloatPairs.h"
#include "engine/sources/UnisonLanes.h"
#include "engine/voice/VoiceFilterDrive.h"
#include "engine/voice/VoiceFilterLanes.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

// The four filter blocks of a voice side by side (VoiceFilterQuad): the same
// arithmetic as VoiceFilter::process, lane by lane.
namespace kvane
{
namespace
{
using voicemath::F4;

// Off only in tests, for the reference the watched sections match.
bool watchedSections = true;
// Off only in tests, for the loops the voice's own AVX2 run matches.
bool voiceKernel = true;

F4 lanes (const std::array<float, 4>& a) noexcept { return F4::load (a.data()); }
F4 mask (const std::array<std::uint32_t, 4>& m) noexcept
{
    return _mm_castsi128_ps (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (m.data())));
}
std::uint32_t maskOf (bool b) noexcept { return b ? 0xffffffffu : 0u; }

using voicefilterdrive::noDrive;
using voicefilterdrive::driveLanes;
} // namespace

void VoiceFilterQuad::setWatchedSections (bool on) noexcept { watchedSections = on; }
void VoiceFilterQuad::setVoiceKernel (bool on) noexcept { voiceKernel = on; }

bool VoiceFilterQuad::canRun (const std::array<VoiceFilter, 4>& blocks) noexcept
{
    for (const auto& b : blocks)
        if (b.model == VoiceFilter::ladder24 || b.model == VoiceFilter::ota12 || b.model == VoiceFilter::comb
            || b.model == VoiceFilter::formant)
            return false;
    return true;
}

void VoiceFilterQuad::load (const std::array<VoiceFilter, 4>& blocks) noexcept
{
    anyStateVariable = anySecondStage = false;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& b = blocks[i];
        const bool sv = b.model == VoiceFilter::stateVariable;
        const int r = b.response;
        passes[i] = maskOf (sv ? r >= VoiceFilter::peak : r >= VoiceFilter::vowelMorph);
        stateVariableModel[i] = maskOf (sv);
        secondStage[i] = maskOf (! sv && b.twoStages && (r == VoiceFilter::lp || r == VoiceFilter::hp));
        anyStateVariable = anyStateVariable || sv;
        anySecondStage = anySecondStage || secondStage[i] != 0;

        const auto takeStage = [i] (Stage& to, const StateVariableFilter& from)
        {
            to.s1[i] = from.s1;
            to.s2[i] = from.s2;
            to.a1[i] = from.a1;
            to.a2[i] = from.a2;
            to.a3[i] = from.a3;
            to.k[i] = from.k;
            to.lowPass[i] = maskOf (from.response == StateVariableFilter::lowPass);
            to.highPass[i] = maskOf (from.response == StateVariableFilter::highPass);
            to.bandPass[i] = maskOf (from.response == StateVariableFilter::bandPass);
            to.notch[i] = maskOf (from.response == StateVariableFilter::notch);
            to.peak[i] = maskOf (from.response == StateVariableFilter::peak);
        };
        takeStage (stage1, b.stage1);
        takeStage (stage2, b.stage2);

        dryAmount[i] = b.dryAmount;
        dryTarget[i] = b.dryTarget;
        dryCoefficient[i] = b.dryCoefficient;
        lastDrive[i] = b.lastDrive;
        lastDriveRoot[i] = b.lastDriveRoot;
    }

    // Only the lanes that run their sections count: a passing lane keeps its
    // state and outputs its driven input whatever its masks say.
    const auto all = [this] (const Masks& m)
    {
        for (std::size_t i = 0; i < 4; ++i)
            if (passes[i] == 0 && m[i] == 0)
                return false;
        return true;
    };
    const auto none = [this] (const Masks& m)
    {
        for (std::size_t i = 0; i < 4; ++i)
            if (passes[i] == 0 && m[i] != 0)
                return false;
        return true;
    };
    anyPassing = std::any_of (passes.begin(), passes.end(), [] (std::uint32_t v) { return v != 0; });
    const bool noSecondStage = none (secondStage);
    allSecondStage = ! noSecondStage && all (secondStage);
    plainSections = none (stateVariableModel) && (allSecondStage || noSecondStage);
    lowPassOnly = all (stage1.lowPass) && (noSecondStage || all (stage2.lowPass));
}

void VoiceFilterQuad::takeCoefficients (const std::array<VoiceFilter, 4>& blocks) noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto take = [i] (Stage& to, const StateVariableFilter& from)
        {
            to.a1[i] = from.a1;
            to.a2[i] = from.a2;
            to.a3[i] = from.a3;
            to.k[i] = from.k;
        };
        take (stage1, blocks[i].stage1);
        take (stage2, blocks[i].stage2);
    }
}

VoiceFilterQuad::SectionCoefficients VoiceFilterQuad::coefficients() const noexcept
{
    return { { { stage1.a1, stage1.a2, stage1.a3, stage1.k }, { stage2.a1, stage2.a2, stage2.a3, stage2.k } } };
}

void VoiceFilterQuad::setCoefficients (const SectionCoefficients& c) noexcept
{
    const auto set = [] (Stage& to, const Coefficients& from)
    {
        to.a1 = from.a1;
        to.a2 = from.a2;
        to.a3 = from.a3;
        to.k = from.k;
    };
    set (stage1, c[0]);
    set (stage2, c[1]);
}

void VoiceFilterQuad::store (std::array<VoiceFilter, 4>& blocks) const noexcept
{
    for (std::size_t i = 0; i < 4; ++i)
    {
        auto& b = blocks[i];
        b.stage1.s1 = stage1.s1[i];
        b.stage1.s2 = stage1.s2[i];
        b.stage2.s1 = stage2.s1[i];
        b.stage2.s2 = stage2.s2[i];
        b.dryAmount = dryAmount[i];
        b.lastDrive = lastDrive[i];
        b.lastDriveRoot = lastDriveRoot[i];
    }
}

// The inputs, the outputs and the drive of one call, for the plain loops.
struct VoiceFilterQuad::PlainRun
{
    const float* in;
    int inStride;
    float* out;
    int numSamples;
    voicemath::F4 gains, root;
    // With a mixdown the outputs go to left and right instead of out.
    const float* direct;
    float* left;
    float* right;
    voicemath::F4 mixes, weights;
    // The lanes whose response passes, and the dry amounts standing still.
    voicemath::F4 passing, dry;
};

// The loop of a plain arrangement (see plainSections): every lane that runs
// sections runs them alike, no lane's Bypass fade is under way, all lanes
// share one drive style. The arithmetic is the general loop's with the choices
// it would make taken ahead: the state updates need no mask where every lane
// runs, the outputs are already flushed where the general loop flushes them
// again (which changes nothing), and a unit drive skips the gain and the root.
// With a Bypass held (output blended) each lane blends as the general loop
// does with its dry amount standing still; where that amount is 0 the blend is
// the filtered value itself (1 * y + 0 * x is y, but for the sign of a zero,
// which the flush clears), so no lane needs a choice. Passing lanes keep their
// section state and take the driven input as filtered. Where every amount is
// 0 or 1 and no lane passes (output inputOrFiltered) the blend is the flushed
// input on the lanes at 1 (0 * y is a zero, y being finite, and x + 0 is x)
// and the already flushed y on the others: a choice, no arithmetic.
// Flattened: every helper of the loop (tanh above all) must sit inside it, and
// with this many loops in the file the compiler stops inlining on its own.
template <int style, bool unitDrive, bool lowPassOnly, bool twoStages, bool mixdown, VoiceFilterQuad::PlainOutput output,
          bool predriven>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::flatten]]
#endif
void VoiceFilterQuad::runPlain (const PlainRun& run, Stage& first, Stage& second) noexcept
{
    using namespace voicemath;
    constexpr bool withPassing = output == PlainOutput::blended;

    struct Section
    {
        F4 s1, s2, a1, a2, a3, k, lowPass, highPass, bandPass, notch, peak;
        // a1, a2 and a3 doubled, for the watched form (see below).
        F4 twoA1, twoA2, twoA3;

        explicit Section (const Stage& s) noexcept
            : s1 (lanes (s.s1)), s2 (lanes (s.s2)), a1 (lanes (s.a1)), a2 (lanes (s.a2)), a3 (lanes (s.a3)),
              twoA1 (F4 (2.0f) * a1), twoA2 (F4 (2.0f) * a2), twoA3 (F4 (2.0f) * a3)
        {
            if constexpr (! lowPassOnly)
            {
                k = lanes (s.k);
                lowPass = mask (s.lowPass);
                highPass = mask (s.highPass);
                bandPass = mask (s.bandPass);
                notch = mask (s.notch);
                peak = mask (s.peak);
            }
        }

        // The lanes whose coefficients allow the watched form: each of a1,
        // a2, a3 within 2^-40..2 (they lie within 0..1 for any cutoff the
        // blocks take; the floor holds down to 10 Hz at rates far beyond any
        // oversampled host rate).
        F4 coefficientsFit() const noexcept
        {
            const F4 low (0x1p-40f), high (2.0f);
            const auto within = [&] (F4 a) { return greaterOrEqual (a, low) & _mm_cmple_ps (a.v, high.v); };
            return within (a1) & within (a2) & within (a3);
        }

        // The section's response from the band and low outputs; xs is flushed already.
        F4 respond (F4 xs, F4 band, F4 low) const noexcept
        {
            if constexpr (lowPassOnly)
            {
                (void) xs;
                (void) band;
                return flushToZero (low);
            }
            else
                return voicefilterdrive::respondLanes (xs, band, low, k, lowPass, highPass, bandPass, notch, peak);
        }

        // xs is flushed already; lanes outside running keep their state.
        F4 process (F4 xs, F4 running) noexcept
        {
            F4 band, low;
            voicefilterdrive::stepLanes<withPassing> (xs, a1, a2, a3, running, s1, s2, band, low);
            return respond (xs, band, low);
        }

        // process without the flushes and with the doubling taken into the
        // coefficients, which takes a multiply and the flush off the chain
        // from one sample's state to the next. smallest takes the least
        // magnitude of the states and of dx = xs - s2. The result is
        // process's, bit for bit, wherever every such magnitude is at least
        // 2^-64 and the chunk ends with finite states at least that large:
        // - The state flushes return their input: no state is zero,
        //   subnormal, infinite or NaN (an infinity or NaN, once in a state,
        //   stays in it to the chunk's end: the section only adds and
        //   multiplies by nonzero finite coefficients).
        // - Doubling commutes with rounding. A product a * v with a at least
        //   2^-40 and v at least 2^-64 is at least 2^-104, normal, so (2a) * v
        //   rounds to exactly twice a * v; a sum of two floats rounds to twice
        //   itself when both are doubled (a result below 2^-126 is exact
        //   either way); and nothing overflows, or a state would end
        //   infinite. So twoA1 * s1 + twoA2 * dx is exactly 2 * band, and
        //   (s2 + s2 + twoA2 * s1) + twoA3 * dx exactly 2 * low, from which
        //   halving gives band and low back.
        // - The low output needs no flush either: a sum of two floats is 0 or
        //   at least half the larger, or, where they nearly cancel, a multiple
        //   of the ulp of half the larger. s2 + a2 * s1 is thus 0 or at least
        //   2^-88, and adding a3 * dx (at least 2^-104) gives 0 or at least
        //   2^-112: normal. A 0 here is +0, as no operand is -0.
        F4 processWatched (F4 xs, [[maybe_unused]] F4 running, F4& smallest) noexcept
        {
            const F4 dx = xs - s2;
            const F4 twoBand = twoA1 * s1 + twoA2 * dx;
            const F4 twoLow = (s2 + s2 + twoA2 * s1) + twoA3 * dx;
            smallest = _mm_min_ps (_mm_min_ps (abs (s1).v, abs (s2).v), _mm_min_ps (abs (dx).v, smallest.v));
            if constexpr (withPassing)
            {
                s1 = select (running, twoBand - s1, s1);
                s2 = select (running, twoLow - s2, s2);
            }
            else
            {
                s1 = twoBand - s1;
                s2 = twoLow - s2;
            }
            const F4 low = F4 (0.5f) * twoLow;
            if constexpr (lowPassOnly)
                return low;
            else
                return respond (xs, F4 (0.5f) * twoBand, low);
        }
    };

    Section one (first);
    Section two (second);
    const F4 gains = run.gains, root = run.root;
    const F4 mixes = run.mixes, weights = run.weights;
    const F4 passing = run.passing;
    const F4 running = _mm_andnot_ps (passing.v, _mm_castsi128_ps (_mm_set1_epi32 (-1)));
    const F4 dry = run.dry;
    const F4 wet = F4 (1.0f) - dry;
    const F4 atInput = equal (dry, F4 (1.0f));
    // The driven inputs of the next stretch, flushed, when predriven.
    constexpr int stretch = predriven ? 64 : 1;
    alignas (32) float driven[4 * stretch];
    alignas (16) float gainLanes[4], rootLanes[4];
    gains.store (gainLanes);
    root.store (rootLanes);

    // Samples begin..end-1, through the sections as process runs them or
    // watched (see processWatched).
    const auto runSamples = [&] (int begin, int end, auto watched, F4& smallest, F4& inputs) noexcept
    {
        const float* in = run.in + (std::ptrdiff_t) begin * run.inStride;
        // With a mixdown there is no out, without one no direct.
        const float* direct = mixdown ? run.direct + (std::ptrdiff_t) begin * run.inStride : nullptr;
        float* out = mixdown ? nullptr : run.out + 4 * (std::ptrdiff_t) begin;
        const auto section = [&] (Section& s, F4 xs) noexcept
        {
            if constexpr (decltype (watched)::value)
                return s.processWatched (xs, running, smallest);
            else
                return s.process (xs, running);
        };
        for (int i = begin; i < end; ++i, in += run.inStride)
        {
            const F4 x = flushToZero (F4::load (in));
            if constexpr (decltype (watched)::value)
                inputs = inputs | x;
            F4 d;
            if constexpr (predriven)
                d = F4::load (driven + 4 * (i % stretch));
            else if constexpr (style == noDrive)
                d = x;
            else if constexpr (! unitDrive)
                d = driveLanes (style, gains * x, root, x);
            else if constexpr (style == 0)
                d = x;
            else if constexpr (style == 1)
                d = F4 (1.25f) * x / (voicemath::abs (x) + F4 (1.0f));
            else if constexpr (style == 2)
                d = tanh (x);
            else
                d = select (greaterOrEqual (x, F4 (0.0f)), tanh (F4 (1.35f) * x), tanh (F4 (0.72f) * x));

            // The undriven input is flushed already; a flush of a flushed value is that value.
            constexpr bool flushed = predriven || style == noDrive || (unitDrive && style == 0);
            F4 y = section (one, flushed ? d : flushToZero (d));
            if constexpr (twoStages)
                y = section (two, y);
            if constexpr (output == PlainOutput::blended)
                y = flushToZero (wet * select (passing, d, y) + dry * x);
            else if constexpr (output == PlainOutput::inputOrFiltered)
                y = select (atInput, x, y);

            if constexpr (mixdown)
            {
                // The arithmetic of the voice's parallel arrangement, lane by lane:
                // left = dL + (gain1 * (aL + (y1 - aL) * mix1) + gain2 * (bL + (y3 - bL) * mix2)), right likewise.
                const F4 input = F4::load (in);
                const F4 weighted = (input + (y - input) * mixes) * weights;
                const F4 direct2 = kvane::dsp::loadFloatPair (direct);
                const F4 sum = direct2 + (weighted + F4 (_mm_movehl_ps (weighted.v, weighted.v)));
                run.left[i] = _mm_cvtss_f32 (sum.v);
                run.right[i] = _mm_cvtss_f32 (_mm_shuffle_ps (sum.v, sum.v, _MM_SHUFFLE (1, 1, 1, 1)));
                direct += run.inStride;
            }
            else
            {
                y.store (out);
                out += 4;
            }
        }
    };

    // The flushes on the feedback path set the sections' pace, and they
    // return their input but for values that are rare while sound plays
    // (decay into the subnormal range, overflow). So a chunk of samples runs
    // watched first, and only a chunk that met such a value (or one too small
    // for the doubling to stay exact) runs again from its saved state with
    // the flushes: the same bits either way. The chunk rewrites only its own
    // outputs, which overlap no input; its driven inputs stay in place.
    // A lane at rest (zero states, zero inputs all through the chunk: a
    // filter whose input is silent, like filter 2 of the default sound) holds
    // +0 in every value in either form (the inputs are flushed, which makes a
    // -0 +0, and sums, differences and products by the positive coefficients
    // of +0 are +0), so its zeros count as fine.
    constexpr int chunk = 32;
    static_assert (stretch == 1 || stretch % chunk == 0);
    const F4 allLanes = _mm_castsi128_ps (_mm_set1_epi32 (-1));
    const F4 fits = one.coefficientsFit() & (twoStages ? two.coefficientsFit() : allLanes);
    const bool watch = watchedSections && (moveMask (fits | passing) == 0xf);
    const F4 least (0x1p-64f), largest (std::numeric_limits<float>::max());
    const auto fitsState = [&] (const Section& s)
    {
        const F4 a1 = abs (s.s1), a2 = abs (s.s2);
        return greaterOrEqual (a1, least) & _mm_cmple_ps (a1.v, largest.v) & greaterOrEqual (a2, least)
             & _mm_cmple_ps (a2.v, largest.v);
    };
    const auto isZero = [] (F4 bits)
    { return F4 (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (bits.v), _mm_setzero_si128()))); };
    for (int begin = 0; begin < run.numSamples; begin += chunk)
    {
        const int end = std::min (begin + chunk, run.numSamples);
        // The drive of the next stretch, ahead of the samples' loop, which
        // then holds its vectors in registers across no call.
        if constexpr (predriven)
            if (begin % stretch == 0)
                voicefilterdrive::driveRunAvx2 (style, unitDrive, run.in + (std::ptrdiff_t) begin * run.inStride, run.inStride,
                                                std::min (stretch, run.numSamples - begin), gainLanes, rootLanes, driven);
        F4 smallest (std::numeric_limits<float>::max()), inputs;
        if (watch)
        {
            const F4 one1 = one.s1, one2 = one.s2, two1 = two.s1, two2 = two.s2;
            const F4 atRest = isZero (twoStages ? one1 | one2 | two1 | two2 : one1 | one2);
            runSamples (begin, end, std::true_type {}, smallest, inputs);
            F4 fine = greaterOrEqual (smallest, least) & fitsState (one);
            if constexpr (twoStages)
                fine = fine & fitsState (two);
            if (moveMask (fine | passing | (atRest & isZero (inputs))) == 0xf)
                continue;
            one.s1 = one1;
            one.s2 = one2;
            two.s1 = two1;
            two.s2 = two2;
        }
        runSamples (begin, end, std::false_type {}, smallest, inputs);
    }

    one.s1.store (first.s1.data());
    one.s2.store (first.s2.data());
    if constexpr (twoStages)
    {
        two.s1.store (second.s1.data());
        two.s2.store (second.s2.data());
    }
}

void VoiceFilterQuad::process (const float* in, float* out, float drive1, int style1, float drive2, int style2) noexcept
{
    processBlock (in, 4, out, 1, drive1, style1, drive2, style2);
}

void VoiceFilterQuad::processBlock (const float* in, int inStride, float* out, int numSamples, float drive1, int style1,
                                    float drive2, int style2) noexcept
{
    // Drive gains and their square roots, kept per block as the block keeps them.
    const float b1 = std::isfinite (drive1) ? std::clamp (drive1, 1.0f, 32.0f) : 1.0f;
    const float b2 = std::isfinite (drive2) ? std::clamp (drive2, 1.0f, 32.0f) : 1.0f;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const float b = i < 2 ? b1 : b2;
        if (b != lastDrive[i])
        {
            lastDrive[i] = b;
            lastDriveRoot[i] = std::sqrt (b);
        }
    }

    if (! canRunPlain (style1, style2))
    {
        processGeneral (in, inStride, out, numSamples, b1, style1, b2, style2);
        return;
    }
    PlainRun run { in, inStride, out, numSamples, {}, {}, nullptr, nullptr, nullptr, {}, {}, {}, {} };
    dispatchPlain<false> (run, b1, b2, style1);
}

bool VoiceFilterQuad::processMixdown (const float* in, int inStride, int numSamples, float drive1, int style1, float drive2,
                                      int style2, const Mixdown& mixdown) noexcept
{
    using voicemath::F4;
    const float b1 = std::isfinite (drive1) ? std::clamp (drive1, 1.0f, 32.0f) : 1.0f;
    const float b2 = std::isfinite (drive2) ? std::clamp (drive2, 1.0f, 32.0f) : 1.0f;
    if (! canRunPlain (style1, style2))
        return false;
    // Where AVX2 runs, a driven run whose output needs no blend takes the
    // voice's own kernel, which drives the next samples while the sections
    // run. Undriven runs (no drive, a unit Clean one) have no drive to hide
    // and keep the loop below, which measured a little faster for them.
    if (voiceKernel && unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2 && ! anyPassing
        && style1 >= 0 && style1 <= 3)
    {
        voicegroupfilter::Lane lane;
        voicegroupfilter::Kind kind;
        takeLane (b1, style1, b2, lane, kind);
        if (kind.output != voicegroupfilter::Kind::blended && ! (kind.style == 0 && kind.unitDrive))
        {
            lane.in = in;
            lane.direct = mixdown.direct;
            lane.stride = inStride;
            lane.left = mixdown.left;
            lane.right = mixdown.right;
            for (std::size_t i = 0; i < 4; ++i)
            {
                lane.mixes[i] = i < 2 ? mixdown.mix1 : mixdown.mix2;
                lane.weights[i] = i < 2 ? mixdown.gain1 : mixdown.gain2;
            }
            voicefilterdrive::runVoiceAvx2 (kind, lane, numSamples, beside);
            return true;
        }
    }
    if (voicemath::moveMask (_mm_cmpneq_ps (F4 (b1, b1, b2, b2).v, lanes (lastDrive).v)) != 0)
        for (std::size_t i = 0; i < 4; ++i)
        {
            const float b = i < 2 ? b1 : b2;
            if (b != lastDrive[i])
            {
                lastDrive[i] = b;
                lastDriveRoot[i] = std::sqrt (b);
            }
        }
    PlainRun run { in,
                   inStride,
                   nullptr,
                   numSamples,
                   {},
                   {},
                   mixdown.direct,
                   mixdown.left,
                   mixdown.right,
                   F4 (mixdown.mix1, mixdown.mix1, mixdown.mix2, mixdown.mix2),
                   F4 (mixdown.gain1, mixdown.gain1, mixdown.gain2, mixdown.gain2),
                   {},
                   {} };
    dispatchPlain<true> (run, b1, b2, style1);
    return true;
}

bool VoiceFilterQuad::prepareGroup (float drive1, int style1, float drive2, int style2, voicegroupfilter::Lane& lane,
                                    voicegroupfilter::Kind& kind) noexcept
{
    using voicemath::F4;
    using voicegroupfilter::Kind;
    // processMixdown's choices, with dispatchPlain's, made for the group's loop.
    const float b1 = std::isfinite (drive1) ? std::clamp (drive1, 1.0f, 32.0f) : 1.0f;
    const float b2 = std::isfinite (drive2) ? std::clamp (drive2, 1.0f, 32.0f) : 1.0f;
    if (! canRunPlain (style1, style2))
        return false;
    takeLane (b1, style1, b2, lane, kind);
    return true;
}

void VoiceFilterQuad::takeLane (float b1, int style1, float b2, voicegroupfilter::Lane& lane,
                                voicegroupfilter::Kind& kind) noexcept
{
    using voicemath::F4;
    using voicegroupfilter::Kind;
    // Called once a run, mostly with the drive it had: one compare then
    // answers for the four lanes, and the lane takes its four-float rows
    // whole.
    const F4 gains (b1, b1, b2, b2);
    if (voicemath::moveMask (_mm_cmpneq_ps (gains.v, lanes (lastDrive).v)) != 0)
        for (std::size_t i = 0; i < 4; ++i)
        {
            const float b = i < 2 ? b1 : b2;
            if (b != lastDrive[i])
            {
                lastDrive[i] = b;
                lastDriveRoot[i] = std::sqrt (b);
            }
        }
    const bool unitDrive = b1 == 1.0f && b2 == 1.0f
                        && _mm_movemask_ps (_mm_cmpeq_ps (lanes (lastDriveRoot).v, _mm_set1_ps (1.0f))) == 0xf;
    const F4 dry = lanes (dryAmount);
    const int dryLanes = _mm_movemask_ps (_mm_cmpneq_ps (dry.v, _mm_setzero_ps()));
    const int inputLanes = _mm_movemask_ps (_mm_cmpeq_ps (dry.v, _mm_set1_ps (1.0f)));
    const bool driven = style1 >= 0 && style1 <= 3;
    kind.style = driven ? style1 : noDrive;
    kind.unitDrive = driven && unitDrive;
    kind.lowPassOnly = lowPassOnly;
    kind.twoStages = allSecondStage;
    kind.output = anyPassing || dryLanes != inputLanes ? Kind::blended
                : (dryLanes != 0 ? Kind::inputOrFiltered : Kind::filtered);
    kind.watched = watchedSections;

    gains.store (lane.gains);
    lanes (lastDriveRoot).store (lane.roots);
    dry.store (lane.dry);
    _mm_storeu_si128 (reinterpret_cast<__m128i*> (lane.passing), _mm_castps_si128 (mask (passes).v));
    const auto section = [] (Stage& s) -> voicegroupfilter::Section
    {
        return { s.s1.data(),       s.s2.data(),       s.a1.data(),       s.a2.data(),    s.a3.data(), s.k.data(),
                 s.lowPass.data(), s.highPass.data(), s.bandPass.data(), s.notch.data(), s.peak.data() };
    };
    lane.first = section (stage1);
    lane.second = section (stage2);
}

bool VoiceFilterQuad::canRunPlain (int style1, int style2) const noexcept
{
    // With no Bypass fade under way a plain arrangement takes a loop made for
    // it; anything else takes the general one. A fade to the input ends short
    // of it: near 1 a step rounds back to the amount it started from, and
    // every later step does the same, so a lane whose next step keeps its
    // amount exactly holds it from then on.
    if (! plainSections || style1 != style2)
        return false;
    using voicemath::F4;
    const F4 dry = lanes (dryAmount), target = lanes (dryTarget);
    const F4 next = voicemath::flushToZero (voicemath::clamp (target + (dry - target) * lanes (dryCoefficient), F4 (0.0f),
                                                              F4 (1.0f)));
    const __m128i same = _mm_cmpeq_epi32 (_mm_castps_si128 (next.v), _mm_castps_si128 (dry.v));
    return _mm_movemask_epi8 (same) == 0xffff;
}

template <bool mixdown>
void VoiceFilterQuad::dispatchPlain (PlainRun& run, float b1, float b2, int style) noexcept
{
    // A drive gain of 1 (the default) leaves the input as it is: x * 1 and
    // x / sqrt (1) are x exactly.
    const bool unitDrive = b1 == 1.0f && b2 == 1.0f
                        && _mm_movemask_ps (_mm_cmpeq_ps (lanes (lastDriveRoot).v, _mm_set1_ps (1.0f))) == 0xf;
    run.gains = voicemath::F4 (b1, b1, b2, b2);
    run.root = lanes (lastDriveRoot);
    run.passing = mask (passes);
    run.dry = lanes (dryAmount);
    const int dryLanes = _mm_movemask_ps (_mm_cmpneq_ps (run.dry.v, _mm_setzero_ps()));
    const int inputLanes = _mm_movemask_ps (_mm_cmpeq_ps (run.dry.v, _mm_set1_ps (1.0f)));
    const bool predrive = unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2;
    const auto withOutput = [&] (auto style, auto unit, auto low, auto two)
    {
        constexpr int s = decltype (style)::value;
        constexpr bool u = decltype (unit)::value, l = decltype (low)::value, t = decltype (two)::value;
        // The styles with a tanh or a division take the drive ahead where
        // AVX2 runs; the voice's own runs come through the mixdown.
        constexpr bool canPredrive = mixdown && s >= 1 && s <= 3;
        if (anyPassing || dryLanes != inputLanes)
            runPlain<s, u, l, t, mixdown, PlainOutput::blended, false> (run, stage1, stage2);
        else if (dryLanes != 0)
        {
            if (canPredrive && predrive)
                runPlain<s, u, l, t, mixdown, PlainOutput::inputOrFiltered, canPredrive> (run, stage1, stage2);
            else
                runPlain<s, u, l, t, mixdown, PlainOutput::inputOrFiltered, false> (run, stage1, stage2);
        }
        else if (canPredrive && predrive)
            runPlain<s, u, l, t, mixdown, PlainOutput::filtered, canPredrive> (run, stage1, stage2);
        else
            runPlain<s, u, l, t, mixdown, PlainOutput::filtered, false> (run, stage1, stage2);
    };
    const auto withShape = [&] (auto style, auto unit)
    {
        if (lowPassOnly)
        {
            if (allSecondStage)
                withOutput (style, unit, std::true_type {}, std::true_type {});
            else
                withOutput (style, unit, std::true_type {}, std::false_type {});
        }
        else if (allSecondStage)
            withOutput (style, unit, std::false_type {}, std::true_type {});
        else
            withOutput (style, unit, std::false_type {}, std::false_type {});
    };
    const auto withStyle = [&] (auto unit)
    {
        switch (style)
        {
            case 0:  withShape (std::integral_constant<int, 0> {}, unit); break;
            case 1:  withShape (std::integral_constant<int, 1> {}, unit); break;
            case 2:  withShape (std::integral_constant<int, 2> {}, unit); break;
            case 3:  withShape (std::integral_constant<int, 3> {}, unit); break;
            default: withShape (std::integral_constant<int, noDrive> {}, std::false_type {}); break;
        }
    };
    if (unitDrive)
        withStyle (std::true_type {});
    else
        withStyle (std::false_type {});
}

#if defined(__GNUC__) || defined(__clang__)
[[gnu::flatten]]
#endif
void VoiceFilterQuad::processGeneral (const float* in, int inStride, float* out, int numSamples, float b1, int style1,
                                      float b2, int style2) noexcept
{
    using namespace voicemath;

    // Settings and running state stay in registers over the samples; every
    // sample's arithmetic is the one-sample path's.
    struct StageLanes
    {
        F4 s1, s2, a1, a2, a3, k, lowPass, highPass, bandPass, notch, peak;
    };
    const auto takeStage = [] (const Stage& s)
    {
        return StageLanes { lanes (s.s1), lanes (s.s2), lanes (s.a1), lanes (s.a2), lanes (s.a3), lanes (s.k),
                            mask (s.lowPass), mask (s.highPass), mask (s.bandPass), mask (s.notch), mask (s.peak) };
    };
    StageLanes first = takeStage (stage1), second = takeStage (stage2);

    const F4 gains (b1, b1, b2, b2);
    const F4 root = lanes (lastDriveRoot);
    const F4 filter1Lanes = F4 (_mm_castsi128_ps (_mm_setr_epi32 (-1, -1, 0, 0)));
    const F4 passing = mask (passes);
    const F4 active = _mm_andnot_ps (passing.v, _mm_castsi128_ps (_mm_set1_epi32 (-1)));
    const F4 stateVariable = mask (stateVariableModel);
    const F4 secondMask = mask (secondStage);
    const F4 secondRunning = active & secondMask;
    const bool twoStyles = style2 != style1;
    F4 dry = lanes (dryAmount);
    const F4 target = lanes (dryTarget);
    const F4 dryCoefficients = lanes (dryCoefficient);

    // One state-variable section on all lanes; lanes whose response skips the
    // sections keep their state. With every lane low-pass the response
    // choice is the low output on all lanes, and the other outputs go unused.
    const auto runStage = [] (StageLanes& s, F4 input, F4 running, auto lowPassOnly) noexcept
    {
        const F4 xs = flushToZero (input);
        const F4 band = s.a1 * s.s1 + s.a2 * (xs - s.s2);
        const F4 low = s.s2 + s.a2 * s.s1 + s.a3 * (xs - s.s2);
        s.s1 = select (running, flushToZero (F4 (2.0f) * band - s.s1), s.s1);
        s.s2 = select (running, flushToZero (F4 (2.0f) * low - s.s2), s.s2);
        if constexpr (decltype (lowPassOnly)::value)
            return flushToZero (low);

        return voicefilterdrive::respondLanes (xs, band, low, s.k, s.lowPass, s.highPass, s.bandPass, s.notch, s.peak);
    };

    // The loop is built once per drive style (or for two styles chosen per
    // sample) and per response shape, so no choice is left inside it.
    const auto runSamples = [&] (auto style, auto lowPassOnly) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const F4 x = flushToZero (F4::load (in + i * inStride));
            const F4 d0 = gains * x;
            F4 d;
            if constexpr (decltype (style)::value >= 0)
            {
                d = driveLanes (decltype (style)::value, d0, root, x);
            }
            else
            {
                d = driveLanes (style1, d0, root, x);
                if (twoStyles)
                    d = select (filter1Lanes, d, driveLanes (style2, d0, root, x));
            }

            const F4 stageInput = anyStateVariable ? select (stateVariable, tanh (F4 (1.08f) * d), d) : d;
            const F4 y1 = runStage (first, stageInput, active, lowPassOnly);
            F4 filtered = y1;
            if (anySecondStage)
                filtered = select (secondMask, runStage (second, y1, secondRunning, lowPassOnly), y1);
            if (anyStateVariable)
                filtered = select (stateVariable, F4 (0.98f) * y1, filtered);
            filtered = select (passing, d, filtered);

            // The bypass crossfade.
            const F4 moving = _mm_cmpneq_ps (dry.v, target.v);
            if (moveMask (moving) != 0)
            {
                const F4 next = flushToZero (clamp (target + (dry - target) * dryCoefficients, F4 (0.0f), F4 (1.0f)));
                dry = select (moving, next, dry);
            }
            const F4 blended = (F4 (1.0f) - dry) * filtered + dry * x;
            const F4 plain = _mm_andnot_ps (moving.v, equal (dry, F4 (0.0f)).v);
            flushToZero (select (plain, filtered, blended)).store (out + 4 * i);
        }
    };

    const auto allLanes = [] (F4 m) { return moveMask (m) == 0xf; };
    const bool lowPassOnly = allLanes (first.lowPass) && (! anySecondStage || allLanes (second.lowPass));
    const auto withStyle = [&] (auto low)
    {
        using Style = std::integral_constant<int, -1>;
        if (twoStyles)
            runSamples (Style {}, low);
        else if (style1 == 0)
            runSamples (std::integral_constant<int, 0> {}, low);
        else if (style1 == 1)
            runSamples (std::integral_constant<int, 1> {}, low);
        else if (style1 == 2)
            runSamples (std::integral_constant<int, 2> {}, low);
        else if (style1 == 3)
            runSamples (std::integral_constant<int, 3> {}, low);
        else
            runSamples (Style {}, low);
    };
    if (lowPassOnly)
        withStyle (std::true_type {});
    else
        withStyle (std::false_type {});

    first.s1.store (stage1.s1.data());
    first.s2.store (stage1.s2.data());
    second.s1.store (stage2.s1.data());
    second.s2.store (stage2.s2.data());
    dry.store (dryAmount.data());
}
} // namespace kvane
