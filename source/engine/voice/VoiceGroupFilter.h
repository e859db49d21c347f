#pragma once

#include <cstdint>

// Several voices' filter blocks side by side: the voice's four blocks (filter 1
// left and right, filter 2 left and right) take four lanes, so one AVX2
// register holds two voices and one AVX-512 register four. The loop is the
// vector path's plain loop with its parallel mixdown (VoiceFilterQuad), lane
// by lane the same operations in the same order (no fused multiply-adds), so
// each voice's samples come out bit for bit as when it runs alone.
//
// This header holds no inline code: the kernels are built for AVX2 and
// AVX-512 in their own files, and must share no inline function with the
// baseline code.
namespace kvane::voicegroupfilter
{
// One section's running state and settings, four lanes each.
struct Section
{
    float* s1;
    float* s2;
    const float* a1;
    const float* a2;
    const float* a3;
    const float* k;
    // The response's output: all ones or all zeros per lane.
    const std::uint32_t* lowPass;
    const std::uint32_t* highPass;
    const std::uint32_t* bandPass;
    const std::uint32_t* notch;
    const std::uint32_t* peak;
};

// One voice of a group over a run of samples.
struct Lane
{
    const float* in;     // sample i's four block inputs at in + i * stride
    const float* direct; // sample i's direct left and right at direct + i * stride
    int stride;          // in floats
    float* left;         // the mixdown: left[i] and right[i]
    float* right;
    float gains[4], roots[4]; // drive gain and its root per block
    float mixes[4], weights[4];
    float dry[4];             // the Bypass amounts, standing still over the run
    std::uint32_t passing[4]; // the response passes: no section runs
    Section first, second;
};

// What the plain loop is built for, which the voices of one call share.
struct Kind
{
    enum Output : std::int32_t
    {
        filtered,        // every lane filtered, no Bypass in force
        inputOrFiltered, // the input in place of the filtered value on lanes a Bypass holds
        blended          // the general blend, and passing lanes
    };

    std::int32_t style = 4; // drive style 0..3, 4 no drive
    bool unitDrive = false;
    bool lowPassOnly = false;
    bool twoStages = false;
    Output output = filtered;
    bool watched = true; // sections run in watched chunks (see VoiceFilterQuad::setWatchedSections)

    bool operator== (const Kind&) const = default;
};

constexpr int maxVoices = 4;

// How many voices one call takes side by side: 4 with AVX-512, 2 with AVX2,
// 0 where neither runs (or grouping is off).
int width() noexcept;
// Tests and benchmarks only (not while audio runs): caps the width (0 turns
// grouping off, 2 keeps to AVX2 on a processor with AVX-512); false, with no
// change, for a width the processor cannot run.
bool useWidth (int newWidth) noexcept;
// The widest the processor runs.
int widestWidth() noexcept;
// Runs count samples of n voices (2 <= n <= width()) of one kind.
void run (const Kind& kind, const Lane* const* lanes, int n, int count) noexcept;

// The kernels, for run: exactly 2 or 4 lanes, count at most 128.
void runAvx2 (const Kind& kind, const Lane* const* lanes, int count) noexcept;
void runAvx512 (const Kind& kind, const Lane* const* lanes, int count) noexcept;
} // namespace kvane::voicegroupfilter
