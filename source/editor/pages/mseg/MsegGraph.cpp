/*
 * Draws an MSEG curve and lets the mouse move its points, working directly on the parameter tree.
 * readShape gathers the parameters into one ShapeValues, which the mseg helpers turn into times,
 * positions and hits, so drawing and hit testing share one geometry. Writes pass through
 * setParameter, which opens an edit when none is open and begins one host gesture per parameter;
 * endEdit ends them together. A press selects, a drag beyond a small distance opens a single undo
 * step, and release, hiding, a change of MSEG or destruction closes it.
 */
#include "editor/pages/mseg/MsegGraph.h"

#include "editor/EditorVisibility.h"
#include "editor/UndoSteps.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"

#include <algorithm>
#include <cmath>

namespace mseg = kvane::editor::mseg;

namespace
{
kvane::ui::ThemePalette paletteOf (const juce::Component& c)
{
    // Under any other look and feel the cast gives null, and palette 0 stands in.
    if (const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel()))
        return lf->getPalette();
    return kvane::ui::themePalette (0);
}
} // namespace

KorvaneMsegEditor::Graph::Graph (juce::AudioProcessorValueTreeState& tree) : parameters (tree)
{
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    setComponentID ("mseg.graph");
}

KorvaneMsegEditor::Graph::~Graph()
{
    // Closes gestures that are still open, so the host is not left with a begin that has no end.
    endEdit();
    onSelectionChanged = nullptr;
}

//==============================================================================
juce::String KorvaneMsegEditor::Graph::getParameterPrefix() const { return "mseg" + juce::String (msegIndex + 1); }

bool KorvaneMsegEditor::Graph::hasParameter (const juce::String& suffix) const
{
    // IDs are the prefix plus a suffix: with msegIndex 0, "Point3" becomes "mseg1Point3".
    return parameters.getParameter (getParameterPrefix() + suffix) != nullptr;
}

float KorvaneMsegEditor::Graph::readValue (const juce::String& suffix, float missing) const
{
    // The parameter holds a value from 0 to 1, converted here to its own units. The fallback is
    // returned only when the parameter does not exist.
    if (auto* p = parameters.getParameter (getParameterPrefix() + suffix))
        return p->convertFrom0to1 (p->getValue());
    return missing;
}

int KorvaneMsegEditor::Graph::getPointCount() const
{
    if (! hasParameter ("PointCount"))
        return mseg::defaultPointCount;
    return mseg::pointCountFromParameter (readValue ("PointCount", 6.0f));
}

float KorvaneMsegEditor::Graph::getPointValue (int point) const { return readValue ("Point" + juce::String (point + 1), 0.0f); }

double KorvaneMsegEditor::Graph::getStoredPointTime (int point) const
{
    // An index out of range reads the nearest existing Time parameter. Times are stored in percent
    // and used as fractions, so 25 becomes 0.25. This is the raw stored time; getPointTime gives
    // the effective one.
    return readValue ("Time" + juce::String (std::clamp (point + 1, 1, mseg::maxPoints)), 0.0f) / 100.0;
}

float KorvaneMsegEditor::Graph::getSegmentCurve (int segment) const
{
    return readValue ("Curve" + juce::String (segment + 1), 0.0f) / 100.0f;
}

int KorvaneMsegEditor::Graph::getSegmentType (int segment) const
{
    return mseg::segmentTypeFromParameter (readValue ("SegmentType" + juce::String (segment + 1), 0.0f));
}

int KorvaneMsegEditor::Graph::getGridDivisions() const { return mseg::gridDivisionsFromParameter (readValue ("Grid", 0.0f)); }

// The switch is held as a float, so 0.5 is the dividing line.
bool KorvaneMsegEditor::Graph::usesCustomTimes() const { return readValue ("UsePointTimes", 0.0f) >= 0.5f; }

mseg::ShapeValues KorvaneMsegEditor::Graph::readShape() const
{
    mseg::ShapeValues shape;
    shape.pointCount = getPointCount();
    shape.customTimes = usesCustomTimes();
    shape.gridDivisions = getGridDivisions();
    // The count indexes the arrays of the shape directly, so it must not exceed their size. Slots
    // past the count keep what ShapeValues starts with.
    for (int i = 0; i < shape.pointCount; ++i)
    {
        shape.values[(size_t) i] = getPointValue (i);
        shape.storedTimes[(size_t) i] = (float) getStoredPointTime (i);
    }
    // There is one segment fewer than points: 6 points have segments 0 to 4.
    for (int s = 0; s < shape.pointCount - 1; ++s)
    {
        shape.curves[(size_t) s] = getSegmentCurve (s);
        shape.segmentTypes[(size_t) s] = getSegmentType (s);
    }
    return shape;
}

// Each call reads the whole shape again, so a loop over points does better with one shape from
// readShape, as paint does.
double KorvaneMsegEditor::Graph::getPointTime (int point) const { return mseg::effectivePointTime (readShape(), point); }

juce::Point<float> KorvaneMsegEditor::Graph::getPointPosition (int point, juce::Rectangle<float> plot) const
{
    return mseg::pointPosition (readShape(), point, plot);
}

//==============================================================================
void KorvaneMsegEditor::Graph::setMsegIndex (int index)
{
    // Comes before the index changes, so the open edit ends with the MSEG it was made on and no
    // gesture spans both.
    endEdit();
    msegIndex = std::clamp (index, 0, 1);
    dragIndex = -1;
    selectedPoint = selectedSegment = 0;
    repaint();
}

void KorvaneMsegEditor::Graph::setSelection (int point, int segment)
{
    const int n = getPointCount();
    // With 6 points, a request for point 9 and segment 9 ends at point 5 and segment 4. The ranges
    // are valid only while there are at least 2 points.
    const int newPoint = std::clamp (point, 0, n - 1), newSegment = std::clamp (segment, 0, n - 2);
    // The page follows its own selection on every refresh: only a change repaints.
    if (newPoint == selectedPoint && newSegment == selectedSegment)
        return;
    selectedPoint = newPoint;
    selectedSegment = newSegment;
    repaint();
}

std::uint64_t KorvaneMsegEditor::Graph::pictureSignature() const
{
    // A 64-bit FNV-1a hash over the values the picture depends on. A parameter that paint newly
    // reads must be folded in too, or a change to it will not trigger a repaint through
    // repaintIfChanged. Component size and colours are not part of it.
    std::uint64_t s = 0xCBF29CE484222325ull;
    const auto fold = [&s] (const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            s = (s ^ static_cast<const unsigned char*> (data)[i]) * 0x100000001B3ull;
    };
    const auto foldInt = [&fold] (int v) { fold (&v, sizeof v); };
    const auto shape = readShape();
    foldInt (shape.pointCount);
    foldInt (shape.gridDivisions);
    foldInt (shape.customTimes ? 1 : 0);
    // The arrays are hashed whole, including slots past the point count, so an unchanged shape
    // gives an unchanged hash only if ShapeValues starts those slots with fixed values.
    fold (shape.values.data(), sizeof (float) * shape.values.size());
    fold (shape.storedTimes.data(), sizeof (float) * shape.storedTimes.size());
    fold (shape.curves.data(), sizeof (float) * shape.curves.size());
    fold (shape.segmentTypes.data(), sizeof (int) * shape.segmentTypes.size());
    // These are the parameters paintMarkers reads. A missing one is folded in as -1, which keeps
    // it apart from a present value of 0.
    for (const char* marker : { "EnvelopeMode", "Scope", "SustainPoint", "Mode", "LoopStart", "LoopEnd" })
    {
        const float v = readValue (marker, -1.0f);
        fold (&v, sizeof v);
    }
    foldInt (msegIndex);
    foldInt (selectedPoint);
    foldInt (selectedSegment);
    return s;
}

void KorvaneMsegEditor::Graph::repaintIfChanged()
{
    // Compares with the signature of the last repaint requested here. Repaints asked for elsewhere
    // do not update it, so one further repaint may follow them.
    const auto s = pictureSignature();
    if (s == shownSignature)
        return;
    shownSignature = s;
    repaint();
}

//==============================================================================
void KorvaneMsegEditor::Graph::beginEdit (const juce::String& name, bool startTransaction)
{
    // An edit that is already open stays as it is, so the first caller's name and undo step hold
    // for the nested writes.
    if (editOpen)
        return;
    // Changes made before the edit belong to the step that was open until now.
    kvane::editor::flushParameterTree (parameters);
    // Without startTransaction the changes join the undo step that is already current.
    if (startTransaction && parameters.undoManager != nullptr)
        parameters.undoManager->beginNewTransaction (name);
    editOpen = true;
}

void KorvaneMsegEditor::Graph::endEdit()
{
    if (! editOpen)
        return;
    // Flushed while this edit's step is still current, so its last changes do not slip into the
    // next one.
    kvane::editor::flushParameterTree (parameters);
    // setParameter enters each parameter once, when it begins the gesture, so each begin gets
    // exactly one end. Clearing the list afterwards keeps a later edit from ending them again.
    for (auto* p : gestureParameters)
        p->endChangeGesture();
    gestureParameters.clear();
    editOpen = false;
}

void KorvaneMsegEditor::Graph::setParameter (const juce::String& id, float value)
{
    auto* p = parameters.getParameter (id);
    if (p == nullptr || ! std::isfinite (value))
        return;
    const float normalised = p->convertTo0to1 (value);
    // An unchanged value returns before any edit or gesture is opened, so it leaves no trace in
    // the undo history or the host.
    if (std::abs (normalised - p->getValue()) < 1.0e-7f)
        return;
    // Serves callers that write outside an edit. The edit opened here stays open until endEdit is
    // called.
    if (! editOpen)
        beginEdit ("Edit MSEG point", true);
    // Only the first write to a parameter within an edit begins a gesture; a drag then sends many
    // values inside it.
    if (std::find (gestureParameters.begin(), gestureParameters.end(), p) == gestureParameters.end())
    {
        p->beginChangeGesture();
        gestureParameters.push_back (p);
    }
    p->setValueNotifyingHost (normalised);
}

void KorvaneMsegEditor::Graph::setPointValue (int point, float value)
{
    setParameter (getParameterPrefix() + "Point" + juce::String (point + 1), std::clamp (value, -100.0f, 100.0f));
}

void KorvaneMsegEditor::Graph::setPointTime (int point, double time)
{
    // The inverse of getStoredPointTime: the fraction 0.25 is written as 25, and anything outside
    // 0 to 1 is held to the ends.
    setParameter (getParameterPrefix() + "Time" + juce::String (point + 1), (float) std::clamp (time * 100.0, 0.0, 100.0));
}

void KorvaneMsegEditor::Graph::makeTimesCustom()
{
    if (usesCustomTimes())
        return;
    // Stores even spacing first and turns the switch on last, so custom times never take effect
    // with old stored values. With 5 points the times are 0, 0.25, 0.5, 0.75 and 1. The division
    // needs at least 2 points.
    const int n = getPointCount();
    for (int i = 0; i < n; ++i)
        setPointTime (i, (double) i / (double) (n - 1));
    setParameter (getParameterPrefix() + "UsePointTimes", 1.0f);
}

void KorvaneMsegEditor::Graph::repairPointTimes (int count)
{
    if (usesCustomTimes())
    {
        // The count comes from the caller and may differ from the PointCount parameter, so the
        // shape is resized and its stored times are read again up to that count.
        const int n = std::clamp (count, 2, mseg::maxPoints);
        auto shape = readShape();
        shape.pointCount = n;
        for (int i = 0; i < n; ++i)
            shape.storedTimes[(size_t) i] = (float) getStoredPointTime (i);
        const auto repaired = mseg::repairedPointTimes (shape, n);

        // Remembers who owns the edit: one opened by this repair is closed below, while the
        // caller's stays open.
        const bool wasOpen = editOpen;
        for (int i = 0; i < n; ++i)
        {
            const double stored = getStoredPointTime (i);
            // Only times that are not finite or differ from the repaired ones are written, so a
            // sound shape opens no edit. The tolerance is a fraction of the whole length and
            // equals 0.001 percent.
            if (! std::isfinite (stored) || std::abs (stored - repaired[(size_t) i]) > 0.00001)
            {
                // The repair joins whatever step is current: the caller's.
                if (! editOpen)
                    beginEdit ("Repair MSEG point times", false);
                setPointTime (i, repaired[(size_t) i]);
            }
        }
        if (! wasOpen)
            endEdit();
    }
    repaint();
}

void KorvaneMsegEditor::Graph::setSelectedPointTime (double percent)
{
    const int n = getPointCount();
    const int p = selectedPoint;
    // The first and last points keep their times, so only points 1 to n - 2 can move. Entering the
    // time a point already has returns here, before the MSEG would be switched to custom times.
    if (p < 1 || p >= n - 1 || ! std::isfinite (percent) || std::abs (getPointTime (p) * 100.0 - percent) < 0.0001)
        return;

    // The order matters: repairPointTimes leaves times alone until custom times are on, and the
    // limits below must come from the repaired neighbours.
    makeTimesCustom();
    repairPointTimes (n);
    const double lo = getPointTime (p - 1) + mseg::dragGap;
    const double hi = getPointTime (p + 1) - mseg::dragGap;
    // Neighbours at 0.2 and 0.6 hold a request for 90 percent at 0.6 less the gap. When they are
    // closer than two gaps there is no room, and the time stays, since std::clamp needs its lower
    // limit not to exceed the upper.
    if (hi >= lo)
        setPointTime (p, std::clamp (percent / 100.0, lo, hi));
    repaint();
}

//==============================================================================
void KorvaneMsegEditor::Graph::mouseDown (const juce::MouseEvent& e)
{
    // A new press starts clean, so an edit left open by an earlier write does not merge with this
    // drag.
    endEdit();
    dragIndex = -1;
    const auto shape = readShape();
    const int n = shape.pointCount;
    const auto plot = mseg::plotArea (getLocalBounds());

    const int hit = mseg::hitPoint (shape, plot, e.position);
    if (hit >= 0)
    {
        dragIndex = hit;
        selectedPoint = std::clamp (hit, 0, n - 1);
        // A point selects the segment that starts at it. The last point has none, so it takes the
        // one before: with 6 points, point 5 selects segment 4.
        selectedSegment = std::clamp (std::min (hit, n - 2), 0, n - 2);
    }
    else
    {
        // A press beside the points selects the segment under it and its starting point. dragIndex
        // stays -1, so a following drag moves nothing.
        const int segment = mseg::segmentAtX (shape, plot, e.position.x);
        selectedPoint = std::clamp (segment, 0, n - 1);
        selectedSegment = std::clamp (segment, 0, n - 2);
    }
    repaint();
    // Called after both members are set, and on each press, even when the selection is the same as
    // before.
    if (onSelectionChanged)
        onSelectionChanged (selectedPoint, selectedSegment);
}

void KorvaneMsegEditor::Graph::mouseDrag (const juce::MouseEvent& e)
{
    const int n = getPointCount();
    // The count is read afresh, so a drag on a point that no longer exists is ignored. Movements
    // of up to 2 pixels count as a click.
    if (dragIndex < 0 || dragIndex >= n || e.getDistanceFromDragStart() <= 2)
        return;

    // Opening waits for real movement, so a plain click makes no undo step. The repair runs inside
    // the edit, so undo takes it back together with the move.
    if (! editOpen)
    {
        // The whole drag, up to the release, is one undo step.
        beginEdit ("Move MSEG point", true);
        repairPointTimes (n);
    }

    const auto plot = mseg::plotArea (getLocalBounds());
    setPointValue (dragIndex, mseg::valueForMouseY (plot, e.position.y));

    // Sideways movement has its own threshold, so a mostly vertical drag changes the value without
    // touching the time or switching to custom times. End points change in value only.
    if (dragIndex > 0 && dragIndex < n - 1 && std::abs (e.getDistanceFromDragStartX()) > 2)
    {
        // Snapping comes before the limits in setSelectedPointTime, so a close neighbour can hold
        // the point off the grid line. That method moves selectedPoint, which mouseDown set to the
        // dragged point.
        const double t = mseg::snapToGrid (mseg::timeForMouseX (plot, e.position.x), getGridDivisions());
        setSelectedPointTime (t * 100.0);
    }
    repaint();
}

void KorvaneMsegEditor::Graph::mouseUp (const juce::MouseEvent&)
{
    endEdit();
    dragIndex = -1;
}

void KorvaneMsegEditor::Graph::visibilityChanged()
{
    // The release may not arrive once the graph is hidden, so the edit is closed here as well.
    if (! kvane::editor::isVisibleInHierarchy (*this))
    {
        endEdit();
        dragIndex = -1;
    }
}

//==============================================================================
void KorvaneMsegEditor::Graph::paintMarkers (juce::Graphics& g, const mseg::ShapeValues& shape, juce::Rectangle<float> plot,
                                             juce::Colour accent, juce::Colour sustainColour) const
{
    const int n = shape.pointCount;
    const auto xOf = [&] (int i) { return plot.getX() + (float) mseg::effectivePointTime (shape, i) * plot.getWidth(); };
    const float top = plot.getY(), bottom = plot.getBottom();

    // Envelope mode and looping exclude each other: in envelope mode the method returns before the
    // loop markers, with or without a sustain line.
    if (readValue ("EnvelopeMode", 0.0f) >= 0.5f)
    {
        if (! hasParameter ("Scope") || readValue ("Scope", 0.0f) < 0.5f)
            return;
        // Held to n - 2, so the line never stands on the last point.
        const int s = std::clamp (mseg::integerPart (readValue ("SustainPoint", 0.0f)), 0, n - 2);
        g.setColour (sustainColour.withAlpha (0.72f));
        g.drawVerticalLine ((int) xOf (s), top, bottom);
        return;
    }
    if (mseg::integerPart (readValue ("Mode", 0.0f)) != 1)
        return;

    const int ls = std::clamp (mseg::integerPart (readValue ("LoopStart", 0.0f)), 0, n - 2);
    // The end lies at least one point after the start: with 6 points, LoopStart 3 and LoopEnd 2
    // give 3 and 4. Holding the start to n - 2 keeps this clamp's limits in order.
    const int le = std::clamp (mseg::integerPart (readValue ("LoopEnd", (float) (n - 1))), ls + 1, n - 1);
    const float x0 = xOf (ls), x1 = xOf (le);
    g.setColour (accent.withAlpha (0.06f));
    g.fillRect (juce::Rectangle<float> (x0, top, std::max (0.0f, x1 - x0), plot.getHeight()));
    g.setColour (accent.withAlpha (0.48f));
    g.drawVerticalLine ((int) x0, top, bottom);
    g.drawVerticalLine ((int) x1, top, bottom);
}

void KorvaneMsegEditor::Graph::paint (juce::Graphics& g)
{
    const auto palette = paletteOf (*this);
    const auto background = findColour (juce::TextEditor::backgroundColourId, true);
    const auto outline = findColour (juce::ComboBox::outlineColourId, true);
    const auto text = findColour (juce::Label::textColourId, true);
    const auto accent = msegIndex == 0 ? palette.accent6 : palette.accent2;

    // One shape serves the whole picture, so curve, markers and handles agree even if a parameter
    // changes while painting.
    const auto shape = readShape();
    const int n = shape.pointCount;
    const auto plot = mseg::plotArea (getLocalBounds());
    const float left = plot.getX(), top = plot.getY(), w = plot.getWidth(), h = plot.getHeight();

    g.setColour (background);
    g.fillRoundedRectangle (plot, 5.0f);
    g.setColour (outline.withAlpha (0.7f));
    g.drawRoundedRectangle (plot, 5.0f, 1.0f);

    // Grid: the MSEG's divisions (eighths without a grid) and quarter heights.
    const int d = shape.gridDivisions > 0 ? shape.gridDivisions : 8;
    g.setColour (outline.withAlpha (0.34f));
    // Starts at 1 and stops before d, because the outline already draws both edges.
    for (int i = 1; i < d; ++i)
        g.drawVerticalLine ((int) (left + (float) i * w / (float) d), top, top + h);
    for (int i = 1; i <= 3; ++i)
        g.drawHorizontalLine ((int) (top + (float) i * h / 4.0f), left, left + w);
    // Drawn again over the middle quarter line and stronger, as this height stands for the value
    // 0.
    g.setColour (outline.withAlpha (0.78f));
    g.drawHorizontalLine ((int) (top + h / 2.0f), left, left + w);

    paintMarkers (g, shape, plot, accent, palette.accent3);

    const auto xOf = [&] (int i) { return left + (float) mseg::effectivePointTime (shape, i) * w; };
    // Clamped again because the point count may have shrunk since the selection was made.
    const float s0 = xOf (std::clamp (selectedSegment, 0, n - 2));
    const float s1 = xOf (std::clamp (selectedSegment + 1, 1, n - 1));
    g.setColour (accent.withAlpha (0.055f));
    g.fillRect (juce::Rectangle<float> (s0, top, std::max (0.0f, s1 - s0), h));

    const auto path = mseg::curvePath (shape, plot);
    // Works on a copy, so the closing lines down to the bottom corners belong to the fill and are
    // not stroked with the curve.
    auto area = path;
    area.lineTo (left + w, top + h);
    area.lineTo (left, top + h);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accent.withAlpha (0.21f), left, top, palette.accent1.withAlpha (0.015f),
                                             left + w, top + h, false));
    g.fillPath (area);

    // Three strokes from wide and faint to narrow and solid give the curve its glow; the solid one
    // must come last to stay on top.
    g.setColour (accent.withAlpha (0.08f));
    g.strokePath (path, juce::PathStrokeType (10.0f));
    g.setColour (accent.withAlpha (0.2f));
    g.strokePath (path, juce::PathStrokeType (4.5f));
    g.setColour (accent);
    g.strokePath (path, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // The handles follow the curve so that they cover it. The selected one gets a stronger halo
    // and an outer ring.
    for (int i = 0; i < n; ++i)
    {
        const auto p = mseg::pointPosition (shape, i, plot);
        const bool selected = i == selectedPoint;
        g.setColour (accent.withAlpha (selected ? 0.36f : 0.12f));
        g.fillEllipse (juce::Rectangle<float> (16.0f, 16.0f).withCentre (p));
        g.setColour (accent);
        g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (p));
        g.setColour (palette.textPrimary.withAlpha (0.85f));
        g.drawEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (p), 0.7f);
        if (selected)
            g.drawEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (p), 1.4f);
    }

    // The value scale, drawn like every other text of the interface so that it
    // follows the text size.
    g.setColour (text.withAlpha (0.6f));
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    const int l = (int) (left + 4.0f);
    const auto justification = juce::Justification::centredLeft;
    kvane::ui::drawLocalisedText (g, "+100", { l, (int) (top + 4.0f), 50, 16 }, justification); // catalogue: a number
    // The box is 16 high, so moving it up by 8 centres the text on the zero line.
    kvane::ui::drawLocalisedText (g, "0", { l, (int) (top + h / 2.0f - 8.0f), 30, 16 }, justification); // catalogue: a number
    kvane::ui::drawLocalisedText (g, "-100", { l, (int) (top + h - 20.0f), 50, 16 }, justification); // catalogue: a number
}
