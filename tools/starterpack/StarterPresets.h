#pragma once

#include <array>
#include <string>
#include <vector>

// The starter pack's 24 presets as data: twelve signature sounds, and four
// performance scenes in three detail levels (Lite, Standard, Rich). Each
// preset is Init plus its settings, in the order given; the builder writes
// them through the preset library.
namespace kvane::starterpack
{
struct Setting
{
    const char* id;
    float value; // plain value in the parameter's own unit (choices: 0-based index)
};

struct StarterPreset
{
    const char* folder; // below "Presets/"
    std::string name;
    const char* category;
    std::string description;
    const char* character;
    const char* tags;
    int brightness = 50, motion = 50, cpu = 50;
    // Wavetable of oscillators A-D: index into wavetableNames, -1 for the built-in set.
    std::array<int, 4> tables { -1, -1, -1, -1 };
    std::vector<Setting> settings;
};

// The 24 presets in pack order.
const std::vector<StarterPreset>& starterPresets();
} // namespace kvane::starterpack
