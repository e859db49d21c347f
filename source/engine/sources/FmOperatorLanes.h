#pragma once

namespace kvane::fmlanes
{
// One FM operator over a run whose modulation inputs are known: out[t] =
// sine (base[t] + double (input[t] x amount)) x scale[t] for t < count, the
// sine being oscmath::sine's table read (any sign of phase), four samples side
// by side with its operations in its order, so bit for bit. slopes is
// shapedlanes::sineSlopes(); the arrays are read only up to count.
using OperatorKernel = void (*) (const double* base, const float* input, float amount, const float* scale, float* out,
                                 int count, const float* slopes) noexcept;

// The wide kernel in use (it follows the unison kernels' choice, which tests
// may change), or nullptr where the operators' own loop serves.
OperatorKernel activeOperatorKernel() noexcept;

void operatorRunAvx2 (const double* base, const float* input, float amount, const float* scale, float* out, int count,
                      const float* slopes) noexcept;
} // namespace kvane::fmlanes
