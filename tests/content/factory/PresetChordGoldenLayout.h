#pragma once

// The record PresetChordGoldenTest.cpp keeps of one built-in preset's chord
// render (see there), and which the table PresetChordGoldens.h holds.
namespace kvane::test::presetgoldens
{
constexpr int totalSamples = 28672;
constexpr int windowSamples = 1024;
constexpr int windowCount = totalSamples / windowSamples;
constexpr int sampledValues = 96;

struct Golden
{
    const char* name;
    float rms;                            // both channels, the whole render
    float windowRms[2][windowCount];      // left, right
    float values[2][sampledValues];       // left, right
};
} // namespace kvane::test::presetgoldens
