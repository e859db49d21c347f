// The comb model's blocks over a run (VoiceLadderLanes::runComb): the
// arithmetic of VoiceFilter::process for the model, sample by sample, with
// the per-sample choices taken ahead.

#include "engine/voice/VoiceFilterLadder.h"

#include "engine/voice/VoiceFilters.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace kvane
{
namespace
{
// The comb's outputs (VoiceFilter::processComb): the delayed value, the
// input less it, their half sum or half difference, or the input.
enum class CombOutput
{
    delayed,
    difference,
    halfSum,
    halfDifference,
    input
};

CombOutput combOutputOf (int response) noexcept
{
    switch (response)
    {
        case VoiceFilter::lp:        return CombOutput::delayed;
        case VoiceFilter::hp:        return CombOutput::difference;
        case VoiceFilter::bp:
        case VoiceFilter::combPlus:  return CombOutput::halfSum;
        case VoiceFilter::combMinus: return CombOutput::halfDifference;
        default:                     return CombOutput::input;
    }
}

struct CombRun
{
    const float* in;
    float* out;
    int inStride, outStride, count;
    float gain, root, feedback, dry;
    int delay;
    int unwritten; // the leading samples whose delayed place is not written since the reset
};

// One sample of the comb, y the delayed value it reads.
template <int style, CombOutput output>
#if defined(__GNUC__) || defined(__clang__)
[[gnu::always_inline]]
#endif
inline void combStep (float* line, int& w, const CombRun& r, int i, float y) noexcept
{
    constexpr int mask = VoiceFilter::combLength - 1;
    const float x = flushToZero (r.in[(std::ptrdiff_t) i * r.inStride]);
    const float d0 = r.gain * x;
    float d;
    if constexpr (style == 0)
        d = d0 / r.root;
    else if constexpr (style == 1)
        d = 1.25f * d0 / (std::abs (d0) + 1.0f) / r.root;
    else if constexpr (style == 2)
        d = voicemath::tanh (d0) / r.root;
    else if constexpr (style == 3)
        d = (d0 >= 0.0f ? voicemath::tanh (1.35f * d0) : voicemath::tanh (0.72f * d0)) / r.root;
    else
        d = x;

    line[(std::size_t) w] = flushToZero (voicemath::tanh (r.feedback * y + d));
    w = (w + 1) & mask;

    float filtered;
    if constexpr (output == CombOutput::delayed)
        filtered = y;
    else if constexpr (output == CombOutput::difference)
        filtered = d - y;
    else if constexpr (output == CombOutput::halfSum)
        filtered = (d + y) * 0.5f;
    else if constexpr (output == CombOutput::halfDifference)
        filtered = (d - y) * 0.5f;
    else
        filtered = d;
    r.out[(std::ptrdiff_t) i * r.outStride]
        = flushToZero (r.dry == 0.0f ? filtered : (1.0f - r.dry) * filtered + r.dry * x);
}

template <int style, CombOutput output>
void runCombLoop (float* line, std::int32_t& writeIndex, const CombRun& r) noexcept
{
    constexpr int mask = VoiceFilter::combLength - 1;
    int w = writeIndex;
    // The first samples of a line written for less than the delay since its
    // reset read places not written since: 0, as a cleared line gives.
    int i = 0;
    for (; i < r.unwritten; ++i)
        combStep<style, output> (line, w, r, i, 0.0f);
    for (; i < r.count; ++i)
        combStep<style, output> (line, w, r, i, flushToZero (line[(std::size_t) ((w - r.delay) & mask)]));
    writeIndex = w;
}

template <int style>
void runCombStyle (CombOutput output, float* line, std::int32_t& writeIndex, const CombRun& r) noexcept
{
    switch (output)
    {
        case CombOutput::delayed:        runCombLoop<style, CombOutput::delayed> (line, writeIndex, r); break;
        case CombOutput::difference:     runCombLoop<style, CombOutput::difference> (line, writeIndex, r); break;
        case CombOutput::halfSum:        runCombLoop<style, CombOutput::halfSum> (line, writeIndex, r); break;
        case CombOutput::halfDifference: runCombLoop<style, CombOutput::halfDifference> (line, writeIndex, r); break;
        default:                         runCombLoop<style, CombOutput::input> (line, writeIndex, r); break;
    }
}
} // namespace

bool VoiceLadderLanes::runComb (const Block& block, int count) noexcept
{
    VoiceFilter& f = *block.filter;
    if (f.model != VoiceFilter::comb || f.dryAmount != f.dryTarget)
        return false;
    if (count <= 0)
        return true;

    // The drive's gain and root as process takes them on its first sample.
    const float b = std::isfinite (block.drive) ? std::clamp (block.drive, 1.0f, 32.0f) : 1.0f;
    if (b != f.lastDrive)
    {
        f.lastDrive = b;
        f.lastDriveRoot = std::sqrt (b);
    }
    const int delay = std::clamp (static_cast<int> (f.rate / std::max (static_cast<double> (f.cutoff), 20.0)), 1,
                                  VoiceFilter::combLength - 1);
    // 0.94 * resonance * y groups as (0.94 * resonance) * y.
    const CombRun r { block.in, block.out, block.inStride, block.outStride, count, b, f.lastDriveRoot,
                      0.94f * f.resonance, f.dryAmount, delay, std::clamp (delay - f.combWritten, 0, count) };
    const CombOutput output = combOutputOf (f.response);
    float* line = f.combLine.data();
    switch (block.driveStyle)
    {
        case 0:  runCombStyle<0> (output, line, f.combWriteIndex, r); break;
        case 1:  runCombStyle<1> (output, line, f.combWriteIndex, r); break;
        case 2:  runCombStyle<2> (output, line, f.combWriteIndex, r); break;
        case 3:  runCombStyle<3> (output, line, f.combWriteIndex, r); break;
        default: runCombStyle<4> (output, line, f.combWriteIndex, r); break;
    }
    f.combWritten = std::min (f.combWritten + count, VoiceFilter::combLength);
    return true;
}
} // namespace kvane
