/*
 * Computes the shapes of the module visuals as points, rectangles and sample lists, leaving all
 * painting to the caller. envelopeCurve builds on envelopeNodes and envelopeEase; the other shapes
 * are worked out independently of one another. The LFO and warped wave pictures come from engine
 * objects made afresh in each call, so no state passes from one picture to the next. Screen y
 * grows downwards, which is why levels are subtracted from a bottom edge or a middle line.
 */
#include "editor/panels/ModuleVisualShapes.h"

#include "engine/modulation/Lfo.h"
#include "engine/sources/WavetableBank.h"
#include "engine/sources/WavetableOscillator.h"

#include <algorithm>
#include <cmath>

namespace kvane::ui::visuals
{
namespace
{
constexpr int pointsPerSegment = 48;
constexpr int storedMipLevel = 8;
} // namespace

// Each corner sits at the running sum of the weights before it. Attack 100, hold 0, decay 400 and
// release 225 ms weigh 10, 0, 20 and 15, with 15 for the plateau; of the total of 60, the corners
// fall at 0, 10, 10, 30, 45 and 60.
std::array<Point, 6> envelopeNodes (const EnvelopeValues& v, Rect plot)
{
    const float sustain = std::clamp (v.sustainPercent * 0.01f, 0.0f, 1.0f);
    // Negative times are raised to zero first, since their square root would be NaN and spoil
    // every corner.
    const std::array<float, 5> weights { std::sqrt (std::max (0.0f, v.attackMs)), std::sqrt (std::max (0.0f, v.holdMs)),
                                         std::sqrt (std::max (0.0f, v.decayMs)), 15.0f,
                                         std::sqrt (std::max (0.0f, v.releaseMs)) };
    float total = 0.0f;
    for (const float w : weights)
        total += w;
    // The plateau's weight alone brings the sum to 15, so the division below never meets zero,
    // even with all times at zero.
    total = std::max (total, 15.0f);

    const std::array<float, 6> levels { 0.0f, 1.0f, 1.0f, sustain, sustain, 0.0f };
    std::array<Point, 6> nodes;
    float sum = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        if (i > 0)
            sum += weights[(size_t) i - 1];
        nodes[(size_t) i] = { plot.getX() + plot.getWidth() * sum / total,
                              plot.getBottom() - plot.getHeight() * levels[(size_t) i] };
    }
    return nodes;
}

// Both forms keep 0 at 0 and 1 at 1, so segments still meet at their corners. With curvature 1 the
// power is 6: halfway along, the result is about 0.016, and with -1 about 0.984.
float envelopeEase (float t, float curvature) noexcept
{
    const float d = std::clamp (curvature, -1.0f, 1.0f);
    if (std::abs (d) <= 0.00001f)
        return t;
    const float p = 1.0f + 5.0f * std::abs (d);
    return d > 0.0f ? std::pow (t, p) : 1.0f - std::pow (1.0f - t, p);
}

std::vector<Point> envelopeCurve (const EnvelopeValues& v, Rect plot)
{
    const auto nodes = envelopeNodes (v, plot);
    // Hold and sustain run between equal levels, so they have no curvature of their own.
    const std::array<float, 5> curvatures { v.attackCurve * 0.01f, 0.0f, v.decayCurve * 0.01f, 0.0f,
                                            v.releaseCurve * 0.01f };
    std::vector<Point> points;
    points.reserve (1 + 5 * pointsPerSegment);
    points.push_back (nodes[0]);
    for (size_t k = 0; k < 5; ++k)
    {
        const auto from = nodes[k], to = nodes[k + 1];
        // Starts at 1 because the segment's first point is already there as the end of the one
        // before.
        for (int l = 1; l <= pointsPerSegment; ++l)
        {
            const float t = (float) l / (float) pointsPerSegment;
            points.push_back ({ from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * envelopeEase (t, curvatures[k]) });
        }
    }
    return points;
}

// Unlike in envelopeNodes, every weight is at least 1, so a time of zero still gives its segment
// some width.
std::array<Point, 6> compactEnvelope (const EnvelopeValues& v, Rect area)
{
    const std::array<float, 5> weights { std::sqrt (std::max (1.0f, v.attackMs)), std::sqrt (std::max (1.0f, v.holdMs)),
                                         std::sqrt (std::max (1.0f, v.decayMs)), 15.0f,
                                         std::sqrt (std::max (1.0f, v.releaseMs)) };
    float total = 0.0f;
    for (const float w : weights)
        total += w;
    const float sustain = std::clamp (v.sustainPercent * 0.01f, 0.0f, 1.0f);
    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float levels[] { y + h, y, y, y + h - h * sustain, y + h - h * sustain, y + h };
    std::array<Point, 6> points;
    float sum = 0.0f;
    for (size_t i = 0; i < 6; ++i)
    {
        if (i > 0)
            sum += weights[i - 1];
        // The last point is set to the right edge itself, so that rounding in the sum can't leave
        // it short.
        points[i] = { i == 5 ? x + w : x + w * sum / total, levels[i] };
    }
    return points;
}

std::vector<Point> visibleEnvelopeNodes (const std::array<Point, 6>& nodes)
{
    std::vector<Point> shown { nodes[0] };
    // The distance is to the neighbour in the full list, not to the last node shown. With no hold
    // time P1 and P2 coincide and P2 is dropped; several short steps in a row are all dropped,
    // even if they add up to more than 5 px.
    for (size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].getDistanceFrom (nodes[i - 1]) >= 5.0f)
            shown.push_back (nodes[i]);
    return shown;
}

juce::String envelopeTimeText (float ms)
{
    if (ms >= 1000.0f)
        return juce::String (ms / 1000.0f, 2) + " s";
    return juce::String (ms, 1) + " ms";
}

int getLfoShapeIndex (float wave, float extension) noexcept
{
    const int e = (int) extension;
    if (e == 1)
        return 4;
    if (e >= 2)
        return 5;
    return std::clamp ((int) wave, 0, 3);
}

// sampleRate is both the engine rate and the number of points. The phase goes in as a fraction of
// a cycle, so 90 degrees become 0.25.
std::vector<float> lfoValues (int shape, float phaseDegrees, bool unipolar, int sampleRate, float rateHz)
{
    kvane::Lfo lfo;
    lfo.prepare ((double) sampleRate);
    lfo.setRateHz (rateHz);
    lfo.setPhaseOffset (phaseDegrees / 360.0f);
    lfo.setWaveform (shape);
    lfo.setPolarity (unipolar ? 1 : 0);
    lfo.reset();
    std::vector<float> values ((size_t) std::max (0, sampleRate));
    for (auto& value : values)
        value = lfo.getNextValue();
    return values;
}

float storedWaveValue (const WavetableBank& bank, float position, float phase) noexcept
{
    const int frames = bank.getNumFrames();
    if (frames <= 0)
        return 0.0f;
    // Wraps any phase into one cycle: 1.25 and 0.25 read the same place, and -0.25 reads 0.75.
    const float f = phase - std::floor (phase);
    const float s = f * (float) WavetableBank::tableSize;
    // A tiny negative phase can round up to a full 1 above; the clamp then keeps the index on the
    // last sample, with a fraction of 1.
    const int j = std::clamp ((int) s, 0, WavetableBank::tableSize - 1);
    const float fraction = s - (float) j;
    const auto read = [&] (int frame)
    {
        const float* table = bank.getTable (frame, storedMipLevel);
        // For the last sample j + 1 equals tableSize, so each table must hold one more value after
        // its cycle.
        return table[j] + (table[j + 1] - table[j]) * fraction;
    };
    if (frames == 1)
        return read (0);
    // With five frames, position 0.3 gives 1.2: frame 1 with 20 % of frame 2 mixed in. At position
    // 1 both frames are the last one.
    const float q = std::clamp (position, 0.0f, 1.0f) * (float) (frames - 1);
    const int a = std::clamp ((int) q, 0, frames - 1);
    const int b = std::min (frames - 1, a + 1);
    const float r = q - (float) a;
    const float va = read (a);
    return va + (read (b) - va) * r;
}

std::vector<float> renderedWave (const WavetableBank& bank, float position, int warpMode, float warpAmount)
{
    kvane::WavetableOscillator oscillator;
    oscillator.prepare (48000.0, &bank);
    // 48000 / 187.5 = 256, so the 256 samples below span exactly one cycle.
    oscillator.setFrequency (187.5);
    oscillator.resetPhase (0.0);
    std::vector<float> values (256);
    for (auto& value : values)
        value = oscillator.renderSample (position, 0.0, warpMode, warpAmount, 0.0f);
    return values;
}

const WavetableBank& bankOrFactory (const WavetableBank* bank) noexcept
{
    return bank != nullptr ? *bank : WavetableBank::getFactoryBank();
}

std::vector<UnisonVoiceMark> unisonVoices (const UnisonValues& v, Rect graph)
{
    const int c = (int) v.voices;
    const int count = c <= 0 ? 1 : std::min (c, 8);
    const float cx = graph.getCentreX(), mid = graph.getCentreY();
    const float depth = std::clamp (v.detuneCents / 40.0f, 0.0f, 1.0f);
    std::vector<UnisonVoiceMark> voices;
    voices.reserve ((size_t) count);
    for (int i = 0; i < count; ++i)
    {
        // Spreads the voices evenly over -1 to 1, three of them at -1, 0 and 1. A single voice
        // stands in the middle, which also avoids dividing by zero.
        const float p = count == 1 ? 0.0f : (float) i / (float) (count - 1) * 2.0f - 1.0f;
        // The power works on the size alone and the sign is put back after, as a negative base
        // would give NaN. A curve of 50 makes the exponent 2 and pulls a voice from 0.5 in to
        // 0.25.
        const float m = std::copysign (std::pow (std::abs (p), 1.0f + v.curve * 0.02f), p);
        UnisonVoiceMark mark;
        // At 100 % spread the outer voices stand 42 % of the width from the centre. The vertical
        // offset is full at 40 cents, with the right-hand voices above the middle.
        mark.centre = { cx + v.spreadPercent * (graph.getWidth() * m * 0.42f) * 0.01f,
                        mid - graph.getHeight() * m * 0.36f * depth };
        mark.radiusX = v.randomPanPercent * 0.01f * graph.getWidth() * 0.15f + 4.0f;
        mark.radiusY = v.randomDetuneCents / 50.0f * graph.getHeight() * 0.3f + 4.0f;
        mark.blend = (m + 1.0f) * 0.5f;
        voices.push_back (mark);
    }
    return voices;
}

Point mapToField (Point unit, Rect field) noexcept
{
    return { field.getX() + field.getWidth() * unit.x, field.getY() + field.getHeight() - field.getHeight() * unit.y };
}

std::vector<Point> vectorMotionPath (int shape, Point centre, float depthXPercent, float depthYPercent)
{
    // Depth is the full extent, so half of it goes to either side: 100 % reaches 0.5 from the
    // centre.
    const float hx = depthXPercent * 0.005f, hy = depthYPercent * 0.005f;
    const auto clamp01 = [] (float v) { return std::clamp (v, 0.0f, 1.0f); };
    if (shape >= 3)
    {
        // Each side is clamped on its own, so near an edge the box shrinks instead of moving:
        // centre 0.8 with a reach of 0.5 gives 0.3 to 1.
        const float x0 = clamp01 (centre.x - hx), x1 = clamp01 (centre.x + hx);
        const float y0 = clamp01 (centre.y - hy), y1 = clamp01 (centre.y + hy);
        return { { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 }, { x0, y0 } };
    }
    std::vector<Point> points;
    points.reserve (129);
    // Rises from -1 at 0 to 1 at 0.5 and falls back. Taken a quarter cycle apart for the two axes,
    // it draws the diamond's straight sides.
    const auto triangle = [] (float f) { return 1.0f - 4.0f * std::abs (f - std::floor (f) - 0.5f); };
    // Runs up to and including 128, which comes back to the starting point and closes the path.
    for (int i = 0; i <= 128; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::twoPi / 128.0f;
        float du = std::cos (a), dv = std::sin (a);
        if (shape == 1)
        {
            du = std::sin (a);
            // Two vertical swings for each horizontal one make the figure 8.
            dv = std::sin (2.0f * a);
        }
        else if (shape == 2)
        {
            const float f = (float) i / 128.0f;
            du = triangle (f);
            dv = triangle (f + 0.25f);
        }
        points.push_back ({ clamp01 (centre.x + du * hx), clamp01 (centre.y + dv * hy) });
    }
    return points;
}

std::array<StepBar, 32> sequencerBars (const std::array<StepValues, 32>& steps, int length, Rect area)
{
    const float cw = area.getWidth() / 32.0f, h = area.getHeight(), bottom = area.getBottom();
    std::array<StepBar, 32> bars;
    for (size_t i = 0; i < 32; ++i)
    {
        const auto& s = steps[i];
        const float bh = std::max (2.0f, h * s.velocityPercent * 0.01f);
        // A gate of 80 % in a 20 px column gives 16 - 4 = 12 px. The lower limits here and above
        // keep a step with no gate or velocity visible.
        const float bw = std::max (1.0f, s.gatePercent * cw * 0.01f - 4.0f);
        const float left = area.getX() + (float) i * cw;
        bars[i].bar = { left + 3.0f, bottom - bh, bw, bh };
        // Pitch 0 sits at half height, and +25 and -25 reach the top and bottom edges.
        bars[i].pitchDot = { left + cw * 0.5f, area.getY() + h * 0.5f - h * s.pitch / 50.0f };
        bars[i].inPattern = (int) i < length;
        bars[i].blend = (float) i / 31.0f;
    }
    return bars;
}

Rect macroWallCard (int macro, Point origin) noexcept
{
    // Four cards to a row: macro 5 is in column 1 of row 1, at x + 270 and y + 291.
    return { origin.x + 30.0f + 240.0f * (float) (macro % 4), origin.y + 46.0f + 245.0f * (float) (macro / 4), 220.0f,
             220.0f };
}

int macroAccentIndex (int colourIndex) noexcept
{
    // Accent 3 is left out. The -1 is not a palette index, so a caller has to test for it before
    // looking up a colour.
    static constexpr int accents[] { 0, 1, 2, 4, 5, 6, 7, -1 };
    return accents[std::clamp (colourIndex, 0, 7)];
}
} // namespace kvane::ui::visuals
