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

// Both filters' sections as the decimation's loop holds them: lane 0 and 1 the
// first section of the left and right filters, lanes 2 and 3 their second.
struct Lanes
{
    alignas (16) float b0[4], b1[4], b2[4], a1[4], a2[4], s1[4], s2[4];
};
Lanes lanesOf (const std::array<AntiAliasFilter, 2>& filters) noexcept;
void storeState (const Lanes& lanes, std::array<AntiAliasFilter, 2>& filters) noexcept;

// decimateAdd on filters held as lanes (factor 2 or more).
void decimateAddLanes (Lanes& lanes, int factor, const float* internalL, const float* internalR, int hostSamples,
                       float* left, float* right) noexcept;

// A lone voice's decimation run beside its filters: the engine's shared
// decimation over a stretch where one voice alone hands back its internal
// samples. The voice adds each chunk's host samples to `ready` as it hands
// them back; its filter kernel, running the next chunk, decimates what is
// ready there (the same operations on the same samples, so the same bits),
// where the filters' chain leaves the processor room. The engine decimates
// what is left after the voice.
struct Beside
{
    Lanes lanes;
    int factor = 2;
    const float* internalL = nullptr; // the next internal samples to decimate
    const float* internalR = nullptr;
    float* left = nullptr; // where their host samples are added
    float* right = nullptr;
    int ready = 0; // host samples handed back and not decimated yet
    int done = 0;  // host samples decimated

    // Factors whose decimation the voice's kernel can take.
    static constexpr bool takes (int factor) noexcept { return factor == 2 || factor == 4; }
    void begin (const std::array<AntiAliasFilter, 2>& filters, int decimationFactor, const float* inL, const float* inR,
                float* outL, float* outR) noexcept;
    // Decimates count host samples of what is ready (used by the kernel's
    // loop where a piece met a value it leaves to the flushing run).
    void advance (int count) noexcept;
    // What is left up to hostSamples (at least done), then the state back
    // into the filters.
    void finish (std::array<AntiAliasFilter, 2>& filters, int hostSamples) noexcept;
};
} // namespace kvane::voicedecimation
