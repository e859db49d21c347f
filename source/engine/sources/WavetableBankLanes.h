#pragma once

namespace kvane::banklanes
{
// One butterfly stage of the bank's 2,048-point transform, four butterflies at
// a time in AVX2 lanes (half-length 4 and up). Each lane does exactly the
// scalar butterfly's operations without fused multiply-adds, so the tables are
// bit for bit those of the two-lane path. Spans whose live flag is 0 hold
// only +0 and are left as they are, as there. Built for AVX2 in its own file and
// only called on processors that have it.
void stageAvx2 (double* re, double* im, int half, const double* wRe, const double* wIm, bool realOnly,
               const unsigned char* live) noexcept;

// Whether bank builds use the AVX2 stages (true on processors that have AVX2,
// unless a test turned them off to check the other path gives the same tables).
bool wavetableBankAvx2Enabled() noexcept;
void allowWavetableBankAvx2 (bool allowed) noexcept;
} // namespace kvane::banklanes
