/*
 * Turns drags and arrow keys into changes of a cutoff and a resonance parameter, and draws the
 * handle that marks where they stand. Both kinds of input go through setParameterValue(), which
 * opens the undo transaction and the host gesture as late as the first real change. endEdit()
 * closes whatever is open and may be called with nothing open, so handlers call it before they
 * start something new as well as at the end. Code that changes a parameter here must therefore be
 * followed by endEdit(), or the gesture stays open.
 */
#include "editor/home/graph/KorvaneFilterGraph.h"

#include "editor/UndoSteps.h"
#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/SelectorControls.h"
#include "ui/ThemePalette.h"

#include <cmath>

namespace
{
// exp (threeDecades * f) is 1000 to the power f, which lets mouseDrag() turn a fraction of the
// width into a frequency ratio.
const float threeDecades = std::log (1000.0f);
// Key steps are fractions of the parameter's normalised 0 to 1 range, not Hz or percent.
constexpr float keyStepSize = 0.005f, fineKeyStepSize = 0.0005f;
} // namespace

KorvaneFilterGraph::KorvaneFilterGraph() : juce::Button ("Filter cutoff / resonance")
{
    setWantsKeyboardFocus (true);
    pauseButton.setTooltip ("Pause / resume the response display");
    kvane::ui::setButtonRole (pauseButton, 1);
    pauseButton.getProperties().set (kvane::ui::props::kvaneLiteralText, true);
    // onClick is looked up at each press, so the owner may set or replace it after construction.
    pauseButton.onClick = [this] {
        if (onClick)
            onClick();
    };
    addAndMakeVisible (pauseButton);
}

// A drag may still be in progress when the graph goes away; ending it here gives each gesture that
// was begun its end.
KorvaneFilterGraph::~KorvaneFilterGraph() { endEdit(); }

float KorvaneFilterGraph::currentCutoff() const
{
    return cutoffParameter != nullptr ? cutoffParameter->convertFrom0to1 (cutoffParameter->getValue()) : 18000.0f;
}

float KorvaneFilterGraph::currentResonance() const
{
    return resonanceParameter != nullptr ? resonanceParameter->convertFrom0to1 (resonanceParameter->getValue()) : 0.0f;
}

// The value is clamped and snapped before it is compared, so a request that ends up at the current
// value opens nothing. With the resonance already at 100, asking for 140 is clamped to 100 and
// returns early.
void KorvaneFilterGraph::setParameterValue (int index, float value)
{
    auto* parameter = index == 0 ? cutoffParameter : resonanceParameter;
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    const float legal = range.snapToLegalValue (juce::jlimit (range.start, range.end, value));
    const float normalised = range.convertTo0to1 (legal);
    if (std::abs (normalised - parameter->getValue()) < 1.0e-7f)
        return;

    if (! transactionOpen)
    {
        if (state != nullptr)
        {
            // Whatever the flush writes has to land before the new transaction begins, or it would
            // be undone together with this edit.
            kvane::editor::flushParameterTree (*state);
            if (state->undoManager != nullptr)
                state->undoManager->beginNewTransaction ("Edit filter response");
        }
        transactionOpen = true;
    }
    // The two parameters share one transaction but have separate gestures, so a purely vertical
    // drag does not open one for the cutoff.
    auto& gestureOpen = index == 0 ? cutoffGestureOpen : resonanceGestureOpen;
    if (! gestureOpen)
    {
        parameter->beginChangeGesture();
        gestureOpen = true;
    }
    parameter->setValueNotifyingHost (normalised);
}

// The flush comes first so that the edit's last values still fall into its own transaction. The
// beginNewTransaction() at the end then keeps later changes out of that undo step.
void KorvaneFilterGraph::endEdit()
{
    if (transactionOpen)
    {
        if (state != nullptr)
            kvane::editor::flushParameterTree (*state);
        if (cutoffGestureOpen && cutoffParameter != nullptr)
            cutoffParameter->endChangeGesture();
        if (resonanceGestureOpen && resonanceParameter != nullptr)
            resonanceParameter->endChangeGesture();
        if (state != nullptr && state->undoManager != nullptr)
            state->undoManager->beginNewTransaction();
    }
    cutoffGestureOpen = resonanceGestureOpen = dragging = transactionOpen = false;
    repaint();
}

// The handle sits on the response curve: the cutoff is passed both as the frequency to evaluate
// and as the filter's cutoff. When getDisplayCutoffHz is set the handle follows it, while a drag
// still starts from the parameter's own value.
juce::Point<float> KorvaneFilterGraph::getHandlePosition() const
{
    auto inputs = getInputs ? getInputs() : kvane::ui::FilterResponseInputs {};
    const double cutoff = getDisplayCutoffHz ? (double) getDisplayCutoffHz() : (double) currentCutoff();
    const double resonance = currentResonance() / 100.0;
    const double dB = kvane::ui::filterResponseDb (cutoff, cutoff, resonance, inputs.filterType, inputs.vowelA, inputs.vowelB,
                                                   inputs.vowelMorph, inputs.formantShift);
    const auto bounds = getLocalBounds().toFloat();
    // The insets of 6 px at the sides and 8 px above and below are the same 12 and 16 px that
    // mouseDrag() takes off the size.
    return { bounds.getX() + 6.0f + (float) kvane::ui::responseFrequencyToX (cutoff) * std::max (bounds.getWidth() - 12.0f, 0.0f),
             bounds.getY() + 8.0f + (float) kvane::ui::responseDbToY (dB) * std::max (bounds.getHeight() - 16.0f, 0.0f) };
}

void KorvaneFilterGraph::mouseDown (const juce::MouseEvent& e)
{
    endEdit();
    if (e.mods.isPopupMenu())
    {
        if (onClick)
            onClick();
        return;
    }
    if (! isEnabled() || ! e.mods.isLeftButtonDown())
        return;
    grabKeyboardFocus();
    lastMouse = e.position;
    // These are the values Escape puts back. Nothing is opened yet, so a click without movement
    // leaves no undo step.
    startCutoff = currentCutoff();
    startResonance = currentResonance();
    dragging = true;
    if (onEditStarted)
        onEditStarted();
    repaint();
}

void KorvaneFilterGraph::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || ! isEnabled())
        return;
    // Movement is measured from the previous event, not from the press, so pressing or releasing
    // Shift in mid-drag changes the speed without making the value jump.
    const float scale = e.mods.isShiftDown() ? 0.1f : 1.0f;
    const float dx = (e.position.x - lastMouse.x) * scale, dy = (e.position.y - lastMouse.y) * scale;
    lastMouse = e.position;

    // With no callback set the cutoff may be edited. When the callback refuses, the vertical part
    // of the drag still works.
    const bool cutoffAllowed = ! canEditCutoff || canEditCutoff();
    if (cutoffAllowed && std::abs (dx) > 0.001f)
    {
        const float width = std::max (std::max ((float) getWidth() - 12.0f, 0.0f), 1.0f);
        // The cutoff changes by a ratio: with 300 px of inset width, 100 px to the right
        // multiplies it by 10, so 200 Hz becomes 2000 Hz.
        setParameterValue (0, currentCutoff() * std::exp (threeDecades * dx / width));
    }
    if (std::abs (dy) > 0.001f)
    {
        const float insetHeight = std::max ((float) getHeight() - 16.0f, 0.0f);
        const float height = insetHeight > 1.0f ? insetHeight : 1.0f;
        // Screen y grows downwards, so an upward move has a negative dy and raises the resonance.
        // With an inset height of 200 px, 50 px up adds 25 percent.
        setParameterValue (1, currentResonance() - dy / height * 100.0f);
    }
    repaint();
}

void KorvaneFilterGraph::mouseUp (const juce::MouseEvent&) { endEdit(); }

void KorvaneFilterGraph::focusLost (FocusChangeType) { endEdit(); }

void KorvaneFilterGraph::mouseDoubleClick (const juce::MouseEvent&)
{
    endEdit();
    if (onExactCutoffRequested)
        onExactCutoffRequested();
}

// Closes any open edit first and its own at the end, so each press that changes the value is an
// undo step of its own. From a normalised 0.5, one step up asks for 0.505, or for 0.5005 with fine
// set.
void KorvaneFilterGraph::keyStep (int index, int direction, bool fine)
{
    auto* parameter = index == 0 ? cutoffParameter : resonanceParameter;
    endEdit();
    if (onEditStarted)
        onEditStarted();
    if (parameter != nullptr)
    {
        const float step = fine ? fineKeyStepSize : keyStepSize;
        const float normalised = juce::jlimit (0.0f, 1.0f, parameter->getValue() + (float) direction * step);
        setParameterValue (index, parameter->convertFrom0to1 (normalised));
    }
    endEdit();
}

bool KorvaneFilterGraph::keyPressed (const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    const bool fine = key.getModifiers().isShiftDown();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey)
    {
        // Outside a drag Escape is not consumed, so it can travel on to the parent component.
        if (! dragging)
            return false;
        // A cancelled drag puts back what it moved.
        if (cutoffGestureOpen)
            setParameterValue (0, startCutoff);
        // An open gesture shows that this drag moved the parameter. The start value is written
        // through that same gesture, so this must come before endEdit().
        if (resonanceGestureOpen)
            setParameterValue (1, startResonance);
        endEdit();
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        endEdit();
        if (onExactCutoffRequested)
            onExactCutoffRequested();
        return true;
    }
    if (code == juce::KeyPress::spaceKey)
    {
        endEdit();
        if (onClick)
            onClick();
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        if (! canEditCutoff || canEditCutoff())
            keyStep (0, code == juce::KeyPress::rightKey ? 1 : -1, fine);
        // The key is consumed even when the cutoff may not be edited, so it does not reach the
        // parent.
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        keyStep (1, code == juce::KeyPress::upKey ? 1 : -1, fine);
        return true;
    }
    return false;
}

void KorvaneFilterGraph::resized() { pauseButton.setBounds (getWidth() - 27, 3, 24, 20); }

void KorvaneFilterGraph::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    if (! isEnabled())
        return;
    const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    const auto palette = lookAndFeel != nullptr ? lookAndFeel->getPalette() : kvane::ui::themePalette (0);
    const auto bounds = getLocalBounds().toFloat();
    const auto handle = getHandlePosition();

    g.setColour (palette.textPrimary.withAlpha (dragging ? 0.3f : 0.12f));
    g.drawVerticalLine (juce::roundToInt (handle.x), bounds.getY() + 8.0f, bounds.getY() + 8.0f + std::max (bounds.getHeight() - 16.0f, 0.0f));

    const auto knob = juce::Rectangle<float> (10.0f, 10.0f).withCentre (handle);
    g.setColour (palette.inset);
    g.fillEllipse (knob);
    g.setColour (palette.textPrimary.withAlpha (highlighted || dragging ? 1.0f : 0.8f));
    g.drawEllipse (knob, 1.7f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (palette.accent0.withAlpha (0.22f));
        g.drawRoundedRectangle (bounds.expanded (0.5f), 5.5f, 2.2f);
        g.setColour (palette.accent0.withAlpha (0.82f));
        g.drawRoundedRectangle (bounds.reduced (0.5f), 4.5f, 1.0f);
    }
}
