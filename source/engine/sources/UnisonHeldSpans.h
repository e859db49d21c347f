#pragma once

#include "engine/sources/UnisonRampLanes.h"

namespace kvane::unisonlanes
{
// Held spans of a ramp: stretches of samples whose wavetable positions are
// one and the same. A run that goes on across control updates while only the
// drift moves the positions holds them for a control interval and steps at
// each update, so a ramp of it is mostly held spans. A held span read by the
// run kernel (the frames chosen once) costs less a sample than the ramp, which
// reads each sample's own pair, and gives the same bits: both are their
// samples' one-sample runs in a row.

// The shortest stretch taken as a held span. Shorter ones stay in the ramp,
// where the run kernel's set-up would cost more than its samples save.
constexpr int minHeldSpan = 8;
// Copies from which a held span is looked for at all: one or two copies'
// ramps run across samples at a cost a sample close to their runs', so the
// search would cost them more than it saves.
constexpr int minHeldSpanCopies = 3;

// What findHeldSpan found in the samples it looked at: the first held span,
// samples start .. end - 1, or none (start == end), in which case the first
// start samples are known to hold none and go to the ramp.
struct HeldSpan
{
    int start = 0;
    int end = 0;
};

// The first held span among positions[0 .. count - 1] (count >= 1) that
// begins within their first maxRampSamples: positions alike in their bits
// (so that signed zeros and NaNs, which compare otherwise, select as the
// first does), at least minHeldSpan in a row, the span as long as they stay
// alike, past that window too. With none, start is the samples that cannot
// begin one: all of them where the window reaches the end, else the window
// less a span's length but one. Either way the first start samples (at most
// maxRampSamples) hold no span and go to the ramp.
HeldSpan findHeldSpan (const float* positions, int count) noexcept;

// The modulator's phase offsets from sample t on.
inline PhaseModulator modulatorFrom (const PhaseModulator& modulator, int t) noexcept
{
    PhaseModulator later = modulator;
    later.rows += t * maxLanes;
    if (later.amounts != nullptr)
        later.amounts += t;
    return later;
}
} // namespace kvane::unisonlanes
