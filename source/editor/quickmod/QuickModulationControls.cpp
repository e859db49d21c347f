/*
 * Lets the user assign a modulation source to a knob, by dragging from a button or by clicking an
 * armed overlay. The button packs the selected source number into a prefixed text; an overlay
 * lying over a slider unpacks it on hover and on drop, then calls assignRoute with its own
 * destination and fxTarget. Both ways end in the same assignRoute and disarm callbacks, and each
 * callback is tested before use because it may be unset.
 */
#include "editor/quickmod/QuickModulationControls.h"

#include "editor/DragDescriptionNumber.h"
#include "editor/UndoStepNames.h"

#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

namespace
{
// Written by the drag button and read back by parseModSourceDragDescription, so drags of another
// kind are told apart by this text.
const juce::String sourcePrefix ("kvane-mod-source:");
} // namespace

// Gives the source number, or -1 for anything that isn't a source drag. A parsed 0 also becomes
// -1, since sources count from 1.
int parseModSourceDragDescription (const juce::var& description)
{
    const int source = kvane::editor::parseDragDescriptionNumber (description, sourcePrefix, 33);
    return source >= 1 ? source : -1;
}

KorvaneModulationDragButton::KorvaneModulationDragButton() : juce::TextButton ("DRAG MOD") {}

void KorvaneModulationDragButton::mouseDown (const juce::MouseEvent& e)
{
    dragStarted = false;
    juce::TextButton::mouseDown (e);
}

void KorvaneModulationDragButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDrag (e);
    // A drag starts once per press, and only after 4 px of movement, so a slightly shaky click
    // remains a click.
    if (dragStarted || e.getDistanceFromDragStart() < 4 || ! selectedSource)
        return;
    const int source = selectedSource();
    if (source <= 0)
        return;
    // Without a container above the button nothing starts and dragStarted stays false, so the
    // release is handled as an ordinary click.
    if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
    {
        dragStarted = true;
        // A transparent pixel: the overlays show where the source can go.
        const juce::Image nothing (juce::Image::ARGB, 1, 1, true);
        container->startDragging (sourcePrefix + juce::String (source), this, juce::ScaledImage (nothing, 1.0), false,
                                  nullptr, &e.source);
    }
}

void KorvaneModulationDragButton::mouseUp (const juce::MouseEvent& e)
{
    if (dragStarted)
    {
        // A drag is not a click: back to the normal look without firing.
        dragStarted = false;
        // The base mouseUp is skipped to suppress the click, so the pressed look it would have
        // cleared is reset by hand.
        setState (juce::Button::buttonNormal);
        return;
    }
    juce::TextButton::mouseUp (e);
}

KorvaneModulationTargetOverlay::KorvaneModulationTargetOverlay (juce::Slider& t) : target (&t)
{
    setVisible (false);
    // Until this is changed, clicks go through to the slider below.
    setInterceptsMouseClicks (false, false);
    t.addComponentListener (this);
}

KorvaneModulationTargetOverlay::~KorvaneModulationTargetOverlay()
{
    // The slider may already be gone. If it is alive it must forget this listener, or it would
    // later call a destroyed overlay.
    if (target != nullptr)
        target->removeComponentListener (this);
}

void KorvaneModulationTargetOverlay::followTarget()
{
    if (target == nullptr)
        return;
    // The overlay becomes a sibling of the slider, so the slider's bounds can be copied without
    // conversion. addChildComponent leaves the visibility as it was, so a hidden overlay stays
    // hidden.
    if (auto* parent = target->getParentComponent(); parent != nullptr && parent != getParentComponent())
        parent->addChildComponent (this);
    setBounds (target->getBounds());
}

void KorvaneModulationTargetOverlay::mouseUp (const juce::MouseEvent&)
{
    // A click assigns only while armed; afterwards disarm ends that state, so one arming makes one
    // route.
    if (! armed || ! selectedSource || ! assignRoute)
        return;
    if (const int source = selectedSource(); source > 0)
    {
        assignRoute (source, destination, fxTarget);
        if (disarm)
            disarm();
    }
}

void KorvaneModulationTargetOverlay::paint (juce::Graphics& g)
{
    const bool targetEnabled = target != nullptr && target->isEnabled();
    // The accent colour needs an enabled slider and a compatible target; otherwise the overlay is
    // drawn in faded text colour. Hovering and arming strengthen either one in the same way.
    const auto base = targetEnabled && compatible ? findColour (juce::Slider::thumbColourId)
                                                  : findColour (juce::Label::textColourId).withAlpha (0.38f);
    const auto area = getLocalBounds().toFloat().reduced (2.0f);
    const bool emphasis = dragOver || armed;
    g.setColour (base.withAlpha (emphasis ? 0.18f : 0.07f));
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (base.withAlpha (emphasis ? 0.95f : 0.55f));
    g.drawRoundedRectangle (area, 6.0f, emphasis ? 2.0f : 1.0f);

    // On a low knob the label strip would cover too much, so only the frame is drawn.
    if (getHeight() < 52)
        return;
    const int strip = juce::jmin (18, getHeight());
    const juce::Rectangle<int> textArea (4, 1, juce::jmax (0, getWidth() - 8), juce::jmax (0, strip - 2));
    g.setColour (findColour (juce::Label::textColourId));
    g.setFont (kvane::ui::fontForLanguage (9.0f, juce::Font::bold));
    if (compatible && targetEnabled)
    {
        // The knob's target is composed in the language ("FILTER 2 CUTOFF").
        kvane::ui::drawLocalisedFittedText (g, kvane::ui::asShown (kvane::editor::shownModulationName (targetName)), textArea,
                                            juce::Justification::centred, 1, 0.72f);
        return;
    }
    // Incompatibility is named first: a disabled slider that is also incompatible reads GLOBAL
    // ONLY.
    const char* state = ! compatible ? kvane::ui::translatable ("GLOBAL ONLY") : kvane::ui::translatable ("INACTIVE");
    // catalogue: the two states are marked above
    kvane::ui::drawLocalisedFittedText (g, state, textArea, juce::Justification::centred, 1, 0.72f);
}

bool KorvaneModulationTargetOverlay::isInterestedInDragSource (const SourceDetails& details)
{
    return parseModSourceDragDescription (details.description) > 0;
}

void KorvaneModulationTargetOverlay::itemDragEnter (const SourceDetails& details)
{
    dragOver = parseModSourceDragDescription (details.description) > 0;
    repaint();
}

void KorvaneModulationTargetOverlay::itemDragExit (const SourceDetails&)
{
    dragOver = false;
    repaint();
}

void KorvaneModulationTargetOverlay::itemDropped (const SourceDetails& details)
{
    // A drop ends the hover without a call to itemDragExit, so the highlight is cleared here, even
    // when the drop assigns nothing.
    dragOver = false;
    if (const int source = parseModSourceDragDescription (details.description); source > 0 && assignRoute)
    {
        assignRoute (source, destination, fxTarget);
        if (disarm)
            disarm();
    }
    repaint();
}

KorvaneModulationTargetOverlay* QuickModulationControls::overlayFor (const juce::Component& target) const
{
    // Looked up by the component's address; a component without an overlay gives null, which
    // callers must expect.
    const auto found = byTarget.find (&target);
    return found != byTarget.end() ? found->second : nullptr;
}
