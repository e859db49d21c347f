/*
 * Computes the curves, tap pictures, node positions and read-out text of the effects display as
 * plain values, without painting. For the EQ, the active bands become power responses at one
 * sample rate, which are read at a single frequency or across the display's columns. Node
 * positions and drag values are opposite mappings over the same pad, with a hit test to find the
 * band between them. The read-out text fetches its parameters by name through a function the
 * caller supplies.
 */
#include "editor/panels/fx/FxPerformanceDisplay.h"

#include "effects/ExtendedFxDescriptors.h"
#include "ui/FxTypeNames.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::editor::fx
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

// A peaking biquad's |H|^2 as a function of cos w and cos 2w, so the four
// bands share one cos pair.
struct PeakPower
{
    // The defaults describe a flat 0 dB response.
    double n0 = 1, n1 = 0, n2 = 0, d0 = 1, d1 = 0, d2 = 0;

    PeakPower() = default;
    PeakPower (const EqBand& band, double fs) noexcept
    {
        // The cap keeps the centre below half the sample rate: at 48 kHz it is 21.6 kHz at most.
        const double f0 = juce::jmin ((double) band.frequency, 0.45 * fs);
        // This is the square root of the linear gain. At the centre the response is alpha * a over
        // alpha / a, which is a squared: +12 dB gives a = 1.995 and a peak of 3.98.
        const double a = std::pow (10.0, band.gainDb / 40.0);
        const double w0 = twoPi * f0 / fs;
        // The lower limit on Q prevents a division by zero.
        const double alpha = std::sin (w0) / (2.0 * juce::jmax ((double) band.q, 0.1));
        // The middle coefficient is the same in numerator and denominator, so c serves as both b1
        // and a1 below.
        const double c = -2.0 * std::cos (w0);
        const double b0 = 1.0 + alpha * a, b2 = 1.0 - alpha * a, a0 = 1.0 + alpha / a, a2 = 1.0 - alpha / a;
        // |b0 + b1 z^-1 + b2 z^-2|^2 = b0^2 + b1^2 + b2^2 + 2 b1 (b0 + b2) cos w + 2 b0 b2 cos 2w
        n0 = b0 * b0 + c * c + b2 * b2;
        n1 = 2.0 * c * (b0 + b2);
        n2 = 2.0 * b0 * b2;
        d0 = a0 * a0 + c * c + a2 * a2;
        d1 = 2.0 * c * (a0 + a2);
        d2 = 2.0 * a0 * a2;
    }
    double levelDb (double cos1, double cos2) const noexcept
    {
        // Rounding can push a sum that should be zero slightly negative, and the logarithm and the
        // division cannot take that.
        const double num = juce::jmax (0.0, n0 + n1 * cos1 + n2 * cos2);
        const double den = juce::jmax (1.0e-30, d0 + d1 * cos1 + d2 * cos2);
        // 20 log10 max(|H|, 1e-9) = 10 log10 max(|H|^2, 1e-18)
        return 10.0 * std::log10 (juce::jmax (num / den, 1.0e-18));
    }
};

double sampleRateOr48k (double fs) noexcept { return fs > 0.0 ? fs : 48000.0; }
float pos (float v) noexcept { return v > 0.0f ? v : 0.0f; }

// The active bands' responses at one sample rate, made once and read at any
// frequency: a curve reads them at every pixel column.
struct EqResponse
{
    // Active bands are packed from the front and only the first count entries are read. There is
    // room for four.
    std::array<PeakPower, 4> powers;
    int count = 0;
    double fs = 48000.0;

    EqResponse (const EqBands& bands, double sampleRate) noexcept : fs (sampleRateOr48k (sampleRate))
    {
        for (const auto& band : bands)
            if (band.active)
                powers[(size_t) count++] = PeakPower (band, fs);
    }
    double levelDb (float f) const noexcept
    {
        const double w = twoPi * f / fs;
        const double cos1 = std::cos (w), cos2 = std::cos (2.0 * w);
        // The bands act in series, so their levels in dB add up. With no active band the result is
        // 0 dB.
        double level = 0.0;
        for (int b = 0; b < count; ++b)
            level += powers[(size_t) b].levelDb (cos1, cos2);
        return level;
    }
};
} // namespace

float eqLevelDb (const EqBands& bands, float f, double fs) noexcept
{
    return (float) EqResponse (bands, fs).levelDb (f);
}

juce::Path eqCurve (const EqBands& bands, juce::Rectangle<float> display, double fs)
{
    const EqResponse response (bands, fs);
    const int columns = (int) display.getWidth();
    const float h = display.getHeight(), mid = display.getY() + h / 2.0f;
    // At least 1, so that a display one column wide does not divide zero by zero. The first column
    // is 20 Hz and the last 20 kHz.
    const double lastColumn = juce::jmax (columns - 1, 1);
    juce::Path path;
    path.preallocateSpace (3 * columns + 3);
    for (int i = 0; i < columns; ++i)
    {
        const auto f = (float) (20.0 * std::pow (1000.0, i / lastColumn));
        // The height spans 48 dB around the middle: +12 dB lies a quarter of the height above it.
        // Levels beyond 24 dB are not clipped here.
        const juce::Point<float> point { display.getX() + (float) i, mid - (float) response.levelDb (f) * h / 48.0f };
        i == 0 ? path.startNewSubPath (point) : path.lineTo (point);
    }
    return path;
}

// The pad's top padRowHeight is kept out of the gain range: +24 dB lies at y = padRowHeight, 0 dB
// midway between there and h, and -24 dB at h. On the log axis 632 Hz falls at half the width.
juce::Point<float> eqNodePosition (float frequency, float gainDb, float w, float h) noexcept
{
    const float x = std::log (juce::jmax (frequency, 20.0f) / 20.0f) / std::log (1000.0f) * w;
    const float y = (h + padRowHeight) / 2.0f - gainDb * (h - padRowHeight) / 48.0f;
    return { x, y };
}

// Returns the nearest node closer than padRowHeight, or -1 if there is none. The strict comparison
// gives a tie to the lower band.
int eqBandAt (const std::array<juce::Point<float>, 4>& nodes, juce::Point<float> at) noexcept
{
    int best = -1;
    float bestDistance = padRowHeight;
    for (int b = 0; b < 4; ++b)
    {
        const float d = nodes[(size_t) b].getDistanceFrom (at);
        if (d < bestDistance)
        {
            best = b;
            bestDistance = d;
        }
    }
    return best;
}

// The inverse of eqNodePosition, and the two must change together or a node jumps when it is
// grabbed. A pointer outside the pad is held to 20 Hz to 20 kHz and to +/-24 dB.
std::optional<EqDragValues> eqDragValues (float x, float y, float w, float h) noexcept
{
    // The gain divides by the display's height: none left, nothing written.
    if (! (h - padRowHeight > 0.0f))
        return std::nullopt;
    const float u = juce::jlimit (0.0f, 1.0f, x / juce::jmax (w, 1.0f));
    const float gain = juce::jlimit (-24.0f, 24.0f, (h + padRowHeight - 2.0f * y) * 24.0f / (h - padRowHeight));
    return EqDragValues { 20.0f * std::pow (1000.0f, u), gain };
}

juce::Path delayTaps (float feedbackPercent, juce::Rectangle<float> d)
{
    const float r = pos (d.getWidth() - 28.0f);
    // Leaves 40 % of the inner width free on the right, but no more than 350 px: 500 px leave 300
    // for the taps, 1000 px leave 650.
    const float usable = r - juce::jmin (r, juce::jmin (0.4f * r, 350.0f));
    const float s = pos (d.getHeight() - 16.0f);
    const float base = d.getY() + 8.0f + s;
    const float q = juce::jlimit (0.0f, 0.98f, feedbackPercent * 0.01f);
    juce::Path path;
    for (int i = 1; i <= 8; ++i)
    {
        const float x = d.getX() + 14.0f + (float) i * usable / 9.0f;
        path.startNewSubPath (x, base);
        // The exponent starts at 0, so the first tap has full height even without feedback. At 50
        // % the next ones are a half and a quarter.
        path.lineTo (x, base - std::pow (q, (float) (i - 1)) * s);
    }
    return path;
}

juce::Path echoTaps (float timeMs, float feedbackPercent, juce::Rectangle<float> d)
{
    const float base = d.getBottom() - 8.0f, height = d.getHeight() - 32.0f;
    const float q = feedbackPercent * 0.01f;
    juce::Path path;
    for (int i = 1; i <= 11; ++i)
    {
        // The width stands for 4000 ms. At 500 ms the taps are an eighth of the width apart, the
        // eighth falls on the right edge and the ninth ends the loop.
        const float x = (float) i * d.getWidth() * timeMs / 4000.0f;
        if (x > d.getWidth())
            break;
        path.startNewSubPath (d.getX() + x, base);
        path.lineTo (d.getX() + x, base - std::pow (q, (float) (i - 1)) * height);
    }
    return path;
}

// The width stands for 1000 ms and each buffer length draws one sine-squared hump, so 250 ms shows
// four. Sizes under 10 ms are drawn as 10 ms.
juce::Path bufferWave (float sizeMs, juce::Rectangle<float> d)
{
    const float base = d.getBottom() - 8.0f, height = d.getHeight() - 32.0f;
    const float size = juce::jmax (sizeMs, 10.0f);
    const int columns = (int) d.getWidth();
    juce::Path path;
    for (int i = 0; i < columns; ++i)
    {
        const float p = (float) i / d.getWidth() * 1000.0f / size;
        const float s = std::sin (juce::MathConstants<float>::pi * (p - std::floor (p)));
        const juce::Point<float> point { d.getX() + (float) i, base - s * s * height };
        i == 0 ? path.startNewSubPath (point) : path.lineTo (point);
    }
    return path;
}

// Kinds 14 to 29 show their mode and up to three parameters from the descriptor; other kinds show
// the input and output levels.
juce::String readoutText (int kind, const std::function<float (const juce::String&)>& frame, float inputDb, float outputDb)
{
    if (kind < 14 || kind > 29)
        return kvane::ui::translate ("INPUT / OUTPUT") + " " + juce::String (inputDb, 1) + " / " + juce::String (outputDb, 1) + " dB";
    const auto& d = kvane::getExtendedFxDescriptor (kind);
    const juce::String id (d.id);
    // The value is limited as a float first, because converting one that an int cannot hold is
    // undefined. Then it is held to the descriptor's last mode, or 0 if there are no modes.
    const int mode = juce::jlimit (0, juce::jmax (0, d.modeCount - 1), (int) juce::jlimit (0.0f, 64.0f, frame (id + "Mode")));
    // catalogue: mode names are marked in the effects' descriptors
    auto t = kvane::ui::translate (kvane::ui::getFxModeName (kind, mode)) + "   ";
    for (int k = 1; k <= juce::jmin (d.parameterCount, 3); ++k)
    {
        // Parameter names count from 1 ("P1") while the descriptor's table counts from 0.
        const auto& p = d.parameters[(size_t) (k - 1)];
        // catalogue: parameter labels come from the effects' catalogue
        t << kvane::ui::translate (p.label) << " " << juce::String (frame (id + "P" + juce::String (k)), 1) << p.unit << "   ";
    }
    // Kind 16 also shows its first parameter, in semitones, as a frequency ratio: 12 gives 2.000
    // and 7 gives 1.498.
    if (kind == 16)
        t << kvane::ui::translate ("ratio") << " " << juce::String (std::pow (2.0, frame ("PitchP1") / 12.0), 3);
    return t;
}
} // namespace kvane::editor::fx
