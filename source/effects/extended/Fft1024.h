#pragma once

#include <complex>

namespace kvane
{
// In-place 1024-point complex FFT: iterative radix-2 decimation in time, the
// twiddle factor advanced by complex multiplication from one butterfly to the
// next. The inverse divides by 1024, so forward then inverse returns the input.
//
// fft1024 reads the twiddles from tables filled once by that very recurrence, so
// its results are bit-identical to fft1024Reference, the plain loop that
// recomputes them in every block; the reference stays for the tests and the
// benchmark.
void fft1024 (std::complex<float>* data, bool inverse) noexcept;
void fft1024Reference (std::complex<float>* data, bool inverse) noexcept;

// Whether the extended kinds' AVX2 paths (the FFT's passes, the Ensemble's
// voices) run: on a processor with AVX2 unless a test turned them off to check
// the baseline paths, which give the same results bit for bit.
bool extendedFxAvx2Enabled() noexcept;
void allowExtendedFxAvx2 (bool allowed) noexcept; // not while audio runs
} // namespace kvane
