#pragma once

#include "effects/AntiAliasFilter.h"

#include <array>

namespace kvane::voicedecimation
{
// The way back from the voices' internal rate to the host rate: the left and
// right anti-alias filters (both prepared for the same factor) run over
// hostSamples x factor internal samples, and every factor-th output is added
// to left and right, flushed to zero. Factor 1 adds the samples as they are.
//
// The filter is linear and the same for every voice at one quality, so a
// single voice (decimating its own output) and the engine (decimating the sum
// of its voices) share this one implementation.
void decimateAdd (std::array<AntiAliasFilter, 2>& filters, int factor, const float* internalL, const float* internalR,
                  int hostSamples, float* left, float* right) noexcept;
} // namespace kvane::voicedecimation
