#pragma once

namespace kvane::shapedlanes
{
// The shaped engines (Vintage, Hard Digital, Electric) build each sample from
// a handful of sine table reads and step corrections of one phase, which
// nothing but the phase links from one sample to the next. A run therefore
// steps its phases, smoothers and drift first, one sample after another, and
// the shaping of several samples then goes side by side, each lane with the
// operations of the single-sample path in its order.
constexpr int maxSpanSamples = 64;
// Entries past a span's last sample that a kernel may read and shape (it
// works in whole registers); they must hold values it can shape (a phase in
// [0, 1], an increment in [1e-10, 0.49]).
constexpr int spanPadding = 4;

// The sine table as pairs, entry i holding sineTable[i] and sineTable[i + 1]
// minus sineTable[i] (the float difference the linear read takes), so that a
// wide read fetches both with one load (2,048 pairs, 8-byte aligned).
const float* sineSlopes() noexcept;

struct alignas (32) ShapedSpan
{
    // Left unset: a run fills each entry it shapes, padding included.
    double phase[maxSpanSamples + spanPadding];     // the shaped phase, in [0, 1]
    double increment[maxSpanSamples + spanPadding]; // the sample's clamped increment
    float character[maxSpanSamples + spanPadding];  // the smoothed character
};

// Sample t of a span into out[t] (out holds count rounded up to four): the
// engine's shape of (phase[t], increment[t], character[t]) for engine 1..3
// and source shape 0..3, bit for bit as the single-sample path. table is
// sineSlopes().
using ShapeKernel = void (*) (int engine, int shape, const ShapedSpan& span, int count, const float* table,
                              float* out) noexcept;

// The drift's increments: for each sample t of count (entries up to count
// rounded up to four are read and written), increment times one plus the
// wobble of the drift phases phase1[t] and phase2[t] (in [0, 1)) scaled by
// drift[t] cents where drift[t] is above 0, else increment, clamped to
// [1e-10, 0.49], bit for bit as the single-sample path.
using DriftKernel = void (*) (const double* phase1, const double* phase2, const float* drift, double increment,
                              int count, const float* table, double* out) noexcept;

// The wide kernels in use (they follow the unison kernels' choice, which
// tests may change), or nullptr where the single-sample path serves.
ShapeKernel activeShapeKernel() noexcept;
DriftKernel activeDriftKernel() noexcept;

void shapeSpanAvx2 (int engine, int shape, const ShapedSpan& span, int count, const float* table, float* out) noexcept;
void driftIncrementsAvx2 (const double* phase1, const double* phase2, const float* drift, double increment, int count,
                          const float* table, double* out) noexcept;
} // namespace kvane::shapedlanes
