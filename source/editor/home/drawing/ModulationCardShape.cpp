// HOME's MODULATION card as numbers: which parameters each source reads, the
// header it gets, its shape's path and points and the MSEG's markers. The
// shapes' values come from ModulationShapePoints; this file places them.

#include "editor/home/drawing/ModulationCardShape.h"

#include "editor/home/KorvaneDashboard.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/ModulationShapePoints.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "ui/HomeDrawing.h"
#include "ui/ModulationSources.h"
#include "ui/CountTexts.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>

namespace kvane::home::drawing
{
namespace
{
using Point = juce::Point<float>;

// A curved segment as 23 straight pieces, each bent by the segment's curve.
void addCurvedSegment (juce::Path& path, Point from, Point to, float curve)
{
    // Starts at 1 because the path must already stand at from when this is called; both callers
    // below start the sub-path there or end their last segment there. At j = 23 u is exactly 1, so
    // x lands on to.x without rounding drift.
    for (int j = 1; j <= 23; ++j)
    {
        const float u = (float) j / 23.0f;
        path.lineTo (from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * kvane::ui::bendCurve (u, curve));
    }
}

// Maps a stored percentage to the bend that bendCurve takes: -50 gives -0.5 and 250 is held at 1.
float curveValue (float percent) { return std::clamp (percent / 100.0f, -1.0f, 1.0f); }
} // namespace

// Polarity and clock choose one of four text pairs, and the count is then left to translateCount,
// which gets both the singular and the plural text.
juce::String msegCardSummary (int points, bool unipolar, bool sync)
{
    using kvane::ui::translateCount;
    return unipolar ? (sync ? translateCount (points, "%1 POINT / UNI / SYNC", "%1 POINTS / UNI / SYNC")
                            : translateCount (points, "%1 POINT / UNI / FREE", "%1 POINTS / UNI / FREE"))
                    : (sync ? translateCount (points, "%1 POINT / BI / SYNC", "%1 POINTS / BI / SYNC")
                            : translateCount (points, "%1 POINT / BI / FREE", "%1 POINTS / BI / FREE"));
}

// Fills the result in stages: source and colour, header texts, plot, outline, then live stage.
// Each stage reads the locals set at the top, so the prefix and the point count have to be settled
// before any parameter of the source is read.
ModulationCardShape modulationCardShape (const KorvaneDashboard& home, const kvane::ui::ThemePalette& palette)
{
    ModulationCardShape shape;
    const auto value = [&home] (const juce::String& id, float fallback = 0.0f) { return home.getParameterValue (id, fallback); };
    const auto m = home.getLayout().modulationCard();
    // The clamp makes an out-of-range selection count as the nearest source, so the colour, the
    // prefix and the heading below all speak of the same one.
    const int s = std::clamp (home.getSelectedModulationSource(), 0, 9);
    shape.source = s;
    shape.colour = modulationSourceColour (palette, s);
    const bool envelope = kvane::ui::isEnvelopeSource (s);
    const bool mseg = s == 5 || s == 6;
    const int lfoNumber = kvane::ui::lfoNumberOfSource (s);
    const int envelopeIndex = kvane::ui::envelopeIndexOfSource (s);
    // Every later parameter ID starts with this prefix. Envelope index 0 gives "ampEnv" and index
    // 1 gives "env2"; sources 5 and 6 give "mseg1" and "mseg2"; the rest use their LFO number.
    const juce::String prefix = envelope ? (envelopeIndex == 0 ? "ampEnv" : "env" + juce::String (envelopeIndex + 1))
                                : mseg   ? "mseg" + juce::String (s - 4)
                                         : "lfo" + juce::String (lfoNumber);
    // For an envelope the test stops at the first operand, so no polarity parameter is looked up
    // for it.
    const bool unipolar = ! envelope && value (prefix + "Polarity") >= 0.5f;
    // Works for the summary and the outline alike, so the header's number matches the points
    // drawn. The fallback of 6 stands for 8 points, since the stored value is two below the count.
    const int msegCount = mseg ? msegPreviewPointCount (value (prefix + "PointCount", 6.0f)) : 0;

    // The header.
    if (envelope)
        shape.heading = kvane::ui::translate ("ENVELOPE");
    else if (mseg)
        shape.heading = kvane::ui::translateWithArgs ("MSEG %1", { juce::String (s - 4) });
    else
        shape.heading = kvane::ui::translateWithArgs ("LFO %1", { juce::String (lfoNumber) });
    if (envelope)
        shape.summary = kvane::ui::translate ("AHDSR / SUSTAIN HOLD SHOWN");
    else if (! mseg)
        shape.summary = unipolar ? kvane::ui::translate ("STATIC SHAPE / UNIPOLAR") : kvane::ui::translate ("STATIC SHAPE / BIPOLAR");
    else
    {
        const bool sync = value (prefix + "RateMode") >= 0.5f;
        shape.summary = msegCardSummary (msegCount, unipolar, sync);
    }

    // The plot.
    const juce::Rectangle<float> p ((float) m.getX() + 163.0f, (float) m.getY() + 62.0f, (float) m.getWidth() - 178.0f,
                                    (float) m.getHeight() - 142.0f);
    // The margins are 163 left, 15 right, 62 above and 80 below: a card of 400 by 300 leaves a
    // plot of 222 by 158.
    shape.plot = p;
    // Needs a card wider than 188 and taller than 158. The height limit also keeps the 14 and 16
    // pixels taken off below from turning the amplitude negative, which would flip the shape.
    shape.plotShown = p.getWidth() > 10.0f && p.getHeight() > 16.0f;
    // The header texts and the colour are already set here, so a small card still has them; path,
    // points and stage stay empty.
    if (! shape.plotShown)
        return shape;
    // Only x is taken from graphPoint, with time running 0-1. The LFO and MSEG branches work out y
    // themselves, around the plot's centre line.
    const auto xAt = [&] (float t) { return kvane::ui::graphPoint (p, t, 0.0f, 1.0f).x; };
    auto& path = shape.path;
    auto& dots = shape.points;

    if (envelope)
    {
        // ENV 1 keeps the older amplitude IDs for its times and sustain.
        const auto effective = [&] (const char* oldId, const juce::String& suffix) {
            const juce::String id = s == 0 ? juce::String (oldId) : prefix + suffix;
            return (float) kvane::ui::getFrameParameterValue (home, id, value (id), false);
        };
        EnvelopePreviewValues v;
        v.attackMs = effective ("attackMs", "AttackMs");
        v.decayMs = effective ("decayMs", "DecayMs");
        v.releaseMs = effective ("releaseMs", "ReleaseMs");
        v.sustainPercent = effective ("sustainPercent", "Sustain");
        // Hold has no older ID, so it is read under the prefix for ENV 1 too, as are the three
        // curves below.
        v.holdMs = value (prefix + "HoldMs");
        const auto corners = envelopePreviewPoints (v);
        // The last corner's time is the length of the whole outline and scales every corner's x.
        // The sustain plateau keeps it at 400 ms or more, even with all times at zero.
        const float total = corners[5].time;
        for (const auto& c : corners)
            dots.push_back (kvane::ui::graphPoint (p, c.time, c.level, total));
        // One bend for each of the five segments between the six corners: attack, hold, decay,
        // sustain, release. Hold and sustain are level, so theirs is 0.
        const std::array<float, 5> curves { curveValue (value (prefix + "AttackCurve")), 0.0f, curveValue (value (prefix + "DecayCurve")),
                                            0.0f, curveValue (value (prefix + "ReleaseCurve")) };
        path.startNewSubPath (dots[0]);
        // Segment i runs from corner i - 1 to corner i, hence the bend at i - 1.
        for (size_t i = 1; i < dots.size(); ++i)
            addCurvedSegment (path, dots[i - 1], dots[i], curves[i - 1]);
    }
    else if (! mseg)
    {
        const int lfoShape = kvane::ui::visuals::getLfoShapeIndex (value (prefix + "Wave"), value (prefix + "WaveExtension"));
        const auto values = lfoPreviewValues (lfoShape, value (prefix + "PhaseDegrees"), unipolar);
        for (int i = 0; i < lfoPreviewPointCount; ++i)
        {
            // A value of 1 lies (height - 14) / 2 above the centre, leaving 7 pixels free: in a
            // plot 114 high that is 50 pixels. Unipolar values run 0-1 and so use the upper half
            // only.
            const Point at (xAt ((float) i / (float) (lfoPreviewPointCount - 1)), p.getCentreY() - (p.getHeight() - 14.0f) * values[(size_t) i] / 2.0f);
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
    }
    else
    {
        MsegPreviewInput in;
        in.count = msegCount;
        in.usePointTimes = value (prefix + "UsePointTimes") >= 0.5f;
        in.unipolar = unipolar;
        // Parameter IDs count from 1 and the arrays from 0, so index 0 of the first MSEG reads
        // "mseg1Time1" and "mseg1Point1". The count never passes 32, the size of both arrays.
        for (int i = 0; i < msegCount; ++i)
        {
            in.timesPercent[(size_t) i] = value (prefix + "Time" + juce::String (i + 1));
            in.valuesPercent[(size_t) i] = value (prefix + "Point" + juce::String (i + 1));
        }
        for (const auto& point : msegPreviewPoints (in))
            dots.push_back ({ xAt (point.time), p.getCentreY() - (p.getHeight() - 16.0f) * point.level / 2.0f });

        // An envelope-mode MSEG may show its sustain point; a looping one its loop.
        if (value (prefix + "EnvelopeMode") >= 0.5f)
        {
            // The last point cannot be the sustain point: with 8 points the index stops at 6, and
            // with 2 points only index 0 is left.
            if (value (prefix + "Scope") >= 0.5f)
                shape.sustainX = dots[(size_t) std::clamp ((int) value (prefix + "SustainPoint"), 0, msegCount - 2)].x;
        }
        else if (std::clamp ((int) value (prefix + "Mode"), 0, 1) == 1)
        {
            // The band comes back as point indices and is stored as x positions, so the dots have
            // to be filled first.
            const auto band = msegLoopBand (value (prefix + "LoopStart"), value (prefix + "LoopEnd"), msegCount);
            shape.loopBand = { dots[(size_t) band[0]].x, dots[(size_t) band[1]].x };
        }

        // Segment k by its type: 2 or more a step, 1 a line, else a curve.
        path.startNewSubPath (dots[0]);
        // Segment i joins points i - 1 and i, and its IDs carry the same number: 8 points read
        // segment types 1 to 7.
        for (int i = 1; i < msegCount; ++i)
        {
            const auto from = dots[(size_t) i - 1], to = dots[(size_t) i];
            const int type = (int) value (prefix + "SegmentType" + juce::String (i));
            if (type >= 2)
            {
                // Holds the old level up to the next point's x, then jumps straight to the new
                // one.
                path.lineTo (to.x, from.y);
                path.lineTo (to);
            }
            else if (type == 1)
                path.lineTo (to);
            else
                addCurvedSegment (path, from, to, curveValue (value (prefix + "Curve" + juce::String (i))));
        }
    }

    const auto& refresh = home.getRefreshState();
    // Without live output the stage stays empty, so an old snapshot never marks the outline.
    if (refresh.live)
        shape.stage = newestVoiceEnvelopeStage (s, refresh.snapshot.envelopes);
    return shape;
}
} // namespace kvane::home::drawing
