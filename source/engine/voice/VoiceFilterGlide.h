#pragma once

// The voice's filters over a run whose own smoothers glide: while a drive, a
// mix or the balance moves, each internal sample keeps the values its filters
// read (the voice's chainShares), and the run takes them sample by sample in
// one pass over the blocks, where the per-sample path would run the filters
// one call per sample.

#include <algorithm>
#include <array>
#include <cmath>

namespace kvane
{
class VoiceFilter;
struct ModDestinationValues;
struct VoiceFilterQuad;
} // namespace kvane

namespace kvane::voicefilterglide
{
// The filters' own smoothers as one sample keeps them, in the voice's order
// from filter 1's drive: drive 1 and 2, mix 1 and 2, balance, stereo spread.
using Shares = std::array<float, 6>;

// The drive gain of a drive smoother's value (a linear gain) with its
// modulation in dB added, the sum held to 0..30 dB: the value times the
// modulation's scale, 10^(dB / 20).
float driveScale (float modulationDb) noexcept;
float driveGain (float drive, float scale) noexcept;

// The drive gain as the filters take it: 1..32, 1 for a gain that is not finite.
inline float heldGain (float gain) noexcept { return std::isfinite (gain) ? std::clamp (gain, 1.0f, 32.0f) : 1.0f; }

struct Run
{
    const float* in;     // sample i's four block inputs at in + i * stride
    const float* direct; // its direct left and right at direct + i * stride
    int stride;          // in floats
    float* left;         // the arrangement's output, before the amplifier
    float* right;
    int count;
    const Shares* shares; // sample i's at shares[i]
    int style1, style2;   // the filters' drive styles
};

// Whether a sample of the run has a stereo spread: its share with the run's
// modulation added, held to -1..1 (0 where it is not finite), is not 0.
// Neither run below takes such a run.
bool hasStereoSpread (const ModDestinationValues& modulation, const Run& run) noexcept;

// The parallel arrangement of the voice's four blocks on the vector path
// (VoiceFilterQuad, loaded) over a run, each sample at its own shares and the
// run's control-rate modulation: bit for bit what running the samples one at
// a time through that path gives, with the quad's drive left as the last
// sample's. False, with nothing done, where a sample has a stereo spread or
// the blocks need the quad's general loop (a Bypass fading, two drive
// styles, State Variable or mixed stage shapes).
bool run (VoiceFilterQuad& quad, const ModDestinationValues& modulation, const Run& run) noexcept;

// The same run of the parallel arrangement off the vector path, the voice's
// four blocks (filter 1 left and right, filter 2 left and right) as they
// stand: each sample's drive worked out ahead of the blocks, ladder and OTA
// blocks then in vector lanes (VoiceLadderLanes) and combs over the whole
// stretch, any other block (or one under a Bypass) sample by sample through
// VoiceFilter::process. Bit for bit what running the samples one at a time
// gives, with each block's drive left as the last sample's. False, with
// nothing done, where a sample has a stereo spread or the lanes are off.
bool runBlocks (VoiceFilter* four, const ModDestinationValues& modulation, const Run& run) noexcept;
} // namespace kvane::voicefilterglide
