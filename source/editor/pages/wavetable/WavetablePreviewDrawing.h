#pragma once

#include "content/KorvaneWavetableLibrary.h"
#include "engine/sources/WavetableBank.h"

#include <juce_graphics/juce_graphics.h>

// What the wavetable browser draws, as pure functions of numbers: the frame
// stack's traces, the source overview's columns and the texts of the
// information lines and the region. Tested without pixels.
namespace kvane::editor::wavetable
{
inline constexpr int stackTraces = 11;
inline constexpr int tracePoints = 320;
// The preview reads the bands with harmonics up to 256.
inline constexpr int previewLevel = 8;

// The value of the frame stack at position p (0 bottom .. 1 top) and trace
// point i (0..319): the blend of the two frames around p, read linearly from
// their table 8. One frame: that frame; no frames: 0.
float frameStackValue (const kvane::WavetableBank& bank, float p, int i) noexcept;

// Trace k (0..10) of the stack inside the preview: its open path, baseline and amplitude.
struct StackTrace
{
    juce::Path path;
    float baseline = 0.0f;
    float amplitude = 0.0f;
    float left = 0.0f, width = 0.0f;
};
StackTrace frameStackTrace (const kvane::WavetableBank& bank, juce::Rectangle<int> preview, int k);

// The information lines of an entry (translated pieces); the second only with a valid overview.
juce::StringArray infoLines (const KorvaneWavetableLibrary::Entry& entry,
                             const KorvaneWavetableLibrary::SourceOverview& overview);

// "SOURCE REGION  0.500 - 1.000 s  /  saved as a separate WAV", or the warning
// when START is not before END (isWarning set).
juce::String regionText (const KorvaneWavetableLibrary::SourceOverview& overview, double startPercent,
                         double endPercent, bool& isWarning);

// Samples between START and END (negative when END is before START).
double selectedRegionSamples (const KorvaneWavetableLibrary::SourceOverview& overview, double startPercent,
                              double endPercent) noexcept;
} // namespace kvane::editor::wavetable
