#pragma once

#include <cstddef>

// The panned sums of a run's unison copies, four samples at a time, for the
// processors that have AVX2: what the voice's own four-sample mix computes
// for three to eight copies, with the left and right sides side by side in
// one register. Plain data only, so the AVX2 file shares no inline code with
// the rest of the engine.
namespace kvane::voicemixlanes
{
constexpr std::size_t maxCopies = 8;

struct RunFold
{
    const float* rows[4];  // oscillator k's copy c of sample t at rows[k][t * maxCopies + c]
    const float* pans;     // left and right pan gains, rows of maxCopies: osc1 left, osc1 right, osc2 left, ...
    const float* ringPans; // the ring product's left and right pan gains, rows of maxCopies
    float gain[4];
    float ringGain;
    bool silent[4]; // sums to exactly +0 before its gain
    bool ringSilent;
    std::size_t groups; // groups of four copies in use: 1 or 2
    std::size_t quads;  // samples / 4
};

// Sample t of quad q in lane t.
struct QuadSums
{
    alignas (16) float left[4][4];
    alignas (16) float right[4][4];
    alignas (16) float ringLeft[4];
    alignas (16) float ringRight[4];
};

// Where each oscillator's sums go, as the voice routes them.
enum class Into : int
{
    nowhere,
    filter1,
    filter2,
    halves, // half into each filter
    direct
};

// The routing of a run's sums into the filters' and the direct path's
// inputs: per sample six floats (filter 1 left, right, filter 2 left, right,
// then direct left, right) at out + t * stride; the floats after them are
// left alone.
struct RunRoute
{
    Into into[4];
    bool split;        // the mono part (sub, noise, ring) all into filter 1, else half into each
    const float* mono; // the sub and the noise of sample t at mono[t]
    float* out;
    std::size_t stride;
};

// foldRunAvx2 and the routing in one pass, both sides in one register: the
// inputs start from +0 and take each oscillator's sum in turn, then the mono
// part plus the ring's sum, bit for bit the four-sample routing.
void foldRouteRunAvx2 (const RunFold& run, const RunRoute& route) noexcept;

// foldRouteRunAvx2 for a run whose copies beyond the first columns (1 or 2)
// hold +0 and have finite pans, one group: each sample's used copies summed
// in their own lanes as +0 + pan(0) x(0) (+ (+0 + pan(1) x(1))), times the
// gain, bit for bit the sums of the four-sample fold. Only on a processor with
// AVX2.
void foldRouteColumnsAvx2 (const RunFold& run, const RunRoute& route, std::size_t columns) noexcept;

// foldRouteRunAvx2 sixteen samples a step, bit for bit the same. Only on a
// processor with AVX-512.
void foldRouteRunAvx512 (const RunFold& run, const RunRoute& route) noexcept;

// The fold-and-route the voices use on a processor with AVX2: the sixteen-lane
// form where the processor has AVX-512 (and it is not turned off), else
// foldRouteRunAvx2.
using FoldRouteRun = void (*) (const RunFold& run, const RunRoute& route) noexcept;
FoldRouteRun foldRouteRunInUse() noexcept;
// Turns the sixteen-lane form on or off (on where available from the start);
// false where it was asked for and the processor lacks it. Not while audio
// runs.
bool useWideFoldRoute (bool on) noexcept;

// Each sample's copies summed in their own lanes (lane c: +0 + pan(c) x(c),
// then + pan(c + 4) x(c + 4) for a second group), folded pairwise as
// (0 + 1) + (2 + 3), times the gain: bit for bit the sums of one sample at a
// time. Only on a processor with AVX2.
void foldRunAvx2 (const RunFold& run, QuadSums* out) noexcept;
} // namespace kvane::voicemixlanes
