/*
 * Computes what the browser's detail panel shows: the geometry of the stacked waveform traces and
 * the texts about the entry and its source region. For a trace, frameStackTrace picks a position
 * in the bank and asks frameStackValue for each point, which blends two frames read by readFrame.
 * Nothing is kept between calls and nothing is drawn here.
 */
#include "editor/pages/wavetable/WavetablePreviewDrawing.h"
#include "editor/pages/wavetable/WavetableLibraryMessages.h"

#include "ui/Translate.h"

#include <algorithm>
#include <cmath>

namespace kvane::editor::wavetable
{
namespace
{
// Interpolates linearly between neighbouring samples at position s, counted in samples. The index
// can be tableSize - 1, so table[tableSize] is read as well: a table needs one readable sample
// past its nominal length.
float readFrame (const kvane::WavetableBank& bank, int frame, double s) noexcept
{
    const auto* table = bank.getTable (frame, previewLevel);
    const int index = std::clamp (static_cast<int> (s), 0, kvane::WavetableBank::tableSize - 1);
    const float f = static_cast<float> (s - index);
    return table[index] + (table[index + 1] - table[index]) * f;
}
} // namespace

// Gives the height of point i on the waveform at position p, from 0 for the first frame to 1 for
// the last. An empty bank gives a flat line and a single frame needs no blending.
float frameStackValue (const kvane::WavetableBank& bank, float p, int i) noexcept
{
    const int n = bank.getNumFrames();
    if (n <= 0)
        return 0.0f;
    double phase = static_cast<double> (i) / static_cast<double> (tracePoints - 1);
    phase -= std::floor (phase); // the last point repeats the first position
    const double s = phase * kvane::WavetableBank::tableSize;
    if (n == 1)
        return readFrame (bank, 0, s);

    // With 5 frames and p = 0.3, q is 1.2: frame 1 blended 20% towards frame 2. At p = 1 both
    // indices are the last frame, so nothing past it is read.
    const float q = std::clamp (p, 0.0f, 1.0f) * static_cast<float> (n - 1);
    const int a = std::clamp (static_cast<int> (q), 0, n - 1);
    const int b = std::min (a + 1, n - 1);
    const float blend = q - static_cast<float> (a);
    const float va = readFrame (bank, a, s);
    return va + (readFrame (bank, b, s) - va) * blend;
}

StackTrace frameStackTrace (const kvane::WavetableBank& bank, juce::Rectangle<int> preview, int k)
{
    StackTrace trace;
    const float x = static_cast<float> (preview.getX()), y = static_cast<float> (preview.getY());
    const float h = static_cast<float> (preview.getHeight());
    trace.left = x + 3.0f;
    trace.width = std::max (0.0f, static_cast<float> (preview.getWidth()) - 6.0f);
    trace.amplitude = 0.19f * h;
    // Baselines stay one amplitude plus 3 pixels inside the area, so a full-scale wave just fits.
    // For a height of 260 at y = 100 the amplitude is 49.4 and the baselines run from 307.6 at k =
    // 0 up to 152.4.
    const float bottom = y + 3.0f + std::max (0.0f, h - 6.0f) - trace.amplitude;
    const float top = y + 3.0f + trace.amplitude;
    const float p = static_cast<float> (k) / static_cast<float> (stackTraces - 1);
    trace.baseline = bottom + p * (top - bottom);

    for (int i = 0; i < tracePoints; ++i)
    {
        const float px = trace.left + static_cast<float> (i) * trace.width / static_cast<float> (tracePoints - 1);
        const float py = trace.baseline - frameStackValue (bank, p, i) * trace.amplitude;
        if (i == 0)
            trace.path.startNewSubPath (px, py);
        else
            trace.path.lineTo (px, py);
    }
    return trace;
}

juce::StringArray infoLines (const KorvaneWavetableLibrary::Entry& entry, const KorvaneWavetableLibrary::SourceOverview& overview)
{
    using kvane::ui::translate;
    juce::StringArray lines;
    juce::String first = entry.kind == 0 ? translate ("FACTORY") : translate ("USER");
    first << "  /  ";
    if (entry.analysed)
        first << framesText (entry.frames) << "  x  " << sourceSamplesText (entry.frameSize);
    else
        first << translate ("Frame layout will be analysed on first load");
    lines.add (first);

    if (overview.valid)
    {
        juce::String second;
        // A missing sample rate gives 0 seconds instead of a division by zero; 88200 samples at
        // 44100 Hz give 2.000 s.
        const double seconds = overview.sampleRate > 0.0 ? (double) overview.lengthInSamples / overview.sampleRate : 0.0;
        // Whole hertz in plain digits, never "1e+06" (a WAV header holds a 32-bit rate).
        const auto hertz = std::isfinite (overview.sampleRate) ? std::llround (std::clamp (overview.sampleRate, 0.0, 1.0e12)) : 0;
        second << juce::String ((juce::int64) hertz) << " Hz  /  " << channelsText (overview.numChannels) << "  /  "
               << (int) overview.bitsPerSample << " " << translate ("bit") << "  /  " << juce::String (seconds, 3) << " s";
        lines.add (second);
    }

    if (entry.sampledAudio)
        lines.add (translate ("Audio scan: WT POS moves through the source recording."));
    else if (entry.frames == 1)
        lines.add (translate ("Single cycle: WT POS has one frame; choose a source region below."));
    else
        lines.add (translate ("Wavetable: WT POS morphs between detected frames."));
    return lines;
}

double selectedRegionSamples (const KorvaneWavetableLibrary::SourceOverview& overview, double startPercent,
                              double endPercent) noexcept
{
    return (endPercent - startPercent) * static_cast<double> (overview.lengthInSamples) / 100.0;
}

juce::String regionText (const KorvaneWavetableLibrary::SourceOverview& overview, double startPercent, double endPercent,
                         bool& isWarning)
{
    // Written on each call, so the caller's earlier value does not matter. Equal positions count
    // as a warning too, since they select nothing.
    isWarning = ! (endPercent > startPercent);
    if (isWarning)
        return kvane::ui::translate ("START must be before END.");
    const auto seconds = [&] (double percent) {
        const double s = overview.sampleRate > 0.0 ? percent / 100.0 * (double) overview.lengthInSamples / overview.sampleRate : 0.0;
        return juce::String (s, 3);
    };
    return kvane::ui::translate ("SOURCE REGION") + "  " + seconds (startPercent) + " - " + seconds (endPercent) + " s  /  "
           + kvane::ui::translate ("saved as a separate WAV");
}
} // namespace kvane::editor::wavetable
