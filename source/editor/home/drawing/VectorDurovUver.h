#pragma once

#include "ui/OscillatorSpectrum.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The Durov Uver terrain as numbers: the four oscillators' softened harmonic
// profiles, and each row's 240 points over the ridge heights, bent by those
// profiles, the level pulse and an X warp that leans the slopes; which rows
// are the six major lines and how strongly each row shows.
namespace kvane::home
{
constexpr int durovColumns = 240;
constexpr int durovTableSize = 513;

// A profile table: the softened series at l / 512 times the display gain,
// clamped to -1..1 (a silent oscillator is flat).
using DurovTable = std::array<float, durovTableSize>;
DurovTable durovProfileTable (const kvane::ui::OscillatorSpectrum&);

// The tables and RMS values of A, B (back) and C, D (front).
struct DurovProfiles
{
    std::array<DurovTable, 4> tables {};
    std::array<float, 4> rms {};
};

// Bilinear blend at the table position x (its fractional part counts) over
// the row's width F and depth f: A to B at the back, C to D at the front.
float durovProfileBlend (const DurovProfiles&, float x, float F, float f) noexcept;
float durovRmsBlend (const DurovProfiles&, float F, float f) noexcept;

// Heights stay inside the plot: beyond -0.38 and 0.34 they bend softly.
float durovSoftLimit (float height) noexcept;

// How much of a major line row u of R is: 1 on the six rows f = 0, 0.2 .. 1.
float durovRowStrength (float f) noexcept;

// The major line (0-5) row u of R belongs to, or -1.
int durovMajorLine (int row, int rows) noexcept;

// Every n-th point carries a vertical mesh segment: 12 at visual quality 1,
// 4 at 3-4, 2 otherwise.
int durovMeshStep (int visualQuality) noexcept;

// Row u of R drawn into a plot W x H: the terrain row (rows x 240 heights),
// the profiles and the level pulse d.
std::array<juce::Point<float>, durovColumns> durovRow (int row, int rows, const std::vector<float>& terrain, const DurovProfiles&, float pulse,
                                                       float width, float height);
} // namespace kvane::home
