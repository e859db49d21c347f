// The bank's runs whose phases another oscillator's rows modulate: the held
// kernel straight from the rows where the position holds (for the whole run,
// or span by span), the offsets formed whole first for everything else.

#include "engine/sources/UnisonHeldSpans.h"
#include "engine/sources/UnisonLanesWide.h"
#include "engine/sources/UnisonOscillatorBank.h"
#include "engine/sources/UnisonRampLanes.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
#endif

namespace kvane
{
namespace
{
// The modulator's offsets formed whole, then the run on them, maxModulatedRun
// samples at a time. Out of line, so the buffer takes no room in the frame
// of the held path. The offsets start three rows into the buffer: placed at
// its start, measured runs read them at the same address modulo 4 KB as the
// kernel was storing the rows, and the loads waited on those stores.
[[gnu::noinline]] void renderFormedRun (UnisonOscillatorBank& bank, int n, float position, const float* positions,
                                        const unisonlanes::PhaseModulator& modulator, int warpMode, float warpAmount,
                                        const float* warpAmounts, float fmIndexOffset, int count, float* out) noexcept
{
    constexpr int lanes = unisonlanes::maxLanes;
    constexpr int skew = 3 * lanes;
    alignas (32) std::array<float, UnisonOscillatorBank::maxModulatedRun * lanes + skew> buffer;
    float* const offsets = buffer.data() + skew;
    for (int start = 0; start < count; start += UnisonOscillatorBank::maxModulatedRun)
    {
        const int length = std::min (count - start, UnisonOscillatorBank::maxModulatedRun);
        // PhaseModulator's operations in its order, a row at a time; the
        // modulator's values in locals, which the stores cannot alias.
        const float* const rows = modulator.rows + start * lanes;
        const float* const amounts = modulator.amounts != nullptr ? modulator.amounts + start : nullptr;
        const float held = modulator.amount, scale = modulator.scale;
        for (int t = 0; t < length; ++t)
        {
            const float amount = amounts != nullptr ? amounts[t] : held;
#if defined(__SSE2__) || defined(_M_X64)
            // Four lanes a register (the compiler left the loop scalar).
            for (int c = 0; c < lanes; c += 4)
                _mm_store_ps (offsets + t * lanes + c,
                              _mm_mul_ps (_mm_mul_ps (_mm_set1_ps (amount), _mm_loadu_ps (rows + t * lanes + c)), _mm_set1_ps (scale)));
#else
            for (int c = 0; c < lanes; ++c)
                offsets[t * lanes + c] = amount * rows[t * lanes + c] * scale;
#endif
        }
        bank.renderModulatedRun (n, position, positions != nullptr ? positions + start : nullptr, offsets, warpMode, warpAmount,
                                 warpAmounts != nullptr ? warpAmounts + start : nullptr, fmIndexOffset, length,
                                 out + start * lanes);
    }
}
} // namespace

void UnisonOscillatorBank::renderModulatedRun (int n, float position, const float* positions,
                                               const unisonlanes::PhaseModulator& modulator, int warpMode, float warpAmount,
                                               const float* warpAmounts, float fmIndexOffset, int count, float* out) noexcept
{
    // What the run on formed offsets would come to for held, unwarped copies
    // that all run the plain read: no copy by sample, the skipped copies'
    // last outputs settled, then the held kernel.
    if (n > 0 && count > 0 && positions == nullptr && warpMode == WavetableOscillator::warpOff && canSkip (n)
        && unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2)
    {
        if (skippedCopies > 0)
            settleLastOutputs();
        if (! (selectionValid && position == keyPosition))
            selectFrames (position);
        if (unisonlanes::renderModulatedHeld (lanes, n, frames, modulator, count, out))
            return;
    }
    if (positions != nullptr && n >= heldModulatedCopies)
        renderUnheldModulatedRun (n, position, positions, modulator, warpMode, warpAmount, warpAmounts, fmIndexOffset, count, out);
    else
        renderFormedRun (*this, n, position, positions, modulator, warpMode, warpAmount, warpAmounts, fmIndexOffset, count, out);
}

// What the held kernel did not take. Moving positions of copies that all run
// the plain read, without a warp: each held span of the positions through
// the held kernel from the rows (the frames selected once a span, as a run
// of its own would select them), the samples between them on formed offsets.
// Anything else on formed offsets throughout. Out of line, so that none of
// this weighs on the held path's call.
[[gnu::noinline]] void UnisonOscillatorBank::renderUnheldModulatedRun (int n, float position, const float* positions,
                                                                      const unisonlanes::PhaseModulator& modulator, int warpMode,
                                                                      float warpAmount, const float* warpAmounts,
                                                                      float fmIndexOffset, int count, float* out) noexcept
{
    if (! (n >= heldModulatedCopies && count > 0 && positions != nullptr && warpMode == WavetableOscillator::warpOff && canSkip (n)
           && unisonlanes::activeKernelKind() == unisonlanes::KernelKind::avx2))
    {
        renderFormedRun (*this, n, position, positions, modulator, warpMode, warpAmount, warpAmounts, fmIndexOffset, count, out);
        return;
    }
    if (skippedCopies > 0)
        settleLastOutputs();
    int t = 0;
    while (t < count)
    {
        const auto span = unisonlanes::findHeldSpan (positions + t, count - t);
        const auto formed = [&] (int length)
        {
            renderFormedRun (*this, n, positions[t], positions + t, unisonlanes::modulatorFrom (modulator, t),
                             WavetableOscillator::warpOff, warpAmount, warpAmounts != nullptr ? warpAmounts + t : nullptr,
                             fmIndexOffset, length, out + t * maxCopies);
            t += length;
        };
        if (span.start > 0)
            formed (span.start);
        const int held = span.end - span.start;
        if (held > 0)
        {
            if (! (selectionValid && positions[t] == keyPosition))
                selectFrames (positions[t]);
            if (unisonlanes::renderModulatedHeld (lanes, n, frames, unisonlanes::modulatorFrom (modulator, t), held,
                                                      out + t * maxCopies))
                t += held;
            else
                formed (held);
        }
    }
}
} // namespace kvane
