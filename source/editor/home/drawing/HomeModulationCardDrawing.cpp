// HOME's MODULATION card: the selected source's name, a one-line summary and
// its shape over a grid — the envelope's outline with the newest voice's stage,
// two cycles of the LFO, or the MSEG's points with its loop or sustain marker.
// The shapes' numbers come from ModulationShapePoints; this file only draws.

#include "editor/home/KorvaneDashboard.h"

#include "editor/home/HomeModel.h"
#include "editor/home/drawing/HomeColours.h"
#include "editor/home/drawing/ModulationShapePoints.h"
#include "editor/panels/ModuleVisualShapes.h"
#include "ui/HomeDrawing.h"
#include "ui/DrawingHelpers.h"
#include "ui/LanguageTypography.h"
#include "ui/ModulationSources.h"
#include "ui/ParameterBinding.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>
#include <optional>
#include <utility>

namespace
{
using Point = juce::Point<float>;

// A curved segment as 23 straight pieces, each bent by the segment's curve.
void addCurvedSegment (juce::Path& path, Point from, Point to, float curve)
{
    for (int j = 1; j <= 23; ++j)
    {
        const float u = (float) j / 23.0f;
        path.lineTo (from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * kvane::ui::bendCurve (u, curve));
    }
}

float curveValue (float percent) { return std::clamp (percent / 100.0f, -1.0f, 1.0f); }
} // namespace

void KorvaneDashboard::drawModulationShape (juce::Graphics& g)
{
    namespace shapes = kvane::home::drawing;
    const auto m = layout.modulationCard();
    const int s = std::clamp (selectedModulationSource, 0, 9);
    const auto k = kvane::home::drawing::modulationSourceColour (palette, s); // the source button's own colour
    const bool envelope = kvane::ui::isEnvelopeSource (s);
    const bool mseg = s == 5 || s == 6;
    const int lfoNumber = kvane::ui::lfoNumberOfSource (s);
    const int envelopeIndex = kvane::ui::envelopeIndexOfSource (s);
    const juce::String prefix = envelope ? (envelopeIndex == 0 ? "ampEnv" : "env" + juce::String (envelopeIndex + 1))
                                : mseg   ? "mseg" + juce::String (s - 4)
                                         : "lfo" + juce::String (lfoNumber);
    const bool unipolar = ! envelope && getParameterValue (prefix + "Polarity") >= 0.5f;
    const int msegCount = mseg ? shapes::msegPreviewPointCount (getParameterValue (prefix + "PointCount", 6.0f)) : 0;

    // 1. Header.
    juce::String heading;
    if (envelope)
        heading = kvane::ui::translate ("ENVELOPE");
    else if (mseg)
        heading = kvane::ui::translateWithArgs ("MSEG %1", { juce::String (s - 4) });
    else
        heading = kvane::ui::translateWithArgs ("LFO %1", { juce::String (lfoNumber) });
    const juce::Rectangle<int> titleArea (m.getX() + 164, m.getY() + 38, 120, 16);
    const juce::Rectangle<int> summaryArea (m.getX() + 286, m.getY() + 38, m.getWidth() - 302, 16);
    juce::String summary;
    if (envelope)
        summary = kvane::ui::translate ("AHDSR / SUSTAIN HOLD SHOWN");
    else if (! mseg)
        summary = unipolar ? kvane::ui::translate ("STATIC SHAPE / UNIPOLAR") : kvane::ui::translate ("STATIC SHAPE / BIPOLAR");
    else
    {
        const bool sync = getParameterValue (prefix + "RateMode") >= 0.5f;
        const juce::StringArray count { juce::String (msegCount) };
        summary = unipolar ? (sync ? kvane::ui::translateWithArgs ("%1 POINTS / UNI / SYNC", count)
                                   : kvane::ui::translateWithArgs ("%1 POINTS / UNI / FREE", count))
                           : (sync ? kvane::ui::translateWithArgs ("%1 POINTS / BI / SYNC", count)
                                   : kvane::ui::translateWithArgs ("%1 POINTS / BI / FREE", count));
    }
    const auto title = kvane::ui::translate ("MODULATION");
    const auto paintHeader = [&] (juce::Graphics& pg) {
        paintCardFrame (pg, m, title, palette.accent1, true);
        kvane::ui::drawRoleText (pg, kvane::ui::asShown (heading), titleArea, 1, false, palette.textPrimary, juce::Justification::centredLeft);
        kvane::ui::drawRoleText (pg, kvane::ui::asShown (summary), summaryArea, 0, false, palette.textMuted, juce::Justification::centredRight);
    };

    // 2. Plot and grid.
    const juce::Rectangle<float> p ((float) m.getX() + 163.0f, (float) m.getY() + 62.0f, (float) m.getWidth() - 178.0f,
                                    (float) m.getHeight() - 142.0f);
    auto key = kvane::home::cardPictureKey (palette);
    key.add (m).add (title).add (heading).add (summary);
    if (p.getWidth() <= 10.0f || p.getHeight() <= 16.0f)
    {
        cardPictures.draw (g, m, palette.windowBackground, key, paintHeader);
        return;
    }
    const auto paintPlot = [&] (juce::Graphics& pg) {
        pg.setColour (palette.inset);
        pg.fillRoundedRectangle (p, 3.0f);
        pg.setGradientFill (juce::ColourGradient (k.withAlpha (0.12f), p.getX() + 70.0f, p.getY() + 10.0f, juce::Colours::transparentBlack,
                                                  p.getRight(), p.getBottom(), true));
        pg.fillRoundedRectangle (p, 3.0f);
        kvane::ui::drawGridLines (pg, p, palette.gridDot.withAlpha (0.82f), 18, 5);
    };
    const auto xAt = [&] (float t) { return kvane::ui::graphPoint (p, t, 0.0f, 1.0f).x; };

    juce::Path path;
    std::vector<Point> dots;
    std::optional<float> sustainX;
    std::optional<std::pair<float, float>> loopBand;
    if (envelope)
    {
        // ENV 1 keeps the older amplitude IDs for its times and sustain.
        const auto effective = [&] (const char* oldId, const juce::String& suffix) {
            const juce::String id = s == 0 ? juce::String (oldId) : prefix + suffix;
            return (float) kvane::ui::getFrameParameterValue (*this, id, getParameterValue (id), false);
        };
        shapes::EnvelopePreviewValues v;
        v.attackMs = effective ("attackMs", "AttackMs");
        v.decayMs = effective ("decayMs", "DecayMs");
        v.releaseMs = effective ("releaseMs", "ReleaseMs");
        v.sustainPercent = effective ("sustainPercent", "Sustain");
        v.holdMs = getParameterValue (prefix + "HoldMs");
        const auto corners = shapes::envelopePreviewPoints (v);
        const float total = corners[5].time;
        for (const auto& c : corners)
            dots.push_back (kvane::ui::graphPoint (p, c.time, c.level, total));
        const std::array<float, 5> curves { curveValue (getParameterValue (prefix + "AttackCurve")), 0.0f,
                                            curveValue (getParameterValue (prefix + "DecayCurve")), 0.0f,
                                            curveValue (getParameterValue (prefix + "ReleaseCurve")) };
        path.startNewSubPath (dots[0]);
        for (size_t i = 1; i < dots.size(); ++i)
            addCurvedSegment (path, dots[i - 1], dots[i], curves[i - 1]);
    }
    else if (! mseg)
    {
        const int shape = kvane::ui::visuals::getLfoShapeIndex (getParameterValue (prefix + "Wave"), getParameterValue (prefix + "WaveExtension"));
        const auto values = shapes::lfoPreviewValues (shape, getParameterValue (prefix + "PhaseDegrees"), unipolar);
        for (int i = 0; i < shapes::lfoPreviewPointCount; ++i)
        {
            const Point at (xAt ((float) i / (float) (shapes::lfoPreviewPointCount - 1)),
                            p.getCentreY() - (p.getHeight() - 14.0f) * values[(size_t) i] / 2.0f);
            if (i == 0)
                path.startNewSubPath (at);
            else
                path.lineTo (at);
        }
    }
    else
    {
        shapes::MsegPreviewInput in;
        in.count = msegCount;
        in.usePointTimes = getParameterValue (prefix + "UsePointTimes") >= 0.5f;
        in.unipolar = unipolar;
        for (int i = 0; i < msegCount; ++i)
        {
            in.timesPercent[(size_t) i] = getParameterValue (prefix + "Time" + juce::String (i + 1));
            in.valuesPercent[(size_t) i] = getParameterValue (prefix + "Point" + juce::String (i + 1));
        }
        const auto points = shapes::msegPreviewPoints (in);
        for (const auto& point : points)
            dots.push_back ({ xAt (point.time), p.getCentreY() - (p.getHeight() - 16.0f) * point.level / 2.0f });

        // Markers go under the curve.
        if (getParameterValue (prefix + "EnvelopeMode") >= 0.5f)
        {
            if (getParameterValue (prefix + "Scope") >= 0.5f)
                sustainX = dots[(size_t) std::clamp ((int) getParameterValue (prefix + "SustainPoint"), 0, msegCount - 2)].x;
        }
        else if (std::clamp ((int) getParameterValue (prefix + "Mode"), 0, 1) == 1)
        {
            const auto band = shapes::msegLoopBand (getParameterValue (prefix + "LoopStart"), getParameterValue (prefix + "LoopEnd"), msegCount);
            loopBand = { dots[(size_t) band[0]].x, dots[(size_t) band[1]].x };
        }

        path.startNewSubPath (dots[0]);
        for (int i = 1; i < msegCount; ++i)
        {
            const auto from = dots[(size_t) i - 1], to = dots[(size_t) i];
            const int type = (int) getParameterValue (prefix + "SegmentType" + juce::String (i));
            if (type >= 2)
            {
                path.lineTo (to.x, from.y);
                path.lineTo (to);
            }
            else if (type == 1)
                path.lineTo (to);
            else
                addCurvedSegment (path, from, to, curveValue (getParameterValue (prefix + "Curve" + juce::String (i))));
        }
    }

    const auto paintShape = [&] (juce::Graphics& pg) {
        if (sustainX.has_value())
        {
            pg.setColour (palette.accent3.withAlpha (0.72f)); // the alert colour
            pg.drawVerticalLine ((int) *sustainX, p.getY(), p.getBottom());
        }
        if (loopBand.has_value())
        {
            const float xa = loopBand->first, xb = loopBand->second;
            pg.setColour (k.withAlpha (0.08f));
            pg.fillRect (juce::Rectangle<float> (xa, p.getY(), xb - xa, p.getHeight()));
            pg.setColour (k.withAlpha (0.48f));
            pg.drawVerticalLine ((int) xa, p.getY(), p.getBottom());
            pg.drawVerticalLine ((int) xb, p.getY(), p.getBottom());
        }
        // 7. Area and glowing stroke.
        kvane::ui::fillUnderCurve (pg, path, p, k.withAlpha (0.18f), k.withAlpha (0.02f));
        kvane::ui::strokeSoftGlowPath (pg, path, k, 1.5f);
    };
    const auto paintPoints = [&] (juce::Graphics& pg) {
        for (const auto& d : dots)
        {
            pg.setColour (k.withAlpha (0.13f));
            pg.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (d));
            pg.setColour (k);
            pg.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (d));
        }
    };

    // The card, its plot and the shape change only with the source and its
    // settings: one picture. The newest voice's stage moves over it, under the points.
    const auto record = refresh.live ? shapes::newestVoiceEnvelopeStage (s, refresh.snapshot.envelopes) : std::nullopt;
    const bool stageShown = record.has_value();
    key.add (k).add (p.getSmallestIntegerContainer()).add (sustainX.value_or (-1.0f)).add (loopBand.has_value())
        .add (loopBand.value_or (std::pair<float, float> {}).first).add (loopBand.value_or (std::pair<float, float> {}).second)
        .add (stageShown);
    for (juce::Path::Iterator it (path); it.next();)
        key.add ((int) it.elementType).add (it.x1).add (it.y1).add (it.x2).add (it.y2).add (it.x3).add (it.y3);
    for (const auto& d : dots)
        key.add (d.x).add (d.y);
    cardPictures.draw (g, m, palette.windowBackground, key, [&] (juce::Graphics& pg) {
        paintHeader (pg);
        paintPlot (pg);
        paintShape (pg);
        if (! stageShown)
            paintPoints (pg);
    });

    // 8. The newest voice's stage on the envelope.
    if (stageShown)
    {
        const int stage = (int) record->stage;
        const float q = stage == 4 ? 0.5f : std::clamp (record->progress, 0.0f, 1.0f);
        const float x = dots[(size_t) stage - 1].x + q * (dots[(size_t) stage].x - dots[(size_t) stage - 1].x);
        const float level = std::clamp (record->level, 0.0f, 1.0f);
        g.setColour (k.withAlpha (0.55f));
        g.drawLine (x, p.getY() + 2.0f, x, p.getBottom() - 2.0f, 1.2f);
        g.setColour (palette.textPrimary);
        g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre ({ x, kvane::ui::graphPoint (p, 0.0f, level, 1.0f).y }));
        static constexpr const char* stageNames[5] { kvane::ui::translatable ("ATTACK"), kvane::ui::translatable ("HOLD"),
                                                     kvane::ui::translatable ("DECAY"), kvane::ui::translatable ("SUSTAIN"),
                                                     kvane::ui::translatable ("RELEASE") };
        const auto text = kvane::ui::translate (stageNames[stage - 1]) + "  " + juce::String (juce::roundToInt (level * 100.0f)) + "%"; // catalogue: marked above
        // Top right: the attack's peak and its handles sit at the top left.
        kvane::ui::drawRoleText (g, kvane::ui::asShown (text), juce::Rectangle<float> (p.getRight() - 138.0f, p.getY() + 3.0f, 130.0f, 15.0f).toNearestInt(), 0, false,
                                 palette.textPrimary, juce::Justification::centredRight);

        // 9. Points.
        paintPoints (g);
    }
}
