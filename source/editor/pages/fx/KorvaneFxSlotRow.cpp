/*
 * Draws one row of the effect rack and handles its clicks and drags. A press either stays a click
 * or, once it has travelled far enough, becomes a drag carrying the slot number as text. The row
 * under the pointer parses that text, marks the edge where the effect would land and, on release,
 * passes source, target and side to its drop handler. The row itself moves nothing.
 */
#include "editor/pages/fx/KorvaneFxSlotRow.h"

#include "editor/DragDescriptionNumber.h"

#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/LetterCase.h"
#include "ui/TextHelpers.h"
#include "ui/ThemePalette.h"
#include "ui/Translate.h"

namespace kvane::ui
{
juce::String makeFxSlotDragDescription (int slot) { return fxSlotDragPrefix + juce::String (slot); }

int parseFxSlotDragDescription (const juce::var& description)
{
    // 15 is the highest slot number accepted, matching a rack of slots 0-15.
    return kvane::editor::parseDragDescriptionNumber (description, fxSlotDragPrefix, 15);
}

// The fill takes the first state that applies, in the order selected, down, highlighted, enabled.
// The stripe and texts follow slotEnabled alone, so a selected but disabled slot has the strong
// fill of 0.22 and a faint title of 0.48.
FxSlotRowLook fxSlotRowLook (bool selected, bool down, bool highlighted, bool over, bool slotEnabled)
{
    FxSlotRowLook look {};
    look.fill = selected ? 0.22f : down ? 0.2f : highlighted ? 0.16f : slotEnabled ? 0.11f : 0.035f;
    const bool strong = selected || over;
    look.outline = strong ? 0.95f : slotEnabled ? 0.48f : 0.2f;
    look.outlineThickness = strong ? 1.5f : 1.0f;
    look.stripe = slotEnabled ? 0.9f : 0.3f;
    look.title = slotEnabled ? 0.94f : 0.48f;
    look.family = slotEnabled ? 0.85f : 0.35f;
    return look;
}
} // namespace kvane::ui

KorvaneFxSlotRow::KorvaneFxSlotRow (int slot, DropHandler handler) : slotIndex (slot), onDrop (std::move (handler))
{
    // The selected slot's row is on; a click selects it, it does not flip it.
    setToggleable (true);
    setClickingTogglesState (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

KorvaneFxSlotRow::~KorvaneFxSlotRow() { onDrop = nullptr; }

void KorvaneFxSlotRow::mouseDown (const juce::MouseEvent& e)
{
    // Cleared on each press; a flag left from an earlier drag would make mouseUp swallow this
    // click.
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void KorvaneFxSlotRow::mouseDrag (const juce::MouseEvent& e)
{
    // The button's own drag handling is never used: a press that travels
    // becomes a slot drag, one that stays within 5 px stays a click.
    if (dragStarted || e.getDistanceFromDragStart() <= 5)
        return;
    // With no drag container above the row, dragStarted stays false and the release still counts
    // as a click.
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;
    // From here on further drag events return early, so one press starts one drag, and mouseUp
    // knows that it must not click. The empty image lets JUCE use a snapshot of the row.
    dragStarted = true;
    container->startDragging (kvane::ui::makeFxSlotDragDescription (slotIndex), this, juce::ScaledImage(), false, nullptr, &e.source);
}

void KorvaneFxSlotRow::mouseUp (const juce::MouseEvent& e)
{
    // The base mouseUp would trigger the click and select the slot. Skipping it also skips its
    // reset of the pressed look, so the state is set back by hand.
    if (dragStarted)
    {
        // After a drag the release is no click.
        setState (juce::Button::buttonNormal);
        return;
    }
    juce::TextButton::mouseUp (e);
}

bool KorvaneFxSlotRow::isInterestedInDragSource (const SourceDetails& details)
{
    // Anything that is not a slot drag parses to -1 and is refused, and so is a row dropped on
    // itself.
    const int source = kvane::ui::parseFxSlotDragDescription (details.description);
    return source >= 0 && source != slotIndex;
}

void KorvaneFxSlotRow::updateHover (const SourceDetails& details)
{
    dropHover = isInterestedInDragSource (details);
    // The upper half means before this row and the lower half after it. In a row 50 px high, y =
    // 24 inserts before and y = 25 after.
    dropAfter = details.localPosition.y >= getHeight() / 2;
    repaint();
}

void KorvaneFxSlotRow::itemDragEnter (const SourceDetails& details) { updateHover (details); }
void KorvaneFxSlotRow::itemDragMove (const SourceDetails& details) { updateHover (details); }

void KorvaneFxSlotRow::itemDragExit (const SourceDetails&)
{
    dropHover = false;
    repaint();
}

void KorvaneFxSlotRow::itemDropped (const SourceDetails& details)
{
    dropHover = false;
    const int source = kvane::ui::parseFxSlotDragDescription (details.description);
    // Repeats the interest test and works out the side from the drop point itself, not from the
    // last hover. A rackPosition of -1, the initial value, blocks drops until the row has been
    // given a place.
    if (source >= 0 && source != slotIndex && onDrop != nullptr && rackPosition >= 0)
        onDrop (source, slotIndex, details.localPosition.y >= getHeight() / 2);
    // Runs after the handler, which must therefore not delete this row while it is being called.
    repaint();
}

void KorvaneFxSlotRow::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Under another look-and-feel the row still draws, with the colours of theme 0.
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    const auto palette = lf != nullptr ? lf->getPalette() : kvane::ui::themePalette (0);
    const int role = (int) getProperties().getWithDefault (kvane::ui::props::accentRole, 0);
    // Roles outside 1-7 fall back to accent 0, the value also used when the property is missing.
    const auto accent = palette.accent (role >= 1 && role <= 7 ? role : 0);
    const auto text = findColour (juce::Label::textColourId);

    const auto look = kvane::ui::fxSlotRowLook (getToggleState(), down, highlighted, isMouseOver (true), slotEnabled);
    // The card is inset by 2 px on each side; jmax keeps its size from going negative in a row
    // smaller than 4 px.
    const juce::Rectangle<float> card (2.0f, 2.0f, juce::jmax (0.0f, getWidth() - 4.0f), juce::jmax (0.0f, getHeight() - 4.0f));

    g.setGradientFill (juce::ColourGradient (accent.withAlpha (look.fill), card.getTopLeft(), palette.inset.withAlpha (0.8f),
                                             card.getBottomRight(), false));
    g.fillRoundedRectangle (card, 6.0f);
    g.setColour (accent.withAlpha (look.outline));
    g.drawRoundedRectangle (card, 6.0f, look.outlineThickness);

    g.setColour (accent.withAlpha (look.stripe));
    g.fillRoundedRectangle (3.0f, 8.0f, 3.0f, juce::jmax (0.0f, getHeight() - 16.0f), 1.5f);

    g.setColour (text.withAlpha (look.title));
    g.setFont (kvane::ui::fontForLanguage (13.0f, juce::Font::bold));
    // A position and an effect's name, translated where the FX page composes them.
    kvane::ui::drawLocalisedFittedText (g, kvane::ui::asShown (getButtonText()), { 70, 4, compact ? 132 : 204, 23 },
                                        juce::Justification::centredLeft, 1, 0.72f);

    g.setColour (accent.withAlpha (look.family));
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::bold));
    const auto family = getProperties().getWithDefault (kvane::ui::props::fxFamily, "FX").toString();
    // catalogue: the family name comes from the FX type table
    kvane::ui::drawLocalisedText (g, kvane::ui::asShown (kvane::ui::upperCase (kvane::ui::translate (family))), { 70, 27, 130, 17 },
                                  juce::Justification::centredLeft);

    // Grip: three columns of three dots.
    g.setColour (text.withAlpha (0.42f));
    const float centreY = card.getCentreY();
    // Placed from the right edge in steps of 5.6 px, so the grip follows the row's width.
    for (const float x : { getWidth() - 31.0f, getWidth() - 25.4f, getWidth() - 19.8f })
        for (const float dy : { -6.0f, 0.0f, 6.0f })
            g.fillEllipse (x, centreY + dy - 1.4f, 2.8f, 2.8f);

    if (dropHover)
    {
        // The marker sits 2 px inside the bottom edge for after, or the top edge for before.
        const float y = dropAfter ? getHeight() - 2.0f : 2.0f;
        g.setColour (accent);
        g.drawLine (5.0f, y, getWidth() - 5.0f, y, 3.0f);
        g.fillEllipse (2.0f, y - 3.0f, 6.0f, 6.0f);
    }
}
