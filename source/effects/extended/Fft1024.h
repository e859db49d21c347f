#pragma once

#include <complex>

namespace kvane
{
// In-place 1024-point complex FFT: iterative radix-2 decimation in time, the
// twiddle factor advanced by complex multiplication within each block. The
// inverse divides by 1024, so forward then inverse returns the input. It is the
// reference the spectral kind's golden values were made with.
void fft1024 (std::complex<float>* data, bool inverse) noexcept;
} // namespace kvane
