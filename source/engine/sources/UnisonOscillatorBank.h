#pragma once

#include "engine/sources/UnisonLanes.h"
#include "engine/sources/WavetableOscillator.h"

#include <array>

namespace kvane
{
namespace unisonlanes
{
struct FrameRamp;
struct PhaseModulator;
}

// The unison copies of one oscillator. While every copy runs the plain
// wavetable read (the common case), the copies' phases, increments, mip levels
// and last outputs live side by side in lane arrays and one vector kernel
// renders them together, with the frame selection made once for all copies;
// a phase warp is one more step of that kernel, lane by lane. Any other state
// (another engine, an engine-switch declick) runs each copy's own
// WavetableOscillator, which is handed the phase before and gives it back
// after. The lane arrays always hold the running phase, so a copy
// object's own phase is current only after it rendered or was reset: read
// phases through getPhase.
//
// A plain record: trivially copyable, no pointer into itself.
class UnisonOscillatorBank
{
    static constexpr int framesStride = 11 * 2049; // floats from one frame to the next in a bank

public:
    static constexpr int maxCopies = unisonlanes::maxLanes;

    void prepare (double sampleRate, const WavetableBank* bank) noexcept;
    void setFrequency (int copy, double hz) noexcept;
    void resetPhase (int copy, double startPhase) noexcept;
    void setEngineSettings (const OscillatorEngineSettings& settings, const FmSettings& fm) noexcept;
    void startNote (bool retrigger) noexcept;
    void releaseNote() noexcept;
    // Every copy back to rest at phase 0.
    void reset() noexcept;

    // Copies 0..n-1 give one sample each into out (eight floats; copies n..7
    // give 0). phaseOffsets, when given, holds one offset per copy. Returns one
    // bit per copy whose phase wrapped.
    unsigned render (int n, float position, const float* phaseOffsets, int warpMode, float warpAmount,
                     float fmIndexOffset, float* out) noexcept;

    // count consecutive samples of copies 0..n-1 at one wavetable position,
    // with no phase offsets, warp or FM index change: out[t * maxCopies + c]
    // gets copy c's sample t (copies n..7 get 0). Exactly count calls of
    // render (n, position, nullptr, warpOff, 0, fmIndexOffset, ...) in a row;
    // which copies wrapped is not reported, so a caller that needs the wraps
    // (hard sync) renders sample by sample.
    void renderRun (int n, float position, float fmIndexOffset, int count, float* out) noexcept;
    // renderRun with a position per sample (a modulated position): exactly
    // count calls of renderRun (n, positions[t], fmIndexOffset, 1, ...) in a
    // row, with the frame pairs of all the samples handed to one kernel call.
    void renderRamp (int n, const float* positions, float fmIndexOffset, int count, float* out) noexcept;
    // renderRun or renderRamp with the copies' phases warped: exactly count
    // calls of render (n, position, nullptr, warpMode, warpAmount,
    // fmIndexOffset, ...) in a row, sample t at positions[t] and at
    // warpAmounts[t] where those are given (a modulated position or warp).
    void renderWarpRun (int n, float position, const float* positions, int warpMode, float warpAmount,
                        const float* warpAmounts, float fmIndexOffset, int count, float* out) noexcept;
    // A run whose phases another oscillator modulates: exactly count calls of
    // render (n, positions[t] or position, phaseOffsets + t * maxCopies,
    // warpMode, warpAmounts[t] or warpAmount, fmIndexOffset, out + t *
    // maxCopies) in a row, positions and warpAmounts given where they move.
    // The plain read and the warps a warp ramp takes keep the phases in
    // registers across the run; a power warp goes sample by sample. Which
    // copies wrapped is not reported.
    void renderModulatedRun (int n, float position, const float* positions, const float* phaseOffsets, int warpMode,
                             float warpAmount, const float* warpAmounts, float fmIndexOffset, int count, float* out) noexcept;
    // The same with sample t's offsets those the modulator forms from its
    // rows (see unisonlanes::PhaseModulator), the same samples bit for bit.
    // Held, unwarped plain copies take their offsets straight from the rows;
    // anything else forms them whole first, count up to maxModulatedRun at a
    // time.
    static constexpr int maxModulatedRun = 128;
    void renderModulatedRun (int n, float position, const float* positions, const unisonlanes::PhaseModulator& modulator,
                             int warpMode, float warpAmount, const float* warpAmounts, float fmIndexOffset, int count,
                             float* out) noexcept;

    // The wraps the next count calls of render would report, one mask a
    // sample into wraps[t], the phases left where they are: a copy's wrap
    // rests on its phase and increment alone, never on an offset, a position
    // or a warp. Skipped copies are settled first, as render would settle
    // them. False, and nothing done, where a copy runs anything but the plain
    // read (its engine keeps its own wraps).
    bool wrapsAhead (int n, int count, unsigned* wraps) noexcept;

    // True when copies 0..n-1 hold nothing but a phase, so skipSilent may
    // stand in for render.
    bool canSkip (int n) const noexcept { return (plainCopies & lowBits (n)) == lowBits (n); }
    // The state change of render for copies that nobody hears, without the
    // table reads: the phases advance and wrap the same; the last outputs (only
    // an engine-switch declick reads them) are worked out if ever needed.
    unsigned skipSilent (int n, float position, int warpMode, float warpAmount) noexcept;
    // Exactly count calls of skipSilent in a row (same phases, same record of
    // what the last outputs would have been), without the per-call overhead;
    // the wraps are not reported.
    void skipSilentRun (int n, int count, float position, int warpMode, float warpAmount) noexcept;

    // Silent runs leave fewer than this many phase steps owed: skipSilentRun
    // takes them once they reach it. A reader of a phase steps a copy through
    // what is owed, so its cost stays this small however long the copies have
    // been silent (a held chord's silent oscillator, read for the editor every
    // block, would otherwise pay for every sample since the note began).
    static constexpr int maxPendingSteps = 1024;

    double getPhase (int copy) const noexcept
    {
        double phase = lanes.phase[copy];
        if (pendingSteps > 0 && copy < skippedCopies)
            unisonlanes::stepPhase (phase, lanes.increment[copy], pendingSteps);
        return phase;
    }
    // The phase steps silent runs owe that no call has taken yet.
    int getPendingSteps() const noexcept { return pendingSteps; }
    const WavetableOscillator& getCopy (int copy) const noexcept { return copies[(std::size_t) copy]; }

private:
    static constexpr unsigned lowBits (int n) noexcept { return (1u << n) - 1u; }

    unsigned renderGeneral (int n, float position, const float* phaseOffsets, int warpMode, float warpAmount,
                            float fmIndexOffset, float* out) noexcept;
    bool renderShapedRun (int n, const float* phaseOffsets, int warpMode, float warpAmount, const float* warpAmounts,
                          float fmIndexOffset, int count, float* out) noexcept;

    void selectFrames (float position) noexcept
    {
        int frameA = 0, frameB = 0;
        WavetableOscillator::framesAround (frameCount, position, frameA, frameB, frames.blend);
        // At blend 0 frame B changes no bit of the read in most banks (see
        // WavetableBank::readsOneFrameAtBlendZero), and the kernels read one
        // table where B is A: a position on a frame costs half the reads.
        if (frames.blend == 0.0f && oneFrameAtBlendZero)
            frameB = frameA;
        frames.offsetA = frameA * framesStride;
        frames.offsetB = frameB * framesStride;
        keyPosition = position;
        selectionValid = true;
    }
    void fillRamp (unisonlanes::FrameRamp& ramp, float position, const float* positions, int length) noexcept;
    // The copy counts the held modulated kernel takes.
    static constexpr int heldModulatedCopies = 5;
    void renderUnheldModulatedRun (int n, float position, const float* positions, const unisonlanes::PhaseModulator& modulator,
                                   int warpMode, float warpAmount, const float* warpAmounts, float fmIndexOffset, int count,
                                   float* out) noexcept;
    void updatePlainCopies() noexcept;
    void settleLastOutputs() noexcept;
    void takePendingSteps() noexcept;

    unisonlanes::CopyLanes lanes;
    unisonlanes::FramePair frames;
    std::array<WavetableOscillator, maxCopies> copies;
    const WavetableBank* bank = nullptr;
    int frameCount = 0;
    bool oneFrameAtBlendZero = false;
    float keyPosition = 0.0f;
    bool selectionValid = false;
    unsigned plainCopies = 0; // one bit per copy that runs the plain read

    // What the last outputs of skipped copies are to be worked out from: the
    // phases the skipped sample read at, its position and warp.
    alignas (32) double skippedPhase[maxCopies] {};
    int skippedCopies = 0;
    // Steps of silent runs not yet taken (always below maxPendingSteps between
    // calls): skipSilentRun counts them, so runs in a row share one jump of
    // the phases, and whatever next changes the phases takes them all at once
    // (bit for bit the same phases, the steps being exact one by one either
    // way). A jump costs about a step per power of two the phase crosses, so
    // a few per cycle: steps owed without a bound would make every read of a
    // phase cost more the longer the copies stay silent.
    int pendingSteps = 0;
    float skippedPosition = 0.0f;
    int skippedWarpMode = 0;
    float skippedWarpAmount = 0.0f;
};
// One or two plain copies fill too few lanes to repay the vector set-up: they
// take the scalar lane here, inline in the caller's loop as a single
// WavetableOscillator's read is; everything else goes out of line.
inline unsigned UnisonOscillatorBank::render (int n, float position, const float* phaseOffsets, int warpMode,
                                              float warpAmount, float fmIndexOffset, float* out) noexcept
{
    if (! (n <= 2 && skippedCopies == 0 && warpMode == WavetableOscillator::warpOff && canSkip (n)))
        return renderGeneral (n, position, phaseOffsets, warpMode, warpAmount, fmIndexOffset, out);

    if (! (selectionValid && position == keyPosition))
        selectFrames (position);
    unsigned wrappedBits = 0;
    for (int c = 0; c < maxCopies; ++c)
        out[c] = 0.0f;
    for (int c = 0; c < n; ++c)
    {
        bool wrapped = false;
        out[c] = unisonlanes::renderLane (lanes, c, frames, phaseOffsets != nullptr ? static_cast<double> (phaseOffsets[c]) : 0.0,
                                          wrapped);
        wrappedBits |= wrapped ? 1u << c : 0u;
    }
    return wrappedBits;
}
} // namespace kvane
