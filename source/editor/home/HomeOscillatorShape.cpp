/*
 * Turns a phase into a waveform sample by linear interpolation, either from a small preview array
 * or from the tables of a wavetable bank. Both functions fold the phase into one cycle first and
 * treat a non-finite phase as 0, so bad input still gives a valid index. Neither keeps state
 * between calls.
 */
#include "editor/home/HomeOscillatorShape.h"

#include "engine/sources/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui
{
float sampleCycleOfPreview (const std::array<float, 256>& preview, double phase) noexcept
{
    double fraction = phase - std::floor (phase);
    if (! std::isfinite (fraction))
        fraction = 0.0;
    const double position = fraction * previewSamplesPerCycle;
    // A tiny negative phase can round to a fraction of exactly 1.0, which gives position 128; the
    // modulo brings that back to index 0.
    const int index = (int) position % previewSamplesPerCycle;
    const int next = (index + 1) % previewSamplesPerCycle;
    const float t = (float) (position - std::floor (position));
    return preview[(size_t) index] + t * (preview[(size_t) next] - preview[(size_t) index]);
}

void sampleTableRun (const WavetableBank& bank, int level, float position, const double* phases, int count, float* out) noexcept
{
    const int frames = bank.getNumFrames();
    // Without frames there is no table to read, so the output becomes silence; a negative count
    // writes nothing.
    if (frames <= 0)
    {
        std::fill (out, out + std::max (count, 0), 0.0f);
        return;
    }
    // The frames around the position and the weight between them, as the single read finds them.
    const int last = std::max (frames - 1, 0);
    const float clamped = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);
    const float s = static_cast<float> (last) * clamped;
    // With 5 frames, position 0.6 gives s = 2.4: frame 2 blended with frame 3 at weight 0.4.
    const int frameA = frames >= 2 ? std::clamp (static_cast<int> (s), 0, last) : 0;
    const float weight = frames >= 2 ? s - static_cast<float> (frameA) : 0.0f;
    level = std::clamp (level, 0, WavetableBank::numMipLevels - 1);
    const float* a = bank.getTable (frameA, level);
    const float* b = frames >= 2 ? bank.getTable (std::min (frameA + 1, last), level) : nullptr;
    for (int k = 0; k < count; ++k)
    {
        double phase = std::isfinite (phases[k]) ? phases[k] : 0.0;
        phase -= std::floor (phase);
        if (phase < 0.0)
            phase += 1.0;
        const double x = phase * WavetableBank::tableSize;
        // Entry i + 1 can be tableSize itself, so each table needs one readable sample past its
        // cycle.
        const int i = std::min (static_cast<int> (x), WavetableBank::tableSize - 1);
        const float f = static_cast<float> (x - i);
        const float va = a[i] + (a[i + 1] - a[i]) * f;
        if (b == nullptr)
            out[k] = va;
        else
        {
            const float vb = b[i] + (b[i + 1] - b[i]) * f;
            out[k] = va + (vb - va) * weight;
        }
    }
}
} // namespace kvane::ui
