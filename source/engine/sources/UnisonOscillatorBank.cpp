#include "engine/sources/UnisonOscillatorBank.h"

#include "engine/sources/UnisonHeldSpans.h"
#include "engine/sources/UnisonLanesWide.h"
#include "engine/sources/UnisonRampLanes.h"
#include "engine/sources/UnisonWarpLanes.h"
#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <limits>
#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace kvane
{
namespace
{
std::int32_t levelOffsetOf (const WavetableOscillator& copy) noexcept
{
    return std::clamp (copy.getMipLevel(), 0, WavetableBank::numMipLevels - 1) * WavetableBank::tableStride;
}

// framesAround over four positions a register, lane by lane the same float
// operations in the same order (so the same bits, the signs of zero
// included), for a bank of two frames or more; the frame offsets as
// UnisonOscillatorBank::fillRamp stores them, from entry from on. Returns
// where it stopped (from plus a multiple of four); the caller takes the rest.
int fillFramesFour (unisonlanes::FrameRamp& ramp, const float* positions, int from, int length, int last,
                    bool oneFrameAtBlendZero) noexcept
{
#if defined(__SSE2__) || defined(_M_X64)
    static_assert (WavetableBank::maxFrames <= 32768 && WavetableBank::floatsPerFrame < 32768,
                   "frame offsets as products of 16-bit halves");
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 lastFrame = _mm_set1_ps (static_cast<float> (last));
    const __m128i lastIndex = _mm_set1_epi32 (last);
    const __m128i stride = _mm_set1_epi32 (WavetableBank::floatsPerFrame);
    const __m128 sameFrame = _mm_castsi128_ps (_mm_set1_epi32 (oneFrameAtBlendZero ? -1 : 0));
    int s = from;
    for (; s + 4 <= length; s += 4)
    {
        const __m128 position = _mm_loadu_ps (positions + s);
        // std::clamp (position, 0, 1): max takes its second operand when the
        // comparison fails (NaN, or -0 against 0), as clamp keeps the value;
        // a NaN then reads as 0.
        __m128 clamped = _mm_min_ps (one, _mm_max_ps (zero, position));
        clamped = _mm_and_ps (_mm_cmpord_ps (position, position), clamped);
        const __m128 at = _mm_mul_ps (lastFrame, clamped);
        const __m128i frameA = _mm_cvttps_epi32 (at); // at lies in [0, last]: no clamp needed
        const __m128 blend = _mm_sub_ps (at, _mm_cvtepi32_ps (frameA));
        const __m128i next = _mm_add_epi32 (frameA, _mm_set1_epi32 (1));
        const __m128i beyond = _mm_cmpgt_epi32 (next, lastIndex);
        __m128i frameB = _mm_or_si128 (_mm_and_si128 (beyond, lastIndex), _mm_andnot_si128 (beyond, next));
        const __m128i onA = _mm_castps_si128 (_mm_and_ps (sameFrame, _mm_cmpeq_ps (blend, zero)));
        frameB = _mm_or_si128 (_mm_and_si128 (onA, frameA), _mm_andnot_si128 (onA, frameB));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (ramp.offsetA + s), _mm_madd_epi16 (frameA, stride));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (ramp.offsetB + s), _mm_madd_epi16 (frameB, stride));
        _mm_storeu_ps (ramp.blend + s, blend);
    }
    return s;
#else
    (void) ramp, (void) positions, (void) length, (void) last, (void) oneFrameAtBlendZero;
    return from;
#endif
}
} // namespace

void UnisonOscillatorBank::prepare (double sampleRate, const WavetableBank* newBank) noexcept
{
    static_assert (framesStride == WavetableBank::floatsPerFrame);
    // Skipped copies' last outputs come from the bank they played; a new bank
    // restarts the phases (and so the last outputs) anyway.
    if (skippedCopies > 0)
    {
        if (newBank == bank)
            settleLastOutputs();
        takePendingSteps();
        skippedCopies = 0;
    }

    bank = newBank;
    frameCount = bank != nullptr ? bank->getNumFrames() : 0;
    oneFrameAtBlendZero = bank != nullptr && bank->readsOneFrameAtBlendZero();
    frames.tables = frameCount > 0 ? bank->getTable (0, 0) : nullptr;
    selectionValid = false;

    for (int c = 0; c < maxCopies; ++c)
    {
        auto& copy = copies[(std::size_t) c];
        copy.prepare (sampleRate, bank);
        lanes.increment[c] = copy.getPhaseIncrement();
        lanes.levelOffset[c] = levelOffsetOf (copy);
    }
    updatePlainCopies();
}

void UnisonOscillatorBank::setFrequency (int c, double hz) noexcept
{
    if (skippedCopies > 0)
        settleLastOutputs();
    auto& copy = copies[(std::size_t) c];
    copy.setFrequency (hz);
    lanes.increment[c] = copy.getPhaseIncrement();
    lanes.levelOffset[c] = levelOffsetOf (copy);
}

void UnisonOscillatorBank::resetPhase (int c, double startPhase) noexcept
{
    if (skippedCopies > 0)
        settleLastOutputs();
    auto& copy = copies[(std::size_t) c];
    copy.resetPhase (startPhase);
    lanes.phase[c] = copy.getPhase();
    lanes.lastOutput[c] = copy.getLastOutput();
}

void UnisonOscillatorBank::setEngineSettings (const OscillatorEngineSettings& settings, const FmSettings& fm) noexcept
{
    if (skippedCopies > 0)
        settleLastOutputs();
    // Entering FM takes up the phase; leaving the plain read declicks from the
    // last output.
    for (int c = 0; c < maxCopies; ++c)
    {
        auto& copy = copies[(std::size_t) c];
        copy.setRunningState (lanes.phase[c], lanes.lastOutput[c]);
        copy.setEngineSettings (settings, fm);
    }
    updatePlainCopies();
}

void UnisonOscillatorBank::startNote (bool retrigger) noexcept
{
    for (auto& copy : copies)
        copy.startNote (retrigger);
}

void UnisonOscillatorBank::releaseNote() noexcept
{
    for (auto& copy : copies)
        copy.releaseNote();
}

void UnisonOscillatorBank::reset() noexcept
{
    skippedCopies = 0;
    pendingSteps = 0; // every phase starts again
    for (int c = 0; c < maxCopies; ++c)
    {
        auto& copy = copies[(std::size_t) c];
        copy.reset();
        copy.resetPhase (0.0);
        lanes.phase[c] = copy.getPhase();
        lanes.lastOutput[c] = copy.getLastOutput();
    }
    updatePlainCopies();
}

void UnisonOscillatorBank::updatePlainCopies() noexcept
{
    plainCopies = 0;
    for (int c = 0; c < maxCopies; ++c)
        if (copies[(std::size_t) c].runsPlainWavetable())
            plainCopies |= 1u << c;
}

unsigned UnisonOscillatorBank::renderGeneral (int n, float position, const float* phaseOffsets, int warpMode, float warpAmount,
                                       float fmIndexOffset, float* out) noexcept
{
    if (skippedCopies > 0)
        settleLastOutputs();

    if (canSkip (n))
    {
        if (! (selectionValid && position == keyPosition))
            selectFrames (position);
        if (warpMode == WavetableOscillator::warpOff)
            return unisonlanes::activeKernel() (lanes, n, frames, phaseOffsets, out);
        return unisonlanes::activeWarpKernel() (lanes, n, frames, phaseOffsets, unisonlanes::phaseWarpOf (warpMode, warpAmount), out);
    }

    unsigned wrappedBits = 0;
    for (int c = 0; c < maxCopies; ++c)
    {
        if (c >= n)
        {
            out[c] = 0.0f;
            continue;
        }
        auto& copy = copies[(std::size_t) c];
        copy.setRunningState (lanes.phase[c], lanes.lastOutput[c]);
        out[c] = copy.renderSample (position, phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[c]) : 0.0,
                                    warpMode, warpAmount, fmIndexOffset);
        lanes.phase[c] = copy.getPhase();
        lanes.lastOutput[c] = copy.getLastOutput();
        wrappedBits |= copy.hasWrapped() ? 1u << c : 0u;
    }
    updatePlainCopies(); // a declick may have died away
    return wrappedBits;
}

// A run of copies that all run a shaped engine: each copy over the whole run
// in turn (they share nothing), sample t of copy c at out[t * maxCopies + c].
// The same samples and end state as render called count times, the
// positions aside, which those engines do not read. False, and nothing done,
// when there are no copies or one runs the Wavetable engine.
bool UnisonOscillatorBank::renderShapedRun (int n, const float* phaseOffsets, int warpMode, float warpAmount,
                                            const float* warpAmounts, float fmIndexOffset, int count, float* out) noexcept
{
    if (n <= 0)
        return false;
    for (int c = 0; c < n; ++c)
        if (! copies[(std::size_t) c].runsShapedEngine())
            return false;
    if (count <= 0)
        return true;

    if (skippedCopies > 0)
        settleLastOutputs();
    // The rows cleared whole first (each copy then writes every sample of its
    // lane): the lanes of copies n..7 one sample apart cost a store each.
    if (n < maxCopies)
        std::fill (out, out + count * maxCopies, 0.0f);
    for (int c = 0; c < n; ++c)
    {
        auto& copy = copies[(std::size_t) c];
        copy.setRunningState (lanes.phase[c], lanes.lastOutput[c]);
        copy.renderShapedRun (phaseOffsets != nullptr ? phaseOffsets + c : nullptr, maxCopies, warpMode, warpAmount, warpAmounts,
                              fmIndexOffset, count, out + c, maxCopies);
        lanes.phase[c] = copy.getPhase();
        lanes.lastOutput[c] = copy.getLastOutput();
    }
    updatePlainCopies();
    return true;
}

void UnisonOscillatorBank::renderRun (int n, float position, float fmIndexOffset, int count, float* out) noexcept
{
    if (renderShapedRun (n, nullptr, WavetableOscillator::warpOff, 0.0f, nullptr, fmIndexOffset, count, out))
        return;
    // Sample by sample while a copy runs anything but the plain read (an
    // engine-switch declick can die away within the run); the rest of the run
    // in one kernel call, with the frame selection made once.
    int t = 0;
    for (; t < count && ! canSkip (n); ++t)
        render (n, position, nullptr, WavetableOscillator::warpOff, 0.0f, fmIndexOffset, out + t * maxCopies);
    if (t >= count)
        return;

    if (skippedCopies > 0)
        settleLastOutputs();
    if (! (selectionValid && position == keyPosition))
        selectFrames (position);
    unisonlanes::activeRunKernel() (lanes, n, frames, count - t, out + t * maxCopies);
}

void UnisonOscillatorBank::renderRamp (int n, const float* positions, float fmIndexOffset, int count, float* out) noexcept
{
    if (renderShapedRun (n, nullptr, WavetableOscillator::warpOff, 0.0f, nullptr, fmIndexOffset, count, out))
        return;
    // As renderRun: sample by sample while a copy runs anything but the plain
    // read, then the rest in kernel calls of up to a ramp's length, each
    // sample's frames selected as its own run would select them.
    int t = 0;
    for (; t < count && ! canSkip (n); ++t)
        render (n, positions[t], nullptr, WavetableOscillator::warpOff, 0.0f, fmIndexOffset, out + t * maxCopies);
    if (t >= count)
        return;

    if (skippedCopies > 0)
        settleLastOutputs();
    unisonlanes::FrameRamp ramp;
    ramp.tables = frames.tables;
    const auto kernel = unisonlanes::activeRampKernel();
    // Held spans (see UnisonHeldSpans.h) as runs, the rest as ramps.
    const bool findsHeld = n >= unisonlanes::minHeldSpanCopies;
    while (t < count)
    {
        const int length = std::min (count - t, unisonlanes::maxRampSamples);
        unisonlanes::HeldSpan span { length, length };
        if (findsHeld)
            span = unisonlanes::findHeldSpan (positions + t, count - t);
        if (span.start > 0)
        {
            fillRamp (ramp, 0.0f, positions + t, span.start);
            kernel (lanes, n, ramp, span.start, out + t * maxCopies);
            t += span.start;
        }
        if (span.end > span.start)
        {
            if (! (selectionValid && positions[t] == keyPosition))
                selectFrames (positions[t]);
            unisonlanes::activeRunKernel() (lanes, n, frames, span.end - span.start, out + t * maxCopies);
            t += span.end - span.start;
        }
    }
}

// Each sample's frame pair, at positions[s] or, without them, at position;
// the selection is left where the last sample's call would leave it.
void UnisonOscillatorBank::fillRamp (unisonlanes::FrameRamp& ramp, float position, const float* positions, int length) noexcept
{
    const int entries = unisonlanes::rampEntries (length);
    if (positions == nullptr)
    {
        // The entries past the ramp hold the same pair, inside the tables,
        // so that one loop of whole registers fills them all.
        if (! (selectionValid && position == keyPosition))
            selectFrames (position);
        for (int s = 0; s < entries; ++s)
        {
            ramp.offsetA[s] = frames.offsetA;
            ramp.offsetB[s] = frames.offsetB;
            ramp.blend[s] = frames.blend;
        }
        return;
    }
    // selectFrames' choice, a function of the position alone, made here
    // without its bookkeeping: four samples at a time where the lanes
    // have it (a modulated position fills a ramp on every call), the
    // rest one by one.
    int s = 0;
    if (frameCount >= 2)
    {
        // Eight at a time where the AVX2 kernels run, then four.
        if (unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
            s = unisonlanes::fillFramesAvx2 (ramp, positions, length, frameCount - 1, framesStride, oneFrameAtBlendZero);
        s = fillFramesFour (ramp, positions, s, length, frameCount - 1, oneFrameAtBlendZero);
    }
    for (; s < length; ++s)
    {
        int frameA = 0, frameB = 0;
        float blend = 0.0f;
        WavetableOscillator::framesAround (frameCount, positions[s], frameA, frameB, blend);
        if (blend == 0.0f && oneFrameAtBlendZero)
            frameB = frameA;
        ramp.offsetA[s] = frameA * framesStride;
        ramp.offsetB[s] = frameB * framesStride;
        ramp.blend[s] = blend;
    }
    selectFrames (positions[length - 1]);
    // The entries past the ramp at offset 0, inside the tables.
    for (; s < entries; ++s)
    {
        ramp.offsetA[s] = ramp.offsetB[s] = 0;
        ramp.blend[s] = 0.0f;
    }
}

void UnisonOscillatorBank::renderModulatedRun (int n, float position, const float* positions, const float* phaseOffsets,
                                               int warpMode, float warpAmount, const float* warpAmounts, float fmIndexOffset,
                                               int count, float* out) noexcept
{
    if (renderShapedRun (n, phaseOffsets, warpMode, warpAmount, warpAmounts, fmIndexOffset, count, out))
        return;
    // Sample by sample while a copy runs anything but the plain read; one or
    // two copies throughout too where render's inline scalar read costs less
    // than the kernel (the AVX2 kernels run them across samples, warped or
    // not). The rest in kernel calls of up to a ramp's length, each
    // sample's frames selected (and warp resolved) as its own call would; a
    // warp the warp ramps do not take goes sample by sample.
    const bool warped = warpMode != WavetableOscillator::warpOff;
    const bool bySample = n <= 2 && unisonlanes::activeKernelKind() != unisonlanes::KernelKind::avx2;
    int t = 0;
    for (; t < count && (bySample || ! canSkip (n)); ++t)
        render (n, positions != nullptr ? positions[t] : position, phaseOffsets + t * maxCopies, warpMode,
                warpAmounts != nullptr ? warpAmounts[t] : warpAmount, fmIndexOffset, out + t * maxCopies);
    if (t >= count)
        return;

    if (skippedCopies > 0)
        settleLastOutputs();
    if (! warped && positions == nullptr && unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
    {
        // A held position: the kernel takes the one pair itself, where a ramp
        // of it would be filled on every call only to be found held again.
        if (! (selectionValid && position == keyPosition))
            selectFrames (position);
        if (unisonlanes::renderModulatedHeld (lanes, n, frames, phaseOffsets + t * maxCopies, count - t, out + t * maxCopies))
            return;
    }
    unisonlanes::FrameRamp ramp;
    ramp.tables = frames.tables;
    if (! warped)
    {
        // Without a warp ramp: constructing one clears its 860 bytes, which
        // every call of an unwarped modulated oscillator paid for nothing.
        const auto kernel = unisonlanes::activeModulatedKernel();
        for (; t < count; t += unisonlanes::maxRampSamples)
        {
            const int length = std::min (count - t, unisonlanes::maxRampSamples);
            fillRamp (ramp, position, positions != nullptr ? positions + t : nullptr, length);
            kernel (lanes, n, ramp, phaseOffsets + t * maxCopies, length, out + t * maxCopies);
        }
        return;
    }
    unisonlanes::WarpRamp warps;
    const auto warpKernel = unisonlanes::activeModulatedWarpKernel();
    while (t < count)
    {
        const int length = std::min (count - t, unisonlanes::maxRampSamples);
        if (unisonlanes::fillWarpRamp (warps, warpMode, warpAmount, warpAmounts != nullptr ? warpAmounts + t : nullptr, length))
        {
            fillRamp (ramp, position, positions != nullptr ? positions + t : nullptr, length);
            warpKernel (lanes, n, ramp, warps, phaseOffsets + t * maxCopies, length, out + t * maxCopies);
        }
        else
            for (int s = t; s < t + length; ++s)
                render (n, positions != nullptr ? positions[s] : position, phaseOffsets + s * maxCopies, warpMode,
                        warpAmounts != nullptr ? warpAmounts[s] : warpAmount, fmIndexOffset, out + s * maxCopies);
        t += length;
    }
}

void UnisonOscillatorBank::renderWarpRun (int n, float position, const float* positions, int warpMode, float warpAmount,
                                          const float* warpAmounts, float fmIndexOffset, int count, float* out) noexcept
{
    if (warpMode == WavetableOscillator::warpOff)
    {
        if (positions != nullptr)
            renderRamp (n, positions, fmIndexOffset, count, out);
        else
            renderRun (n, position, fmIndexOffset, count, out);
        return;
    }
    if (renderShapedRun (n, nullptr, warpMode, warpAmount, warpAmounts, fmIndexOffset, count, out))
        return;
    // As renderRun: sample by sample while a copy runs anything but the plain
    // read, then the rest in warp ramps of up to a ramp's length, each
    // sample's frames and warp as its own call would resolve them. A ramp the
    // warp ramps do not take (a power, or an amount crossing the floor where
    // the warp stops bending) goes through the warp kernel sample by sample,
    // the frames selected only where the position moves and the warp resolved
    // only where it moves.
    int t = 0;
    for (; t < count && ! canSkip (n); ++t)
        render (n, positions != nullptr ? positions[t] : position, nullptr, warpMode,
                warpAmounts != nullptr ? warpAmounts[t] : warpAmount, fmIndexOffset, out + t * maxCopies);
    if (t >= count)
        return;

    if (skippedCopies > 0)
        settleLastOutputs();
    unisonlanes::FrameRamp ramp;
    unisonlanes::WarpRamp warps;
    ramp.tables = frames.tables;
    const auto rampKernel = unisonlanes::activeWarpRampKernel();
    const auto kernel = unisonlanes::activeWarpKernel();
    while (t < count)
    {
        const int length = std::min (count - t, unisonlanes::maxRampSamples);
        if (unisonlanes::fillWarpRamp (warps, warpMode, warpAmount, warpAmounts != nullptr ? warpAmounts + t : nullptr, length))
        {
            fillRamp (ramp, position, positions != nullptr ? positions + t : nullptr, length);
            rampKernel (lanes, n, ramp, warps, length, out + t * maxCopies);
            t += length;
            continue;
        }
        auto warp = unisonlanes::phaseWarpOf (warpMode, warpAmounts != nullptr ? warpAmounts[t] : warpAmount);
        for (const int end = t + length; t < end; ++t)
        {
            const float at = positions != nullptr ? positions[t] : position;
            if (! (selectionValid && at == keyPosition))
                selectFrames (at);
            if (warpAmounts != nullptr && t > 0 && warpAmounts[t] != warpAmounts[t - 1])
                warp = unisonlanes::phaseWarpOf (warpMode, warpAmounts[t]);
            kernel (lanes, n, frames, nullptr, warp, out + t * maxCopies);
        }
    }
}

bool UnisonOscillatorBank::wrapsAhead (int n, int count, unsigned* wraps) noexcept
{
    if (! canSkip (n))
        return false;
    if (skippedCopies > 0)
        settleLastOutputs();
    std::fill (wraps, wraps + std::max (count, 0), 0u);
    // renderLane's step, copy by copy (the run kernels carry the phase
    // scaled by a power of two, which moves no wrap).
    for (int c = 0; c < n; ++c)
    {
        double phase = lanes.phase[c];
        const double increment = lanes.increment[c];
        for (int t = 0; t < count; ++t)
        {
            double next = phase + increment;
            if (next >= 1.0)
            {
                next = oscmath::wrapUnit (next);
                wraps[t] |= 1u << c;
            }
            phase = next;
        }
    }
    return true;
}

unsigned UnisonOscillatorBank::skipSilent (int n, float position, int warpMode, float warpAmount) noexcept
{
    // Copies that stop being skipped keep the last output they had.
    if (skippedCopies > 0 && skippedCopies != n)
        settleLastOutputs();
    takePendingSteps();

    unsigned wrappedBits = 0;
    for (int c = 0; c < n; ++c)
    {
        const double phase = lanes.phase[c];
        skippedPhase[c] = phase;
        double next = phase + lanes.increment[c];
        const bool wrapped = next >= 1.0;
        if (wrapped)
            next = oscmath::wrapUnit (next);
        lanes.phase[c] = next;
        wrappedBits |= wrapped ? 1u << c : 0u;
    }
    skippedCopies = n;
    skippedPosition = position;
    skippedWarpMode = warpMode;
    skippedWarpAmount = warpAmount;
    return wrappedBits;
}

void UnisonOscillatorBank::skipSilentRun (int n, int count, float position, int warpMode, float warpAmount) noexcept
{
    if (count <= 0)
        return;
    // Only the first of the calls can find a different copy count skipped.
    if (skippedCopies > 0 && skippedCopies != n)
        settleLastOutputs();

    skippedCopies = n;
    skippedPosition = position;
    skippedWarpMode = warpMode;
    skippedWarpAmount = warpAmount;
    // The steps are only counted here (see pendingSteps) until they reach
    // maxPendingSteps, and then taken in one go: however long the silence,
    // neither a later reader nor a later change takes more than that many.
    if (count > std::numeric_limits<int>::max() - pendingSteps)
        takePendingSteps();
    pendingSteps += count;
    if (pendingSteps >= maxPendingSteps)
        takePendingSteps();
}

// Each skipped copy's phase on its own through the counted steps: the same
// recurrence as skipSilent (jumping where that is exact), with the phase before
// the last step kept as the skipped one.
void UnisonOscillatorBank::takePendingSteps() noexcept
{
    if (pendingSteps == 0)
        return;
    for (int c = 0; c < skippedCopies; ++c)
        skippedPhase[c] = unisonlanes::stepPhase (lanes.phase[c], lanes.increment[c], pendingSteps);
    pendingSteps = 0;
}

// The last output each skipped copy would have given: the plain read (with the
// warp) at the phase its last skipped sample stood at.
void UnisonOscillatorBank::settleLastOutputs() noexcept
{
    takePendingSteps();
    if (frameCount > 0)
    {
        selectFrames (skippedPosition);
        for (int c = 0; c < skippedCopies; ++c)
        {
            double p = skippedPhase[c];
            if (skippedWarpMode != WavetableOscillator::warpOff)
            {
                p = WavetableOscillator::warpPhase (p, skippedWarpMode, skippedWarpAmount);
                if (! (p >= 0.0 && p < 1.0))
                    p = oscmath::wrapUnit (p);
            }
            lanes.lastOutput[c] = unisonlanes::readLane (lanes, c, frames, p);
        }
    }
    skippedCopies = 0;
}
} // namespace kvane
