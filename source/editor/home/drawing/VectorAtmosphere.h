#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The VECTOR CORE's atmospheres as numbers: the PLASMA tendrils that trail a
// moving position marker, the HALOS arcs that circle the corners, and where
// the MIST glow of the wavetable mesh falls. The painters only stroke what
// these return.
namespace kvane::home
{
// Atmosphere bits of the interface setting.
constexpr int atmosphereMist = 1, atmosphereHalos = 2, atmospherePlasma = 4;

// Whether an atmosphere draws: its bit set and the visuals on.
bool atmosphereActive (int mask, int bit, int visualQuality) noexcept;

// PLASMA draws with visuals on, its bit set and an energy of 0.01 or more:
// 3 tendrils at visual quality 1, 7 above, none otherwise.
int plasmaTendrilCount (int visualQuality, bool plasmaOn, float energy) noexcept;

// Tendril i about the point p at the animation clock and energy 0-1: its
// start 10 px out, then seven points reaching out and waving sideways.
std::array<juce::Point<float>, 8> plasmaTendril (int i, float clock, float energy, juce::Point<float> p) noexcept;

// One of the three arcs circling corner 0-3 (A-D) under HALOS: its start
// angle (radians, clockwise from 12 o'clock), its length and its brightness.
// A and C turn one way, B and D slower the other.
struct HaloArc
{
    float start = 0.0f, length = 0.62f, brightness = 0.0f;
};
std::array<HaloArc, 3> haloArcs (int corner, float clock) noexcept;
// The opacity at the centre of a corner's HALOS glow at the voice level 0-1.
float haloGlowAlpha (float level) noexcept;

// The mesh rows that carry MIST: every fourth, every second from visual
// quality 2; wisps rise from those whose index is also a multiple of 3.
bool meshMistRow (int row, int visualQuality) noexcept;
bool meshWispRow (int row, int visualQuality) noexcept;
// The cubic of a wisp rising from a mesh point: start, two controls, end.
std::array<juce::Point<float>, 4> meshWisp (juce::Point<float> from) noexcept;

// The mist canvas for a plot: a quarter of its size, at least 2 x 2 (and
// 2 x 2 when there is no mist).
juce::Point<int> mistCanvasSize (int plotWidth, int plotHeight, bool mist) noexcept;

// How strongly the cached mist shows over the plot at the voice level 0-1.
float mistOpacity (bool durovUver, float level) noexcept;

// The level step the surface's layers (mist under it, its brightening pass over
// it, opacities 0-1) are composed for: the same key means the same picture to
// the eye (steps of 1/64), so a level that settles composes them only once.
int surfaceLayerKey (float mistOpacity, float brightening) noexcept;
} // namespace kvane::home
