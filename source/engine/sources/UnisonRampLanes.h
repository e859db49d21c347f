#pragma once

#include "engine/sources/UnisonLanes.h"

#include <cstdint>

namespace kvane::unisonlanes
{
// Ramps: the run kernels' work for samples whose frame pair moves from one
// sample to the next (a wavetable position that modulation moves on every
// sample). Without them each such sample is a run of its own, and a run's
// set-up and call cost several times its one sample.
constexpr int maxRampSamples = 64;

// Sample t's frame pair is (tables + offsetA[t], tables + offsetB[t],
// blend[t]). The arrays run eight entries past the longest ramp so a kernel
// may read a whole register past the ramp's last sample; those entries, up to
// the next multiple of eight (rampEntries), must hold offsets inside the
// tables (0 will do). A plain declaration leaves the arrays unset: the ramp is
// built on every call of a modulated oscillator, where clearing its 860 bytes
// cost more than filling the entries a ramp uses; FrameRamp {} clears them.
struct alignas (32) FrameRamp
{
    const float* tables = nullptr; // frame 0, level 0 of the bank
    std::int32_t offsetA[maxRampSamples + 8];
    std::int32_t offsetB[maxRampSamples + 8];
    float blend[maxRampSamples + 8];
};

// The entries of a ramp of count samples a kernel may read.
constexpr int rampEntries (int count) noexcept
{
    return (count + 8 + 7) & ~7;
}

// Sample t's frame pair. Static, so that each file (the AVX2 ones too) keeps
// its own copy and none built for AVX2 can stand in for a baseline one.
static inline FramePair pairAt (const FrameRamp& frames, int t) noexcept
{
    FramePair pair;
    pair.tables = frames.tables;
    pair.offsetA = frames.offsetA[t];
    pair.offsetB = frames.offsetB[t];
    pair.blend = frames.blend[t];
    return pair;
}

// Sample s's frame pair of a moving position, for s from 0 while eight
// positions remain: WavetableOscillator::framesAround of positions[s] over
// frames 0..lastFrame (lastFrame >= 1), frame B taken as A at blend 0 where
// oneFrameAtBlendZero, the offsets as frame times floatsPerFrame (both below
// 32,768). Lane by lane the scalar selection's float operations in its order,
// so the same bits, signed zeros included. Returns how many it filled (a
// multiple of eight); the caller takes the rest. AVX2 only: call it where the
// AVX2 kind is in use.
int fillFramesAvx2 (FrameRamp& ramp, const float* positions, int length, int lastFrame, int floatsPerFrame,
                    bool oneFrameAtBlendZero) noexcept;

// count (0..maxRampSamples) consecutive samples of copies 0..n-1 (0 <= n <= 8),
// sample t read at frames t, out[t * maxLanes + c] getting copy c's sample t
// (copies n..7 give 0). Exactly count calls of a run kernel of one sample in
// a row, each at its own frame pair, bit for bit; which copies wrapped is not
// reported. Phases are carried times the table size as in a run.
using RampKernel = void (*) (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept;

// The ramp kernel of a kind, or nullptr when this build or CPU lacks it.
RampKernel getRampKernel (KernelKind kind) noexcept;
// The ramp kernel of the kind in use (activeKernelKind).
RampKernel activeRampKernel() noexcept;

void renderRampScalar (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept;
void renderRampSse2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept;
void renderRampAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept;

// A ramp through renderLane, sample by sample: the fallback of the ramp
// kernels when a phase or increment lies outside [0, 1).
void renderRampLanes (CopyLanes& lanes, int n, const FrameRamp& frames, int count, float* out) noexcept;

// Phase-modulated ramps: a ramp whose sample t also offsets copy c's phase by
// phaseOffsets[t * maxLanes + c] (one modulator sample per copy; entries of
// copies n..7 are ignored). Exactly count calls of the single-sample kernel in
// a row, Kernel (lanes, n, frame pair t, phaseOffsets + t * maxLanes, ...),
// bit for bit; which copies wrapped is not reported. The phases are not
// carried scaled here: every sample's read starts from phase plus offset, and
// scaling first would round the offset's sum differently where it wraps.
using ModulatedKernel = void (*) (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                                  float* out) noexcept;

// The modulated ramp kernel of a kind, or nullptr when this build or CPU
// lacks it; a kind with no kernel of its own calls its single-sample kernel
// sample by sample.
ModulatedKernel getModulatedKernel (KernelKind kind) noexcept;
// The modulated ramp kernel of the kind in use (activeKernelKind).
ModulatedKernel activeModulatedKernel() noexcept;

void renderModulatedScalar (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                            float* out) noexcept;
void renderModulatedSse2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                          float* out) noexcept;
void renderModulatedAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                          float* out) noexcept;
// Phase offsets as another oscillator's rows give them: sample t's offset of
// copy c is (amounts[t], or amount where amounts is null) times rows[t *
// maxLanes + c], times scale, in that order of float multiplications (so
// the same bits as a buffer formed so). A
// kernel that takes them so forms each sample's offsets as it reads them,
// where a buffer of them would be written whole only to be read once.
struct PhaseModulator
{
    const float* rows = nullptr;
    float amount = 0.0f;
    const float* amounts = nullptr;
    float scale = 1.0f;
};

// renderModulatedAvx2 over a ramp held at one frame pair throughout (an
// oscillator modulated in phase at a held position), for five to eight
// copies: the same samples and state, bit for bit, without a ramp to fill
// and search for the pair. False, and nothing done, where it does not apply
// (other copy counts, phases or increments outside [0, 1)); the caller then
// takes the ramp. AVX2 only: call it where the AVX2 kind is in use.
bool renderModulatedHeldAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const float* phaseOffsets, int count,
                              float* out) noexcept;
// The same with each sample's offsets formed from a modulator's rows.
bool renderModulatedHeldAvx2 (CopyLanes& lanes, int n, const FramePair& frames, const PhaseModulator& modulator, int count,
                              float* out) noexcept;
// The AVX2 modulated ramp of one or two copies, which fill too few lanes side
// by side: the plain ramp's lanes across samples, each phase plus its offset.
// False, and nothing done, where it does not apply (other copy counts, phases
// or increments outside [0, 1), an offset not finite or beyond 2^30).
bool renderModulatedFewAvx2 (CopyLanes& lanes, int n, const FrameRamp& frames, const float* phaseOffsets, int count,
                             float* out) noexcept;
} // namespace kvane::unisonlanes
