#pragma once

#include <cstdint>

// Ladder (24 dB) and OTA (12 dB) blocks side by side, one block per lane: a
// block's four poles feed each other within a sample, so one block is a long
// chain of dependent operations (five tanh deep), but blocks of different
// voices, and the two sides of one, are independent. The loop is
// VoiceFilter::process for these models, lane by lane the same operations in
// the same order (no fused multiply-adds), so each block's samples come out
// bit for bit as when it runs alone. The clean state-variable model's blocks
// (one section or two) run in the same loop: beside a ladder in the other
// filter they would otherwise run one call a sample each.
//
// This header holds no inline code: the kernels are built for SSE2 (the
// baseline), AVX2 and AVX-512 in their own files, and must share no inline
// function with each other.
namespace kvane::voicegroupfilter
{
// The blocks of one call, which share a model and a drive style. Lanes past
// `lanes` are at rest (zero state and inputs, no drive): the kernels fill
// whole registers.
struct LadderBlocks
{
    static constexpr int maxLanes = 16;

    std::int32_t lanes = 0;
    std::int32_t ota = 0;  // 1: the OTA model's two poles; 0: the ladder's four
    // 1 or 2: the clean state-variable model's sections, one or two in a row
    // (ota then 0); 0: a ladder or OTA.
    std::int32_t sections = 0;
    std::int32_t style = 4; // drive style 0..3, others no drive

    // Running state, carried in and out: the ladder's poles s1..s4 and the
    // tanh of s1..s3 (the OTA's two poles in the first two rows; the
    // state-variable sections' s1 and s2 in rows 0 and 1, the second
    // section's in rows 2 and 3), and the Bypass crossfade's dry amount.
    alignas (64) float state[7][maxLanes] {};
    alignas (64) float dry[maxLanes] {};

    // Settings, standing still over the run.
    alignas (64) float g[maxLanes] {};             // one-pole coefficient
    alignas (64) float feedback[maxLanes] {};      // 3.85 (ladder) or 1.85 (OTA) times the resonance
    alignas (64) float gain[maxLanes] {};          // drive gain
    alignas (64) float root[maxLanes] {};          // its square root
    alignas (64) float dryTarget[maxLanes] {};
    alignas (64) float dryCoefficient[maxLanes] {};
    // The response's output, all ones or all zeros per lane (none: the
    // driven input): the last pole, the second (ladder) or first (OTA), the
    // driven input less the last pole, or the second (first) less the last.
    alignas (64) std::uint32_t lastPole[maxLanes] {};
    alignas (64) std::uint32_t middlePole[maxLanes] {};
    alignas (64) std::uint32_t highPass[maxLanes] {};
    alignas (64) std::uint32_t bandPass[maxLanes] {};

    // The state-variable sections' coefficients (the second section's in
    // row 1) and their response, all ones or all zeros per lane (none of
    // them: the section's input).
    alignas (64) float a1[2][maxLanes] {};
    alignas (64) float a2[2][maxLanes] {};
    alignas (64) float a3[2][maxLanes] {};
    alignas (64) float k[2][maxLanes] {};
    alignas (64) std::uint32_t sectionLow[maxLanes] {};
    alignas (64) std::uint32_t sectionHigh[maxLanes] {};
    alignas (64) std::uint32_t sectionBand[maxLanes] {};
    alignas (64) std::uint32_t sectionNotch[maxLanes] {};
    alignas (64) std::uint32_t sectionPeak[maxLanes] {};

    // Sample i's input at in[lane][i * inStride[lane]], its output to
    // out[lane][i * outStride[lane]].
    const float* in[maxLanes] {};
    float* out[maxLanes] {};
    std::int32_t inStride[maxLanes] {};
    std::int32_t outStride[maxLanes] {};
};

// Runs count samples of the blocks on the widest kernel their lanes fill
// (see useLadderLanes).
void runLadder (LadderBlocks& blocks, int count) noexcept;
// Tests and benchmarks only (not while audio runs): caps the lanes of a
// register (4 keeps to SSE2, 8 to AVX2); false, with no change, for a width
// the processor cannot run.
bool useLadderLanes (int floats) noexcept;
// The lanes of the widest register in use.
int ladderLanesInUse() noexcept;

// The kernels: count samples of the blocks' lanes in registers of 4 (SSE2),
// 8 (AVX2) or 16 (AVX-512) lanes, as many registers as the lanes fill.
void runLadderSse2 (LadderBlocks& blocks, int count) noexcept;
void runLadderAvx2 (LadderBlocks& blocks, int count) noexcept;
void runLadderAvx512 (LadderBlocks& blocks, int count) noexcept;
} // namespace kvane::voicegroupfilter
