/*
 * Edits four envelope parameters of one operator through mouse and keyboard, and draws them as a
 * curve. Input handlers pick a point with the model's hit test, then route changes through
 * beginEdit, setParameterFromEdit and endEdit, which wrap them in parameter gestures and one undo
 * step. The parameters are the only store of the values: painting and hit testing read them
 * afresh. Indices 0 to 3 stand for A, D, S and R in the ids, points, letters and saved drag values
 * alike, so their order must stay the same.
 */
#include "editor/panels/KorvaneFmEnvelopeEditor.h"

#include "editor/panels/ModuleCard.h"
#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace env = kvane::editor::fmenvelope;

KorvaneFmEnvelopeEditor::KorvaneFmEnvelopeEditor (juce::AudioProcessorValueTreeState& tree, juce::UndoManager* history, int op)
    : parameterTree (tree), undoManager (history), operatorIndex (juce::jlimit (0, 3, op))
{
    const auto n = juce::String (operatorIndex + 1);
    setComponentID ("tone.fm.envelope." + n);
    setTitle (kvane::ui::translate ("Operator") + " " + n + " " + kvane::ui::translate ("envelope"));
    setWantsKeyboardFocus (true);
    const char* suffixes[] { "Attack", "Decay", "Sustain", "Release" };
    for (size_t i = 0; i < 4; ++i)
    {
        // The ids count operators from 1: index 0 gives "fm4Op1Attack".
        parameterIds[i] = "fm4Op" + n + suffixes[i];
        parameters[i] = parameterTree.getParameter (parameterIds[i]);
        parameterTree.addParameterListener (parameterIds[i], this);
    }
    setTooltip ("Drag A: attack; D: decay and sustain; S: sustain; R: release. Shift: fine adjustment. Click A/D/S/R to select; arrows: edit; Enter or double-click: type an exact value. Escape cancels the current drag. The time axis is compressed, not a live envelope meter.");
}

KorvaneFmEnvelopeEditor::~KorvaneFmEnvelopeEditor()
{
    // An open gesture is closed while the parameters are still at hand. The listeners go before
    // the pending update is cancelled, since a late parameter change could otherwise queue another
    // one.
    endEdit();
    for (const auto& id : parameterIds)
        parameterTree.removeParameterListener (id, this);
    cancelPendingUpdate();
}

float KorvaneFmEnvelopeEditor::valueOf (int index) const
{
    const auto* p = parameters[(size_t) index];
    // Returns the value in the parameter's own units, or 0 when the tree has no such parameter.
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : 0.0f;
}

env::Values KorvaneFmEnvelopeEditor::readEnvelopeValues() const { return { valueOf (0), valueOf (1), valueOf (2), valueOf (3) }; }

// During a drag the span stays as it was at the press. Recomputing it from the changing times
// would rescale the axis and move the points under the mouse.
float KorvaneFmEnvelopeEditor::currentSpan() const { return dragArmed ? dragStartSpan : env::computeTimeSpan (readEnvelopeValues()); }

std::array<juce::Point<float>, 4> KorvaneFmEnvelopeEditor::currentPoints() const
{
    return env::pointPositions (readEnvelopeValues(), currentSpan(), env::getPlotArea ((float) getWidth(), (float) getHeight()));
}

// Opens the undo step and the gestures once; further calls during the same drag return at once, so
// mouseDrag can call this for each move. The undo step exists before the first value changes. An
// index of -1 means no second parameter.
void KorvaneFmEnvelopeEditor::beginEdit (int first, int second)
{
    if (gestureOpen)
        return;
    if (undoManager != nullptr)
        step = std::make_unique<kvane::editor::UndoStep> (parameterTree, *undoManager,
                                                          "Shape operator " + juce::String (operatorIndex + 1) + " envelope");
    activeParameters = { first, second };
    gestureOpen = true;
    for (const int i : activeParameters)
        if (i >= 0 && parameters[(size_t) i] != nullptr)
            parameters[(size_t) i]->beginChangeGesture();
}

// May be called with nothing open, in which case it just clears the drag state and repaints. Most
// handlers rely on this and call it before starting something new.
void KorvaneFmEnvelopeEditor::endEdit()
{
    if (gestureOpen)
    {
        // Flushed while the gestures and the undo step are still open, so that the last values
        // belong to this edit and not to a later one.
        kvane::editor::flushParameterTree (parameterTree);
        for (const int i : activeParameters)
            if (i >= 0 && parameters[(size_t) i] != nullptr)
                parameters[(size_t) i]->endChangeGesture();
        if (step != nullptr)
            step->close();
        step.reset();
    }
    dragArmed = false;
    gestureOpen = false;
    activeParameters = { -1, -1 };
    repaint();
}

void KorvaneFmEnvelopeEditor::setParameterFromEdit (int index, float value)
{
    auto* p = parameters[(size_t) index];
    if (p == nullptr)
        return;
    const auto& range = p->getNormalisableRange();
    // Limits the value to the range and snaps it to a legal step first. A result that matches the
    // current value within 1e-7 is not sent, so the host gets no empty changes.
    const float snapped = range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
    const float normalised = p->convertTo0to1 (snapped);
    if (std::abs (normalised - p->getValue()) > 1.0e-7f)
        p->setValueNotifyingHost (normalised);
}

void KorvaneFmEnvelopeEditor::mouseMove (const juce::MouseEvent& e)
{
    hoverPoint = env::hitTestPoint (e.position, (float) getWidth(), (float) getHeight(), currentPoints());
    setMouseCursor (hoverPoint < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::DraggingHandCursor);
    repaint();
}

void KorvaneFmEnvelopeEditor::mouseExit (const juce::MouseEvent&)
{
    hoverPoint = -1;
    repaint();
}

void KorvaneFmEnvelopeEditor::mouseDown (const juce::MouseEvent& e)
{
    // Closes an edit left open by a missed mouse-up before a new drag takes its start values.
    endEdit();
    const int hit = env::hitTestPoint (e.position, (float) getWidth(), (float) getHeight(), currentPoints());
    if (hit < 0 || ! isEnabled())
        return;
    selectedPoint = hit;
    if (isShowing())
        grabKeyboardFocus();
    lastMousePosition = e.position;
    const auto v = readEnvelopeValues();
    dragStartValues = { v.attackMs, v.decayMs, v.sustainPercent, v.releaseMs };
    dragStartSpan = env::computeTimeSpan (v);
    // A press only arms the drag; the gesture and undo step open at the first real movement, so a
    // plain click leaves no undo step. Other buttons select the point without arming.
    dragArmed = e.mods.isLeftButtonDown();
    repaint();
}

void KorvaneFmEnvelopeEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragArmed || ! isEnabled())
        return;
    // Movement is taken from the previous event, not from the press, so pressing or releasing
    // Shift midway changes the speed without a jump.
    const float k = e.mods.isShiftDown() ? 0.1f : 1.0f;
    const float dx = (e.position.x - lastMousePosition.x) * k, dy = (e.position.y - lastMousePosition.y) * k;
    lastMousePosition = e.position;
    if (std::hypot (dx, dy) < 0.001f)
        return;
    // D moves in two directions and so opens gestures for decay and sustain; the other points need
    // just their own.
    beginEdit (selectedPoint == 1 ? 1 : selectedPoint, selectedPoint == 1 ? 2 : -1);
    const auto plot = env::getPlotArea ((float) getWidth(), (float) getHeight());
    if (selectedPoint != 2)
    {
        // Works on the square root to match the axis. With 100 ms, a span of 78 and a plot 390 px
        // wide, 10 px to the right add 2 to the root of 10, giving 12 squared, 144 ms.
        const float t = std::max (0.0f, std::sqrt (std::max (0.0f, valueOf (selectedPoint))) + dx / std::max (plot.getWidth(), 1.0f) * dragStartSpan);
        setParameterFromEdit (selectedPoint, t * t);
    }
    // Screen y grows downwards, hence the minus: 5 px up in a plot 100 px high adds 5 percent.
    if (selectedPoint == 1 || selectedPoint == 2)
        setParameterFromEdit (2, valueOf (2) - dy / std::max (plot.getHeight(), 1.0f) * 100.0f);
    repaint();
}

void KorvaneFmEnvelopeEditor::mouseUp (const juce::MouseEvent&) { endEdit(); }

void KorvaneFmEnvelopeEditor::mouseDoubleClick (const juce::MouseEvent& e)
{
    const int hit = env::hitTestPoint (e.position, (float) getWidth(), (float) getHeight(), currentPoints());
    if (hit < 0)
        return;
    // The second press of the double click may have armed a drag, which must end before the owner
    // opens its typed entry.
    endEdit();
    selectedPoint = hit;
    if (onExactEntryRequested)
        onExactEntryRequested (hit);
}

void KorvaneFmEnvelopeEditor::visibilityChanged()
{
    if (! isShowing())
        endEdit();
}

void KorvaneFmEnvelopeEditor::focusLost (FocusChangeType)
{
    endEdit();
    repaint();
}

bool KorvaneFmEnvelopeEditor::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    if (key == juce::KeyPress::escapeKey && dragArmed)
    {
        // Without an open gesture the drag has not changed anything yet. Otherwise the start
        // values are written back inside the same gesture, and endEdit then closes it.
        if (gestureOpen)
            for (const int i : activeParameters)
                if (i >= 0)
                    setParameterFromEdit (i, dragStartValues[(size_t) i]);
        endEdit();
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        endEdit();
        if (onExactEntryRequested)
            onExactEntryRequested (selectedPoint);
        return true;
    }
    const int letter = juce::String ("adsr").indexOfChar (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()));
    // Keys without text, such as the arrows, carry character 0 and must not pass for a letter.
    if (letter >= 0 && key.getTextCharacter() != 0)
    {
        endEdit();
        selectedPoint = letter;
        repaint();
        return true;
    }
    const bool up = key.isKeyCode (juce::KeyPress::upKey), down = key.isKeyCode (juce::KeyPress::downKey);
    const bool left = key.isKeyCode (juce::KeyPress::leftKey), right = key.isKeyCode (juce::KeyPress::rightKey);
    if (up || down || left || right)
    {
        endEdit();
        // Up and down edit the sustain whichever point is selected; left and right edit the
        // selected point's own parameter.
        const int index = (up || down) ? 2 : selectedPoint;
        auto* p = parameters[(size_t) index];
        if (p == nullptr)
            return true;
        const float direction = (up || right) ? 1.0f : -1.0f;
        // Steps are in the normalised 0 to 1 range, so one press moves 0.5 percent of it, or 0.05
        // percent with Shift. Each press opens and closes its own undo step.
        const float stepSize = key.getModifiers().isShiftDown() ? 0.0005f : 0.005f;
        beginEdit (index, -1);
        setParameterFromEdit (index, p->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, p->getValue() + direction * stepSize)));
        endEdit();
        return true;
    }
    return false;
}

void KorvaneFmEnvelopeEditor::paint (juce::Graphics& g)
{
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    const auto palette = lf != nullptr ? lf->getPalette() : kvane::ui::themePalette (0);
    const auto accent = palette.accent (operatorIndex);
    const auto card = kvane::ui::layoutModuleCard (g, getLocalBounds().toFloat(), palette, accent);

    g.setColour (palette.textSecondary);
    g.setFont (kvane::ui::fontForLanguage (10.0f, juce::Font::plain));
    const auto titleRow = kvane::ui::splitRow (card.title);
    kvane::ui::drawLocalisedText (g, "ENVELOPE", titleRow.start.toNearestInt(), juce::Justification::centredLeft);
    g.setColour (palette.textMuted);
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::plain));
    kvane::ui::drawLocalisedText (g, "DRAG TO SHAPE", titleRow.end.toNearestInt(), juce::Justification::centredRight);

    const auto& plot = card.plot;
    static const char* const levels[] { "0", "", "50", "", "100" };
    for (int i = 0; i <= 4; ++i)
    {
        const float y = std::round (plot.getBottom() - (float) i * plot.getHeight() / 4.0f);
        g.setColour (palette.gridDot.withAlpha (0.3f));
        g.drawLine (plot.getX(), y, plot.getRight(), y);
        if (i % 2 == 0)
            kvane::ui::drawAxisLabel (g, { card.axis.getX(), y - 7.0f, 20.0f, 14.0f }, levels[i], palette.textMuted, 9.0f);
    }

    // Drawn in the card's own plot, while hit testing uses env::getPlotArea. Both must give the
    // same rectangle, or clicks would miss the visible points.
    const auto points = env::pointPositions (readEnvelopeValues(), currentSpan(), plot);
    juce::Path path;
    path.startNewSubPath (plot.getX(), plot.getBottom());
    for (const auto& p : points)
        path.lineTo (p);
    auto fill = path;
    // Only the copy is closed, along the bottom edge; the glow follows the open path, so no line
    // runs along the baseline.
    fill.closeSubPath();
    g.setColour (accent.withAlpha (0.07f));
    g.fillPath (fill);
    kvane::ui::strokeGlowPath (g, path, accent, 1.5f);

    const bool focused = hasKeyboardFocus (true);
    for (int j = 0; j < 4; ++j)
    {
        const bool strong = (j == selectedPoint && focused) || j == hoverPoint;
        const float r = strong ? 5.0f : 3.5f;
        const auto centre = points[(size_t) j];
        g.setColour (palette.inset);
        // A disc 1 px larger than the ring hides the curve behind the point.
        g.fillEllipse (juce::Rectangle<float> (2.0f * (r + 1.0f), 2.0f * (r + 1.0f)).withCentre (centre));
        g.setColour (strong ? palette.textPrimary : accent);
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (centre), 1.5f);
    }

    static const char* const letters[] { kvane::ui::translatable ("A"), kvane::ui::translatable ("D"), kvane::ui::translatable ("S"),
                                         kvane::ui::translatable ("R") };
    // These quarters must line up with the letter strip in hitTestPoint, which divides the width
    // less 16 px by four.
    const float quarter = card.footer.getWidth() / 4.0f;
    for (int j = 0; j < 4; ++j)
    {
        const bool selected = j == selectedPoint;
        g.setColour (selected ? palette.textPrimary : palette.textSecondary);
        g.setFont (kvane::ui::fontForLanguage (10.0f, selected ? juce::Font::bold : juce::Font::plain));
        kvane::ui::drawLocalisedFittedText (g, letters[j],
                                            juce::Rectangle<float> (card.footer.getX() + (float) j * quarter, card.footer.getY(), quarter,
                                                                    card.footer.getHeight())
                                                .toNearestInt(),
                                            juce::Justification::centred, 1, 0.72f);
    }

    if (focused)
        kvane::ui::drawFocusGlow (g, getLocalBounds().toFloat().reduced (1.0f), palette, 5.0f);
}
