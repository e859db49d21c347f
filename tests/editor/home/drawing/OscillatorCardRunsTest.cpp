// A moving oscillator card samples its traces a run at a time, only where it
// draws them, and strokes its ends from the points near them: the same
// samples bit for bit, the same points, and the same picture as drawn one
// sample at a time and from the whole traces.

#include "editor/home/HomeOscillatorShape.h"
#include "editor/home/drawing/OscillatorCardStrokes.h"
#include "engine/sources/TableSampling.h"
#include "engine/sources/WavetableBank.h"
#include "ui/OscillatorCardTraces.h"
#include "ui/SimplifiedPolyline.h"

#include "PictureDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using kvane::WavetableBank;

// Compares the bytes, because == would call a NaN different from itself and would take 0.0 and
// -0.0 for the same.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }
} // namespace

// The run and the single read must agree even for phases that are hard to wrap. For -1.0e-18,
// adding 1 rounds to exactly 1.0 in a double, so a wrapped phase can land on the end of the cycle
// instead of just below it.
TEST (OscillatorCardRuns, ARunOfSamplesIsTheSingleReadBitForBit)
{
    const auto& factory = WavetableBank::getFactoryBank();
    // Two frames are the least this test can use: a step between frames is divided by their number
    // less one, which must not be 0.
    ASSERT_GE (factory.getNumFrames(), 2);
    // A bank of a single frame, copied from one factory table, covers the case where there is no
    // second frame to blend with.
    const auto single = WavetableBank::createFromFrames ({ std::vector<float> (factory.getTable (1, 0), factory.getTable (1, 0) + WavetableBank::tableSize) },
                                                         "one");
    ASSERT_NE (single, nullptr);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    // Phases at the cycle's seams, past them, and not numbers at all.
    const std::vector<double> phases { 0.0, 1.0e-12, 0.37, 0.5, std::nextafter (1.0, 0.0), 1.0, 1.25, -1.0e-18, -0.25, 7.75, nan, inf, -inf };
    // The distance between neighbouring frames on the 0..1 position scale; with five frames it
    // would be 0.25. Multiples of it land on a frame, where no blend is needed.
    const float frameStep = 1.0f / (float) (factory.getNumFrames() - 1);
    struct Case
    {
        const WavetableBank* bank;
        float position;
        int level;
    };
    const Case cases[] {
        { &factory, 0.0f, 8 },          { &factory, 0.42f, 8 },        { &factory, 3.0f * frameStep, 8 }, // on a frame exactly
        { &factory, 1.0f, 8 },          { &factory, -0.3f, 8 },        { &factory, 1.6f, 8 },             // clamped
        { &factory, std::nanf (""), 8 }, { &factory, 0.42f, -2 },      { &factory, 0.42f, 40 },           // levels clamped
        { single.get(), 0.7f, 8 },      { single.get(), 0.0f, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("position " + std::to_string (c.position) + " level " + std::to_string (c.level));
        // Filled with a value that is no expected sample, so an entry the run leaves unwritten
        // shows as a mismatch.
        std::vector<float> run (phases.size(), -99.0f);
        kvane::ui::sampleTableRun (*c.bank, c.level, c.position, phases.data(), (int) phases.size(), run.data());
        // The single read is the reference. Note its order of arguments: the phase comes before
        // the position, while the run takes the position first.
        for (size_t k = 0; k < phases.size(); ++k)
            EXPECT_TRUE (sameBits (run[k], kvane::ui::sampleTableLinear (*c.bank, c.level, phases[k], c.position)))
                << "phase " << phases[k] << ": " << run[k] << " against " << kvane::ui::sampleTableLinear (*c.bank, c.level, phases[k], c.position);
    }
}

TEST (OscillatorCardRuns, SomePointsOfATraceAreThosePointsOfTheWholeTrace)
{
    const auto inner = kvane::ui::oscillatorTraceArea (kvane::ui::oscillatorPreviewArea ({ 10, 20, 420, 190 }));
    // Counted by the wave below, to show that a partial trace asks for no samples beyond its own
    // points.
    int runs = 0, sampled = 0;
    // The height depends on the position as well as the phase, so a run sampled at the wrong table
    // position gives different points.
    const kvane::ui::TraceSampleRun wave = [&] (const double* phases, int count, float position, float* out) {
        ++runs;
        sampled += count;
        for (int k = 0; k < count; ++k)
            out[k] = (float) std::sin (6.283185307179586 * phases[k]) * (0.5f + position);
    };
    for (const int trace : { 0, 3, 6 })
    {
        // Called without a range, this gives all 192 points, the reference for every part taken
        // below.
        const auto whole = kvane::ui::oscillatorTraceRun (inner, trace, 0.83, 0.4f, wave);
        ASSERT_EQ (whole.size(), 192u);
        struct Case
        {
            // Ranges are half open and are clamped to 0..192: -5..300 becomes the whole trace. An
            // end before the start gives nothing, so 60..40 is expected as 60..60.
            int first, end, expectedFirst, expectedEnd;
        };
        for (const auto& c : { Case { 0, 192, 0, 192 }, Case { 10, 41, 10, 41 }, Case { 150, 192, 150, 192 }, Case { -5, 300, 0, 192 },
                               Case { 50, 50, 50, 50 }, Case { 60, 40, 60, 60 } })
        {
            SCOPED_TRACE (std::to_string (trace) + ": " + std::to_string (c.first) + ".." + std::to_string (c.end));
            // Cleared for each case, since the whole trace above and the earlier cases have
            // counted too.
            runs = sampled = 0;
            const auto some = kvane::ui::oscillatorTraceRun (inner, trace, 0.83, 0.4f, wave, c.first, c.end);
            ASSERT_EQ (some.size(), (size_t) (c.expectedEnd - c.expectedFirst));
            EXPECT_EQ (runs, some.empty() ? 0 : 1); // one call a run, none for nothing
            EXPECT_EQ (sampled, (int) some.size());
            // Exact equality, not nearness: a point may not depend on where its run began.
            for (size_t k = 0; k < some.size(); ++k)
                EXPECT_EQ (some[k], whole[(size_t) c.expectedFirst + k]) << k;
        }
    }

    // The points within x from..to are one run of indices, found from x alone.
    const auto whole = kvane::ui::oscillatorTraceRun (inner, 2, 0.0, 0.5f, wave);
    const float left = inner.getX(), right = inner.getRight();
    struct Range
    {
        float from, to;
    };
    // The ranges reach past each end, cover everything, miss on either side, and fall on a single
    // point. The last of these, from and to both at point 40, holds one index because both limits
    // are inclusive.
    for (const auto& r : { Range { left - 18.0f, left + 27.0f }, Range { right - 27.0f, right + 18.0f }, Range { left - 50.0f, right + 50.0f },
                           Range { left - 20.0f, left - 1.0f }, Range { whole[40].x, whole[40].x }, Range { right + 1.0f, right + 9.0f } })
    {
        SCOPED_TRACE (std::to_string (r.from) + ".." + std::to_string (r.to));
        const auto [first, end] = kvane::ui::oscillatorTracePointsWithin (inner, r.from, r.to);
        ASSERT_LE (first, end);
        // Every point is tested by its own x, so a range one point too long or too short fails.
        // For an empty range first equals end and no index qualifies.
        for (int k = 0; k < 192; ++k)
        {
            const bool within = whole[(size_t) k].x >= r.from && whole[(size_t) k].x <= r.to;
            EXPECT_EQ (within, k >= first && k < end) << k;
        }
    }
}

// An end of a moving preview, drawn from the traces' points near it, looks
// as the whole traces stroked within it, and nothing is drawn beside it.
TEST (OscillatorCardRuns, AnEndDrawnFromItsNearPointsLooksAsTheWholeTraces)
{
    const juce::Rectangle<int> preview (8, 6, 200, 90);
    // The traces start 8 pixels inside the preview and end 8 before its right edge: 200 - 16 =
    // 184.
    const float innerX = (float) preview.getX() + 8.0f, innerWidth = 184.0f;
    // Seven traces of a steep saw across the preview, apart in height and phase.
    std::array<std::vector<juce::Point<float>>, 7> traces;
    for (int t = 0; t < 7; ++t)
        for (int k = 0; k < 192; ++k)
        {
            // The saw repeats every 37 points, about five times across the preview, and each trace
            // is a tenth of a cycle on from the one before. Its sudden drops would show a point
            // missing near a strip's edge.
            const float saw = std::fmod ((float) k / 37.0f + 0.1f * (float) t, 1.0f);
            traces[(size_t) t].push_back ({ innerX + innerWidth * (float) k / 191.0f,
                                            (float) preview.getCentreY() + 30.0f * (2.0f * saw - 1.0f) + 2.0f * (float) (t - 3) });
        }
    const kvane::home::CardTraceStyle style { juce::Colours::cyan.withAlpha (0.5f), juce::Colour (0xffb0f0ff), 1.9f, 2 };
    // A strip 17 pixels wide at each end of the preview: x from 8 to 25, and from 191 to 208.
    for (const auto& strip : { preview.withWidth (17), preview.withLeft (preview.getRight() - 17) })
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            SCOPED_TRACE (strip.toString() + " at " + juce::String (scale));
            // Points up to 18 pixels beyond the strip are kept, so that lines crossing its edge
            // continue as they do in the whole trace. For the left strip that is x up to 43, the
            // first 29 points of each trace.
            std::array<std::vector<juce::Point<float>>, 7> near;
            for (size_t t = 0; t < 7; ++t)
                for (const auto p : traces[t])
                    if (p.x >= (float) strip.getX() - 18.0f && p.x <= (float) strip.getRight() + 18.0f)
                        near[t].push_back (p);
            const auto paint = [&] (auto&& draw) {
                // Sized in physical pixels, while the transform below lets both drawings use the
                // same logical coordinates at every scale. The software image type keeps the
                // pixels independent of the platform's native renderer.
                juce::Image image (juce::Image::ARGB, juce::roundToInt (220.0f * scale), juce::roundToInt (110.0f * scale), true,
                                   juce::SoftwareImageType());
                juce::Graphics g (image);
                g.fillAll (juce::Colours::black);
                g.addTransform (juce::AffineTransform::scale (scale));
                draw (g);
                return image;
            };
            // No clip is set here, unlike for the whole traces below: strokeCardTraceEnds has to
            // keep to the strip by itself, which the last check relies on.
            const auto end = paint ([&] (juce::Graphics& g) { kvane::home::strokeCardTraceEnds (g, style, strip, near); });
            const auto whole = paint ([&] (juce::Graphics& g) {
                g.reduceClipRegion (strip);
                // Paths are supplied just for the simplified request; the other gets an empty
                // path, so it adds nothing to the picture. The simplification is given the
                // physical scale, since its tolerance is in pixels of the screen.
                kvane::home::strokeCardTraces (g, style, true, [&] (int t, bool simplified) {
                    return simplified ? kvane::ui::simplifiedTrace (traces[(size_t) t], g.getInternalContext().getPhysicalPixelScaleFactor())
                                      : juce::Path();
                });
            });
            // Simplified from other first points, the lines keep other
            // points within a twentieth of a pixel: a level or two apart.
            EXPECT_LE (kvane::test::largestDifference (end, whole), 3);
            const auto black = paint ([] (juce::Graphics&) {});
            // Without this, two pictures with nothing drawn in them would pass the comparison
            // above.
            EXPECT_GT (kvane::test::largestDifference (end, black), 100) << "the end shows its traces";
            // The middle of the preview, starting one logical pixel past a 17 pixel strip and
            // scaled to the image: x from 26 to 190, which is 39 to 285 at scale 1.5.
            const auto beside = (preview.withLeft (preview.getX() + 18).withRight (preview.getRight() - 18).toFloat() * scale)
                                    .getSmallestIntegerContainer();
            // Here the difference must be exactly 0: even a faint edge spilling out of the strip
            // would count as drawing beside it.
            EXPECT_EQ (kvane::test::largestDifference (end.getClippedImage (beside), black.getClippedImage (beside)), 0);
        }
}
