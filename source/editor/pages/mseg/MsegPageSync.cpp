// The MSEG page's behaviour: how it keeps its controls in step with the
// selected MSEG's parameters, keeps the selection valid, and turns a choice on
// a control that stands for several parameters into one named undo step.

#include "editor/pages/MsegPage.h"

#include "editor/UndoSteps.h"
#include "editor/pages/mseg/MsegGraph.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

#include <algorithm>
#include <cmath>
#include <optional>

using Box = MsegPageControls::Box;
namespace mseg = kvane::editor::mseg;

namespace
{
// The knob's value box is being typed into.
bool isSliderTextBeingEdited (juce::Slider& knob)
{
    // The slider's value box is a Label among its direct children, so an open editor is found by
    // asking those labels.
    for (auto* child : knob.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->isBeingEdited())
            return true;
    return false;
}

// A mouse button held on the knob or its value box in edit: the knob shows the user's value.
bool isKnobBusy (juce::Slider& knob) { return knob.isMouseButtonDown (true) || isSliderTextBeingEdited (knob); }

void setDimmed (juce::Label& caption, bool dimmed) { caption.setAlpha (dimmed ? 0.45f : 1.0f); }
} // namespace

// Connects the controls to their handlers. Boxes that stand for several parameters, and the point
// count with its dependent corrections, are written by the handlers here. The clock, scope and
// segment type boxes only need a refresh, because other controls are enabled or dimmed according
// to them.
void KorvaneMsegEditor::installHandlers()
{
    auto& c = controls;
    auto& b = c.boxes;
    c.msegSelector.onChange = [this] { selectMseg(); };
    b[Box::segment].onChange = [this] { selectSegment(); };
    c.pointSelector.onChange = [this] { selectPoint(); };
    graph->onSelectionChanged = [this] (int point, int segment) { adoptGraphSelection (point, segment); };
    for (auto box : { Box::clock, Box::scope, Box::segmentType })
        b[(size_t) box].onChange = [this] {
            // refreshControls holds updating true while it runs, so a change it causes itself must
            // not start another refresh.
            if (! updating)
                refreshControls();
        };
    b[Box::mode].onChange = [this] { modeChanged(); };
    b[Box::trigger].onChange = [this] { triggerChanged(); };
    b[Box::syncRate].onChange = [this] { syncRateChanged(); };
    b[Box::points].onChange = [this] { pointCountChanged(); };

    // The knob has flushed the tree just before; it flushes again when the drag stops.
    c.duration.onDragStart = [this] {
        // While this flag is set, durationChanged adds its writes to the transaction begun here
        // instead of opening a step for each movement of the knob.
        durationDragging = true;
        processor.getUndoManager().beginNewTransaction ("Change MSEG duration");
    };
    c.duration.onDragEnd = [this] { durationDragging = false; };
    c.duration.onValueChange = [this] { durationChanged(); };
    c.pointTime.onDragStart = [this] { graph->beginEdit ("Change MSEG point time", true); };
    c.pointTime.onValueChange = [this] {
        if (updating)
            return;
        // A change without a drag around it (a key, a host's accessibility
        // client) is still one named step of its own.
        const bool wasOpen = graph->isEditOpen();
        // Only an edit opened here is closed here. During a drag the edit belongs to onDragStart
        // and must stay open until onDragEnd, or one drag would split into many undo steps.
        if (! wasOpen)
            graph->beginEdit ("Change MSEG point time", true);
        graph->setSelectedPointTime (controls.pointTime.getValue());
        if (! wasOpen)
            graph->endEdit();
    };
    c.pointTime.onDragEnd = [this] {
        graph->endEdit();
        refreshControls();
    };
    // The flag stops refreshControls from moving the selection to another point if the point count
    // drops during the drag.
    c.pointValue.onDragStart = [this] { pointValueDragging = true; };
    c.pointValue.onDragEnd = [this] {
        // The flag is cleared before the refresh, so a correction held back during the drag is
        // made now.
        pointValueDragging = false;
        refreshControls();
    };
    // Does the same for the selected segment: refreshControls leaves it alone until the curve drag
    // has ended.
    c.curve.onDragStart = [this] { curveDragging = true; };
    c.curve.onDragEnd = [this] {
        curveDragging = false;
        refreshControls();
    };
}

// Takes the full parameter ID and a value in the parameter's own units, which is normalised to
// 0..1 before writing. An ID the tree lacks writes nothing. Callers open the undo step themselves.
void KorvaneMsegEditor::setParameterValue (const juce::String& id, float value)
{
    if (auto* p = parameters.getParameter (id))
        kvane::editor::writeParameterGesture (parameters, id, p->convertTo0to1 (value));
}

//==============================================================================
void KorvaneMsegEditor::modeChanged()
{
    if (updating)
        return;
    const int index = controls.boxes[Box::mode].getSelectedItemIndex();
    {
        // The inner block ends the undo step before refreshControls runs.
        kvane::editor::UndoStep step (parameters, processor.getUndoManager(), "Change MSEG mode");
        const auto prefix = getParameterPrefix();
        if (index == 2)
        {
            // The third item is envelope mode. Scope is set to 1 along with it, because
            // refreshControls enables the sustain box only when envelope mode and a nonzero scope
            // come together. Mode keeps its earlier value.
            setParameterValue (prefix + "EnvelopeMode", 1.0f);
            setParameterValue (prefix + "Scope", 1.0f);
        }
        else
        {
            // EnvelopeMode has to be cleared as well, since it takes precedence over Mode when the
            // box is refreshed. An index of -1, meaning no item is selected, is written as mode 0.
            setParameterValue (prefix + "EnvelopeMode", 0.0f);
            setParameterValue (prefix + "Mode", (float) std::clamp (index, 0, 1));
        }
    }
    refreshControls();
}

void KorvaneMsegEditor::triggerChanged()
{
    if (updating)
        return;
    const int index = controls.boxes[Box::trigger].getSelectedItemIndex();
    kvane::editor::UndoStep step (parameters, processor.getUndoManager(), "Change MSEG trigger");
    const auto prefix = getParameterPrefix();
    if (index == 2)
    {
        // Retrigger is left as it was, because TransportRetrigger alone decides that the third
        // item is shown.
        setParameterValue (prefix + "TransportRetrigger", 1.0f);
        return;
    }
    // Without clearing this first, the next refresh would put the box back on its third item.
    setParameterValue (prefix + "TransportRetrigger", 0.0f);
    setParameterValue (prefix + "Retrigger", (float) std::max (index, 0));
}

void KorvaneMsegEditor::syncRateChanged()
{
    if (updating)
        return;
    const int index = controls.boxes[Box::syncRate].getSelectedItemIndex();
    kvane::editor::UndoStep step (parameters, processor.getUndoManager(), "Change MSEG sync rate");
    const auto prefix = getParameterPrefix();
    // Items 0 to 8 are SyncRate values and later items count up from extension 1. Item 10 writes
    // extension 2, which refreshControls shows as 2 + 8 = 10 again.
    if (index > 8)
    {
        setParameterValue (prefix + "SyncExtension", (float) (index - 8));
        return;
    }
    // A positive extension hides SyncRate in the refresh, so it must return to 0 for the chosen
    // rate to show.
    setParameterValue (prefix + "SyncExtension", 0.0f);
    setParameterValue (prefix + "SyncRate", (float) std::max (index, 0));
}

void KorvaneMsegEditor::pointCountChanged()
{
    if (updating)
        return;
    const int index = controls.boxes[Box::points].getSelectedItemIndex();
    {
        kvane::editor::UndoStep step (parameters, processor.getUndoManager(), "Change MSEG point count");
        const auto prefix = getParameterPrefix();
        // PointCount stores the count less two, which equals the item index: item 3 means 5 points
        // and is written as 3.
        const int n = std::clamp (index + 2, 2, 32);
        setParameterValue (prefix + "PointCount", (float) (n - 2));
        // With custom timing the time corrections join this step.
        graph->repairPointTimes (n);

        // Loop start and sustain may reach the last point but one, and loop end must lie after the
        // start. Going from 8 to 5 points with start 6, end 7 and sustain 6 gives 3, 4 and 3.
        const int last = n - 2;
        const int ls = std::clamp (mseg::integerPart (readValue ("LoopStart")), 0, last);
        const int le = mseg::integerPart (readValue ("LoopEnd"));
        const int sp = std::clamp (mseg::integerPart (readValue ("SustainPoint")), 0, last);
        setParameterValue (prefix + "LoopStart", (float) ls);
        // Since ls is at most n - 2, the lower limit ls + 1 never passes n - 1, as std::clamp
        // requires.
        setParameterValue (prefix + "LoopEnd", (float) std::clamp (le, ls + 1, n - 1));
        setParameterValue (prefix + "SustainPoint", (float) sp);
    }
    refreshControls();
}

void KorvaneMsegEditor::durationChanged()
{
    if (updating)
        return;
    // Both belong to the step the knob's drag start opened ("Change MSEG
    // duration"); a change without a drag around it opens its own.
    std::optional<kvane::editor::UndoStep> step;
    // The optional lives until the function returns, so a step opened here covers both writes
    // below.
    if (! durationDragging)
        step.emplace (parameters, processor.getUndoManager(), "Change MSEG duration");
    setParameterValue (getParameterPrefix() + "DurationMs2", (float) controls.duration.getValue());
    // The refresh reads DurationMs until this switch is on, so without it the knob would fall back
    // to the older value.
    setParameterValue (getParameterPrefix() + "UseDurationMs2", 1.0f);
}

//==============================================================================
void KorvaneMsegEditor::selectMseg()
{
    // Combo box IDs start at 1, with 0 for no selection. The clamp turns that into index 0 and
    // allows two MSEGs.
    msegIndex = std::clamp (controls.msegSelector.getSelectedId() - 1, 0, 1);
    // The page and the graph each hold an index, so both are changed before the controls are bound
    // again.
    graph->setMsegIndex (msegIndex);
    bindControls();
    updateBackground();
}

void KorvaneMsegEditor::selectSegment()
{
    const int n = graph->getPointCount();
    // There is one segment fewer than points, so the highest index is n - 2.
    selectedSegment = std::clamp (controls.boxes[Box::segment].getSelectedId() - 1, 0, n - 2);
    // The new index is stored before binding, and the refresh comes last so that the curve knob
    // and the text follow the new segment.
    bindSegmentControls();
    graph->setSelection (selectedPoint, selectedSegment);
    refreshControls();
}

void KorvaneMsegEditor::selectPoint()
{
    const int n = graph->getPointCount();
    selectedPoint = std::clamp (controls.pointSelector.getSelectedId() - 1, 0, n - 1);
    bindPointControls();
    graph->setSelection (selectedPoint, selectedSegment);
    refreshControls();
}

// Takes over a selection made in the graph. The selectors are set without notification, so
// selectPoint and selectSegment do not run and send the same choice back. Indices are taken as
// given; the refresh pulls back ones beyond the current point count.
void KorvaneMsegEditor::adoptGraphSelection (int point, int segment)
{
    selectedPoint = point;
    selectedSegment = segment;
    controls.pointSelector.setSelectedId (point + 1, juce::dontSendNotification);
    controls.boxes[Box::segment].setSelectedId (segment + 1, juce::dontSendNotification);
    bindPointControls();
    bindSegmentControls();
    refreshControls();
}

//==============================================================================
void KorvaneMsegEditor::refreshControls()
{
    // The setter restores the value it found when the function leaves.
    const juce::ScopedValueSetter<bool> guard (updating, true);
    auto& c = controls;
    auto& b = c.boxes;

    const bool env = readValue ("EnvelopeMode") >= 0.5f;
    const int mode = std::clamp (mseg::integerPart (readValue ("Mode")), 0, 1);
    // Envelope mode takes precedence over Mode, mirroring how modeChanged writes the two.
    b[Box::mode].setSelectedItemIndex (env ? 2 : mode, juce::dontSendNotification);
    b[Box::trigger].setSelectedItemIndex (readValue ("TransportRetrigger") >= 0.5f
                                              ? 2
                                              : std::clamp (mseg::integerPart (readValue ("Retrigger")), 0, 1),
                                          juce::dontSendNotification);
    const int extension = mseg::integerPart (readValue ("SyncExtension"));
    // A positive extension wins over SyncRate: extension 3 shows item 11, and anything above 4
    // shows item 12.
    b[Box::syncRate].setSelectedItemIndex (extension <= 0 ? std::clamp (mseg::integerPart (readValue ("SyncRate")), 0, 8)
                                                          : std::min (extension, 4) + 8,
                                           juce::dontSendNotification);

    const bool free = mseg::integerPart (readValue ("RateMode")) == 0;
    const float duration = readValue ("UseDurationMs2") >= 0.5f ? readValue ("DurationMs2") : readValue ("DurationMs");
    // The reset value comes from DurationMs2, the parameter the knob writes, even while the older
    // duration is displayed. getDefaultValue is normalised and has to be converted to the knob's
    // units.
    if (auto* extended = parameters.getParameter (getParameterPrefix() + "DurationMs2"))
        c.duration.setDoubleClickReturnValue (true, extended->convertFrom0to1 (extended->getDefaultValue()),
                                              juce::ModifierKeys::altModifier);
    // A refresh during a drag or while text is typed would overwrite what the user is entering.
    if (! isKnobBusy (c.duration))
        c.duration.setValue (duration, juce::dontSendNotification);
    // Duration and sync rate exclude each other: RateMode 0 enables the knob, and other modes
    // enable the box.
    c.duration.setEnabled (free);
    setDimmed (c.durationCaption, ! free);
    b[Box::syncRate].setEnabled (! free);
    setDimmed (c.boxCaptions[Box::syncRate], free);

    const bool poly = mseg::integerPart (readValue ("Scope")) != 0;
    c.description.setText (env && ! poly ? kvane::ui::translate ("Envelope mode is Poly-only. Global scope is rendered as One Shot by the engine.")
                                         : kvane::ui::translate ("Click a point or segment to inspect it. Drag points or enter precise values below. Each drag is one Undo step."),
                           juce::dontSendNotification); // catalogue: translated just above

    // A stored 6 means 7 segments and 8 points, and selects item 6. At least one segment remains,
    // so the limits below stay valid.
    const int segments = std::clamp (mseg::integerPart (readValue ("PointCount")) + 1, 1, 31);
    const int points = segments + 1;
    b[Box::points].setSelectedItemIndex (segments - 1, juce::dontSendNotification);

    const bool loopOn = ! env && mseg::integerPart (readValue ("Mode")) == 1;
    const bool sustainOn = env && poly;
    b[Box::loopStart].setEnabled (loopOn);
    b[Box::loopEnd].setEnabled (loopOn);
    b[Box::sustain].setEnabled (sustainOn);
    setDimmed (c.boxCaptions[Box::loopStart], ! loopOn);
    setDimmed (c.boxCaptions[Box::loopEnd], ! loopOn);
    setDimmed (c.boxCaptions[Box::sustain], ! sustainOn);

    // These are the limits pointCountChanged writes, applied again because the parameters can also
    // change by other routes.
    const int ls = std::clamp (mseg::integerPart (readValue ("LoopStart")), 0, segments - 1);
    const int le = std::clamp (mseg::integerPart (readValue ("LoopEnd")), ls + 1, segments);
    const int sp = std::clamp (mseg::integerPart (readValue ("SustainPoint")), 0, segments - 1);
    b[Box::loopStart].setSelectedId (ls + 1, juce::dontSendNotification);
    b[Box::loopEnd].setSelectedId (le + 1, juce::dontSendNotification);
    b[Box::sustain].setSelectedId (sp + 1, juce::dontSendNotification);
    // Items beyond the current count stay in the lists but cannot be chosen. With 8 points and the
    // loop starting at ID 3, the loop end offers IDs 4 to 8.
    for (int id = 1; id <= 32; ++id)
    {
        b[Box::loopStart].setItemEnabled (id, id <= segments);
        b[Box::loopEnd].setItemEnabled (id, ls + 1 < id && id <= points);
        b[Box::sustain].setItemEnabled (id, id <= segments);
        c.pointSelector.setItemEnabled (id, id <= points);
        if (id <= 31)
            b[Box::segment].setItemEnabled (id, id <= segments);
    }

    // When the count shrinks, the selection moves to the last remaining segment and its controls
    // are bound again, except during a curve drag.
    if (selectedSegment >= segments && ! curveDragging)
    {
        selectedSegment = segments - 1;
        b[Box::segment].setSelectedId (segments, juce::dontSendNotification);
        bindSegmentControls();
    }
    if (selectedPoint >= points && ! pointValueDragging)
    {
        selectedPoint = points - 1;
        c.pointSelector.setSelectedId (points, juce::dontSendNotification);
        bindPointControls();
    }
    // The graph receives the selection after correction, so both sides agree.
    graph->setSelection (selectedPoint, selectedSegment);

    // The selected point can lie past the end here only while its value is being dragged.
    c.pointValue.setEnabled (selectedPoint < points);
    setDimmed (c.valueCaption, selectedPoint >= points);
    // The first and last points have fixed times, so only points between them can be moved in
    // time.
    const bool interior = selectedPoint > 0 && selectedPoint < segments;
    c.pointTime.setEnabled (interior);
    setDimmed (c.timeCaption, ! interior);
    // This is the time at which the graph draws the point, from 0 to 1, so the knob and the text
    // show it as a percentage.
    const double time = graph->getPointTime (selectedPoint);
    if (! isKnobBusy (c.pointTime))
        c.pointTime.setValue (time * 100.0, juce::dontSendNotification);

    // Parameter names count from 1 while the selection counts from 0. A segment whose type
    // parameter is absent counts as Smooth.
    const bool smooth = selectedSegment < segments
                        && (! hasParameter ("SegmentType" + juce::String (selectedSegment + 1))
                            || mseg::integerPart (readValue ("SegmentType" + juce::String (selectedSegment + 1))) == 0);
    c.curve.setEnabled (smooth);
    setDimmed (c.curveCaption, ! smooth);

    const float value = readValue ("Point" + juce::String (selectedPoint + 1));
    juce::String text;
    text << kvane::ui::translate ("POINT") << " " << (selectedPoint + 1) << "   " << juce::String (time * 100.0, 2) << "% "
         << kvane::ui::translate ("time") << "   " << juce::String (value, 2) << "% " << kvane::ui::translate ("value") << "\n"
         << (interior ? kvane::ui::translate ("Time stays between adjacent points.")
                      : kvane::ui::translate ("Endpoint time is fixed."))
         << "\n"
         << kvane::ui::translate ("SEG") << " " << (selectedSegment + 1) << "   "
         << (smooth ? kvane::ui::translate ("Smooth curve") : kvane::ui::translate ("Curve applies only to Smooth segments."));
    c.selection.setText (text, juce::dontSendNotification); // catalogue: composed of translated pieces
}
