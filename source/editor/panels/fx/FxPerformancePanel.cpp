/*
 * Turns clicks, drags and wheel moves into writes of one rack slot's parameters, and keeps the
 * controls in step with those parameters. Parameter names are built from the current slot number
 * at each call, so an open hold or EQ drag has to end while the old slot and kind are still set.
 * The refresh, run by the timer and after the pad's own actions, notices a changed kind, updates
 * the controls without notifications and repaints the display only when its key or phase has
 * moved. Hold and drag keep their state between events in holdDown and eqBand, and ending either
 * one with nothing open does nothing.
 */
#include "editor/panels/fx/FxPerformancePanel.h"

#include "editor/EditorVisibility.h"
#include "editor/UndoSteps.h"
#include "editor/panels/fx/FxMetersShown.h"
#include "editor/panels/fx/FxPerformanceDisplay.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ComponentProperties.h"
#include "ui/FxTypeNames.h"
#include "ui/ParameterBinding.h"
#include "ui/Translate.h"

using kvane::ui::translatable;

namespace
{
// Note names are letters every locale reads as they are.
constexpr const char* keyNames[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// The position in this list is the value stored in PitchP6, so reordering the names would relabel
// existing settings.
constexpr const char* scaleNames[] { translatable ("Major"),  translatable ("Natural Minor"), translatable ("Harmonic Minor"),
                                     translatable ("Dorian"), translatable ("Mixolydian"),    translatable ("Major Pentatonic") };

// Kinds that have an ECO / HIGH quality switch.
bool hasQuality (int kind) noexcept
{
    switch (kind)
    {
        // A kind missing from this list has its quality box hidden by refresh; its Quality
        // parameter is left as it is.
        case 1: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 21: case 23: case 25: return true;
        default: return false;
    }
}

// The kind that shows the key and scale boxes; layoutRow also moves them for it.
constexpr int pitchKind = 16;
constexpr int eqKind = 26;
} // namespace

// The presets menu gets a callback instead of a number, so it reads the slot bound at the time of
// the call. Members initialise in declaration order and slot comes after presets, so the callback
// must not run inside the menu's constructor.
FxPerformancePanel::FxPerformancePanel (KorvaneAudioProcessor& p)
    : presets (p, *this, [this] { return slot; }), processor (p)
{
    // A combo box keeps id 0 for "nothing selected", so ids run one above the stored value: G is
    // index 7, has id 8 and is written as 7.
    for (int i = 0; i < 12; ++i)
        keyBox.addItem (keyNames[i], i + 1); // catalogue: note names are never translated
    keyBox.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    for (int i = 0; i < 6; ++i)
        scaleBox.addItem (scaleNames[i], i + 1); // catalogue: scaleNames is marked where it is defined
    qualityBox.addItem ("ECO", 1);
    qualityBox.addItem ("HIGH", 2);
    keyBox.onChange = [this] { setSlotParameter ("PitchP5", (float) (keyBox.getSelectedId() - 1)); };
    scaleBox.onChange = [this] { setSlotParameter ("PitchP6", (float) (scaleBox.getSelectedId() - 1)); };
    qualityBox.onChange = [this] { setSlotParameter ("Quality", (float) (qualityBox.getSelectedId() - 1)); };

    holdButton.setButtonText ("HOLD");
    holdButton.setComponentID ("fx.hold");
    // Toggleable, but a click does not flip it: refresh sets the lit state from the parameter.
    holdButton.setToggleable (true); // on while the hold is latched
    // A state callback instead of onClick, because a momentary hold needs the press and the
    // release as separate events.
    holdButton.onStateChange = [this] { holdButtonStateChanged(); };
    latchButton.setButtonText ("LATCH");
    latchButton.setClickingTogglesState (true);
    // The button has already flipped when onClick runs, so this writes the new state.
    latchButton.onClick = [this] { setSlotParameter ("HoldLatch", latchButton.getToggleState() ? 1.0f : 0.0f); };
    midiCcButton.setButtonText ("MIDI CC");
    midiCcButton.onClick = [this] { showHoldCcMenu(); };
    storeAButton.setButtonText ("STORE A");
    storeAButton.onClick = [this] {
        processor.storeFxSlotSnapshot (slot);
        // Enables A / B at once instead of at the next tick.
        refresh();
    };
    abButton.setButtonText ("A / B");
    abButton.onClick = [this] {
        // A / B compares the slot's settings, not a hold being played: the
        // hold ends first, so neither side keeps it and the swap's undo step
        // never brings it back.
        releaseHold();
        processor.swapFxSlotSnapshot (slot);
        refresh();
    };
    presetsButton.setButtonText ("PRESETS");
    presetsButton.onClick = [this] { showPresets(); };
    matchButton.setButtonText ("MATCH");
    matchButton.setClickingTogglesState (true);
    matchButton.onClick = [this] {
        // This id has no slot prefix: level match is one setting shared by the whole rack.
        kvane::editor::writeParameterGesture (processor.getParameterTree(), "fxLevelMatch", matchButton.getToggleState() ? 1.0f : 0.0f);
    };

    setComponentID ("fx.performance");
    for (auto* c : std::initializer_list<juce::Component*> { &keyBox, &scaleBox, &holdButton, &latchButton, &midiCcButton, &storeAButton,
                                                              &abButton, &qualityBox, &presetsButton, &matchButton })
        addAndMakeVisible (c);
    keyBox.setComponentID ("fx.performance.key");
    scaleBox.setComponentID ("fx.performance.scale");
    qualityBox.setComponentID ("fx.performance.quality");
    presetsButton.setComponentID ("fx.performance.presets");
    matchButton.setComponentID ("fx.performance.match");
    startTimerHz (20);
}

// The timer stops first so that no refresh runs during teardown. Releasing then keeps a momentary
// hold from staying on and gives the gestures of an open drag their end.
FxPerformancePanel::~FxPerformancePanel()
{
    stopTimer();
    releaseHoldAndDrag();
}

// Slots count from 0 but parameter ids from 1: slot 2 with "Mix" looks up "fxSlot3Mix". An empty
// name is how holdTarget says "none" and gives null, as does an id the tree does not know, so
// callers must check.
juce::RangedAudioParameter* FxPerformancePanel::slotParameter (const juce::String& name) const
{
    if (name.isEmpty())
        return nullptr;
    return processor.getParameterTree().getParameter ("fxSlot" + juce::String (slot + 1) + name);
}

juce::RangedAudioParameter* FxPerformancePanel::getParamEqParameter (int n) const
{
    return slotParameter ("ParamEQP" + juce::String (n));
}

// The value in the parameter's own units, not 0 to 1. A missing parameter reads as 0, which the
// switches show as off.
float FxPerformancePanel::getSlotParameterValue (const juce::String& name) const
{
    const auto* p = slotParameter (name);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

// The reading used for what the display draws and for finding EQ nodes under the mouse. Control
// states, and writes that start from the present value, use getSlotParameterValue instead.
float FxPerformancePanel::getSlotFrameValue (const juce::String& name) const
{
    const float raw = getSlotParameterValue (name);
    return (float) kvane::ui::getFrameParameterValue (*this, "fxSlot" + juce::String (slot + 1) + name, raw, false);
}

// Takes the value in the parameter's own units. An unknown name or a non-finite value writes
// nothing, and a value outside the range lands on its nearest end through convertTo0to1.
void FxPerformancePanel::setSlotParameter (const juce::String& name, float value)
{
    auto* p = slotParameter (name);
    if (p == nullptr || ! std::isfinite (value))
        return;
    kvane::editor::writeParameterGesture (processor.getParameterTree(), p->getParameterID(), p->convertTo0to1 (value));
}

// An empty result hides HOLD, LATCH and MIDI CC in refresh and makes holdButtonStateChanged stop
// before it writes.
juce::String FxPerformancePanel::holdTarget (int kind)
{
    switch (kind)
    {
        case 14: return "SpaceP7";
        case 21: return "BufferP6";
        case 22: return "SpectralP1";
        default: return {};
    }
}

juce::String FxPerformancePanel::holdText (int kind) const
{
    if (kind == 14 || kind == 22)
        return translatable ("FREEZE");
    if (kind == 21 && getSlotParameterValue ("BufferMode") == 1.0f)
        return translatable ("STUTTER");
    return translatable ("HOLD");
}

void FxPerformancePanel::releaseHold()
{
    // The handler still sees the old slot and kind, so a momentary hold ends there.
    holdButton.setState (juce::Button::buttonNormal);
    // setState normally reports the change through onStateChange, so this call finds nothing left
    // to do. It matters when holdDown is still set although the button had already left its down
    // state.
    holdButtonStateChanged();
}

void FxPerformancePanel::releaseHoldAndDrag()
{
    releaseHold();
    endEqDrag();
}

void FxPerformancePanel::setSlot (int n)
{
    n = juce::jlimit (0, 15, n);
    if (n != slot)
    {
        // Must come before the assignment: both releases find their parameters through slot, so
        // afterwards they would write to the new slot and leave the old one held.
        releaseHoldAndDrag();
        slot = n;
    }
    refresh();
}

// This reports only the pad's own visible flag; a hidden parent page is caught in timerCallback.
void FxPerformancePanel::visibilityChanged()
{
    if (isVisible())
        startTimerHz (20);
    else
        stopTimer();
}

void FxPerformancePanel::timerCallback()
{
    // A pad on a hidden page costs nothing.
    if (getParentComponent() == nullptr || kvane::editor::isVisibleInHierarchy (*this))
        refresh();
}

void FxPerformancePanel::refresh()
{
    const int kind = processor.getFxSlotKind (slot);
    if (kind != slotKind)
    {
        const int accent = kvane::ui::getFxFamilyAccentIndex (kind);
        for (auto* c : getChildren())
            c->getProperties().set (kvane::ui::props::accentRole, accent);
        // Runs while slotKind still holds the old kind, because the hold's target parameter is
        // chosen from it. The new kind is stored only after this.
        releaseHoldAndDrag();
    }
    slotKind = kind;

    // The controls are set without notification here and below; otherwise showing a value would
    // write it back as an edit.
    matchButton.setToggleState (kvane::readParameterOrZero (processor.getParameterTree(), "fxLevelMatch") >= 0.5f, juce::dontSendNotification);
    qualityBox.setSelectedId ((int) getSlotParameterValue ("Quality") + 1, juce::dontSendNotification);
    qualityBox.setVisible (hasQuality (kind));
    holdButton.setButtonText (holdText (kind)); // catalogue: the texts are marked in holdText
    const bool pitch = kind == pitchKind;
    keyBox.setVisible (pitch);
    scaleBox.setVisible (pitch);
    if (pitch)
    {
        keyBox.setSelectedId ((int) getSlotParameterValue ("PitchP5") + 1, juce::dontSendNotification);
        scaleBox.setSelectedId ((int) getSlotParameterValue ("PitchP6") + 1, juce::dontSendNotification);
    }
    const auto target = holdTarget (kind);
    for (auto* b : { &holdButton, &latchButton, &midiCcButton })
        b->setVisible (target.isNotEmpty());
    // Keeps an empty name empty, so a kind without a hold target does not tag its button with a
    // bare slot prefix.
    const auto idOf = [this] (const juce::String& name) { return name.isEmpty() ? name : "fxSlot" + juce::String (slot + 1) + name; };
    kvane::ui::tagParameterButton (holdButton, idOf (target));
    kvane::ui::tagParameterButton (latchButton, idOf ("HoldLatch"));
    kvane::ui::tagParameterButton (matchButton, "fxLevelMatch");
    latchButton.setToggleState (getSlotParameterValue ("HoldLatch") > 0.5f, juce::dontSendNotification);
    // Lit from the parameter, not from the mouse, so a hold switched on elsewhere shows too.
    holdButton.setToggleState (target.isNotEmpty() && getSlotParameterValue (target) > 0.5f, juce::dontSendNotification);
    // HoldCc stores 0 for off and the controller number plus one otherwise: 65 is shown as "CC
    // 64". A missing parameter reads as off.
    const float cc = getSlotParameterValue ("HoldCc");
    if (slotParameter ("HoldCc") == nullptr || cc < 0.5f)
        midiCcButton.setButtonText ("MIDI: OFF");
    else
        midiCcButton.setButtonText ("CC " + juce::String ((int) cc - 1)); // catalogue: a controller number
    abButton.setEnabled (processor.hasFxSlotSnapshot (slot));
    // Only the display moves with time, when what it shows moved; the
    // controls repaint themselves when they change.
    const float phaseBefore = spacePhase;
    advanceSpacePhase();
    // The phase is compared on its own because displayKey does not contain it.
    if (auto key = displayKey(); spacePhase != phaseBefore || key != shownDisplay)
    {
        shownDisplay = std::move (key);
        repaint (0, (int) kvane::editor::fx::padRowHeight, getWidth(), juce::jmax (0, getHeight() - (int) kvane::editor::fx::padRowHeight));
    }
    // A new kind can move the key and scale boxes without any resize. Bounds that stay the same
    // cost next to nothing.
    layoutRow();
}

void FxPerformancePanel::advanceSpacePhase()
{
    const double nowMs = juce::Time::getMillisecondCounterHiRes();
    // The first call has no earlier time and counts as 0 ms. The cap of 100 ms limits a step to
    // 0.045, so the picture does not jump after the timer has been stopped.
    const double elapsedMs = spacePhaseMs < 0.0 ? 0.0 : juce::jlimit (0.0, 100.0, nowMs - spacePhaseMs);
    spacePhaseMs = nowMs;
    if (! displayAnimates())
    {
        spacePhase = 0.0f;
        // Levels no meter would show, so the first sounding reading after this counts as movement.
        lastSlotLevels = { -1000.0f, -1000.0f };
        return;
    }
    const auto meters = kvane::editor::fx::shownMeterLevels (processor);
    const auto& row = meters.rows[(size_t) juce::jlimit (0, 15, slot)];
    const std::array<float, 2> levels { row.inputDb, row.outputDb };
    constexpr float floorDb = -72.0f;
    const bool sounds = levels[0] > floorDb || levels[1] > floorDb;
    // Two equal readings in a row count as still, even above the floor, since meters that get no
    // audio keep their last value.
    const bool moving = sounds && levels != lastSlotLevels;
    lastSlotLevels = levels;
    if (! moving)
        spacePhase = 0.0f;
    else
        // The picture's own pace: 0.45 a second, wrapped where its slowest
        // cycles (40 and 50 / 3) meet, so the float keeps its precision.
        spacePhase = (float) std::fmod ((double) spacePhase + elapsedMs * 0.00045, 6000.0);
}

void FxPerformancePanel::holdButtonStateChanged()
{
    const bool down = holdButton.getState() == juce::Button::buttonDown;
    // The button also reports hover changes; only a change between down and not down goes further.
    if (down == holdDown)
        return;
    // Stored before any early return, so the flag follows the button even for a kind without a
    // target.
    holdDown = down;
    // The press decides how this hold behaves, so its release always ends
    // what the press began, even when LATCH changed in between.
    if (down)
        holdLatched = latchButton.getToggleState();
    const auto target = holdTarget (slotKind);
    auto* parameter = slotParameter (target);
    if (parameter == nullptr)
        return;
    if (holdLatched)
    {
        // Each press toggles; the release writes nothing.
        if (down)
            setSlotParameter (target, getSlotParameterValue (target) < 0.5f ? 1.0f : 0.0f);
        return;
    }
    // Held from rest, the hold is played, not edited: press and release leave
    // the history as it was, so an Undo never freezes with nothing held. A
    // release that ends a hold already on before the press changes the sound,
    // and the history records it as any other write.
    if (down)
        holdFromRest = getSlotParameterValue (target) == 0.0f;
    // The release takes the same route as its press. From 0, the press writes 1 and the release 0,
    // both outside the history; from 1, the press writes 1 again and the release's 0 is recorded.
    if (holdFromRest)
        kvane::editor::writeParameterOutsideHistory (processor.getParameterTree(), parameter->getParameterID(), down ? 1.0f : 0.0f);
    else
        setSlotParameter (target, down ? 1.0f : 0.0f);
}

void FxPerformancePanel::showHoldCcMenu()
{
    juce::PopupMenu menu;
    // A dismissed menu answers 0, so the items start at 1 and controller n has id n + 2.
    menu.addItem (1, "Off");
    for (int n = 0; n < 128; ++n)
        menu.addItem (n + 2, "CC " + juce::String (n)); // catalogue: a controller number
    // The menu answers later, when the pad may already be gone; the safe pointer is null by then.
    juce::Component::SafePointer<FxPerformancePanel> safe (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiCcButton), [safe] (int result) {
        if (safe != nullptr)
            safe->handleHoldCcResult (result);
    });
}

void FxPerformancePanel::handleHoldCcResult (int result)
{
    if (result <= 0 || result > 129)
        return;
    // "Off" (1) becomes 0 and CC 64 (id 66) becomes 65, the form refresh reads back.
    setSlotParameter ("HoldCc", (float) (result - 1));
    refresh();
}

void FxPerformancePanel::showPresets() { presets.show (presetsButton); }

void FxPerformancePanel::resized() { layoutRow(); }

void FxPerformancePanel::layoutRow()
{
    const int w = getWidth();
    int x = 0;
    for (auto* b : { &storeAButton, &abButton, &holdButton, &latchButton, &midiCcButton })
    {
        // Steps of 101 leave gaps of 6 px; the fifth button ends at x = 499.
        b->setBounds (x, 0, 95, 28);
        x += 101;
    }
    if (slotKind == pitchKind)
    {
        // These places overlap HOLD, LATCH and MIDI CC, which are hidden because this kind has no
        // hold target. Giving it one would need another layout.
        keyBox.setBounds (215, 0, 80, 28);
        scaleBox.setBounds (302, 0, 195, 28);
    }
    else
    {
        keyBox.setBounds (515, 0, 80, 28);
        scaleBox.setBounds (602, 0, 155, 28);
    }
    // The right-hand group is placed from the right edge, with gaps of 7 px.
    qualityBox.setBounds (w - 85, 0, 85, 28);
    presetsButton.setBounds (w - 187, 0, 95, 28);
    matchButton.setBounds (w - 289, 0, 95, 28);
}

void FxPerformancePanel::beginEqDrag (juce::Point<float> at)
{
    if (slotKind != eqKind || at.y < kvane::editor::fx::padRowHeight)
        return;
    // The same frame values and full pad size as in paint, so the hit test matches the nodes on
    // screen.
    std::array<juce::Point<float>, 4> nodes;
    for (int b = 0; b < 4; ++b)
        nodes[(size_t) b] = kvane::editor::fx::eqNodePosition (getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 1)),
                                                               getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 2)),
                                                               (float) getWidth(), (float) getHeight());
    const int band = kvane::editor::fx::eqBandAt (nodes, at);
    if (band < 0)
        return;
    // Closes a drag still open before eqBand is overwritten; otherwise its gestures would never
    // get their end.
    endEqDrag();
    eqBand = band;
    // Both parameters stay inside their gestures for the whole drag.
    for (auto* p : { getParamEqParameter (3 * band + 1), getParamEqParameter (3 * band + 2) })
        if (p != nullptr)
            p->beginChangeGesture();
    // The press itself writes, so a node caught off its centre moves to the pointer at once.
    dragEqTo (at);
}

void FxPerformancePanel::dragEqTo (juce::Point<float> at)
{
    if (eqBand < 0)
        return;
    const auto values = kvane::editor::fx::eqDragValues (at.x, at.y, (float) getWidth(), (float) getHeight());
    if (! values.has_value())
        return;
    // Written directly because beginEqDrag has already opened the gestures; the band's Q is left
    // alone.
    if (auto* f = getParamEqParameter (3 * eqBand + 1))
        f->setValueNotifyingHost (f->convertTo0to1 (values->frequency));
    if (auto* g = getParamEqParameter (3 * eqBand + 2))
        g->setValueNotifyingHost (g->convertTo0to1 (values->gainDb));
}

void FxPerformancePanel::endEqDrag()
{
    if (eqBand < 0)
        return;
    // Looks the parameters up again from slot and eqBand, so neither may change between the begin
    // and this end.
    for (auto* p : { getParamEqParameter (3 * eqBand + 1), getParamEqParameter (3 * eqBand + 2) })
        if (p != nullptr)
            p->endChangeGesture();
    eqBand = -1;
    // What the drag wrote is one step; whatever follows starts another.
    kvane::editor::closeHistoryStep (processor.getParameterTree(), processor.getUndoManager());
}

void FxPerformancePanel::mouseDown (const juce::MouseEvent& e) { beginEqDrag (e.position); }
void FxPerformancePanel::mouseDrag (const juce::MouseEvent& e) { dragEqTo (e.position); }
void FxPerformancePanel::mouseUp (const juce::MouseEvent&) { endEqDrag(); }

void FxPerformancePanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (slotKind != eqKind)
        return;
    // There is no early exit: each band whose node is within reach takes the step, so nodes lying
    // close together change together, whereas a drag takes only the nearest.
    for (int b = 0; b < 4; ++b)
    {
        const auto node = kvane::editor::fx::eqNodePosition (getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 1)),
                                                             getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 2)),
                                                             (float) getWidth(), (float) getHeight());
        if (node.getDistanceFrom (e.position) < kvane::editor::fx::padRowHeight)
        {
            const auto q = "ParamEQP" + juce::String (3 * b + 3);
            // The step is a ratio, so it feels alike at low and high Q: a delta of 0.1 multiplies
            // by about 1.22, taking 0.7 to about 0.85, and -0.1 undoes it unless the range's end
            // was reached.
            setSlotParameter (q, getSlotParameterValue (q) * std::exp (2.0f * wheel.deltaY));
        }
    }
}
