/*
 * Joins a rotary slider and an editable label into one control for a plugin parameter. The slider
 * holds the base value: dragging changes it directly, and typed text is parsed, limited and
 * snapped before it is set there. bind has to run before the dial becomes usable, and may run
 * again for another parameter. The dial paints the caption and readout itself, so value, focus and
 * editing changes each ask for a repaint.
 */
#include "ui/KorvaneDial.h"

#include "ui/ComponentProperties.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/LiteralTexts.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace
{
namespace ui = kvane::ui;

// These texts stay untranslated here; tooltipText translates them when it composes the tooltip.
const char* const enabledHint = ui::translatable (
    "Drag to edit; Shift: fine adjustment. Double-click: reset. Click the readout or press Enter to type a value.");
const char* const disabledHint = ui::translatable ("Inactive for the current configuration.");
const char* const releaseHelp = ui::translatable ("Release starts at the current level; zero has no tail. ENV 2-4 act "
                                                  "while the AMP envelope keeps the voice alive.");
} // namespace

KorvaneDial::KorvaneDial()
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Angles run clockwise from the top, in radians: 225 to 495 degrees, a 270 degree sweep from
    // lower left to lower right.
    slider.setRotaryParameters (3.926991f, 8.63938f, true);
    slider.setMouseDragSensitivity (240);
    slider.setScrollWheelEnabled (false);
    slider.setWantsKeyboardFocus (true);
    slider.enableValuePopup (true, true, 2000);
    // Clicks on a child do not reach its parent by themselves; listening lets mouseDown clear the
    // keyboard highlight for them too.
    slider.addMouseListener (this, false);
    // The tooltip is composed in the interface language when it shows.
    slider.composeTooltip = [this] { return tooltipText(); };
    ui::showTooltipAsTyped (slider);
    ui::showTooltipAsTyped (valueEditor);
    slider.onValueChange = [this] {
        updateTooltip();
        repaint();
    };

    // One click opens the editor, a double-click has no part in it, and losing focus discards the
    // typed text, so Enter is what commits it.
    valueEditor.setEditable (true, false, true);
    valueEditor.setJustificationType (juce::Justification::centred);
    valueEditor.setBorderSize (juce::BorderSize<int> (0));
    valueEditor.setMouseCursor (juce::MouseCursor::IBeamCursor);
    // Has to follow setEditable, which turns keyboard focus on for an editable label. With it off,
    // focus goes to the slider, and keyPressed opens the editor from there.
    valueEditor.setWantsKeyboardFocus (false);
    valueEditor.addMouseListener (this, false);
    valueEditor.onEditorShow = [this] { prepareEditor(); };
    valueEditor.onTextChange = [this] { commitTypedValue(); };
    valueEditor.onEditorHide = [this] { repaint(); };

    addAndMakeVisible (slider);
    addAndMakeVisible (valueEditor);
}

KorvaneDial::~KorvaneDial()
{
    // The callbacks go first because hiding an open editor would otherwise call back into a dial
    // that is being destroyed.
    valueEditor.onEditorShow = nullptr;
    valueEditor.onTextChange = nullptr;
    valueEditor.onEditorHide = nullptr;
    valueEditor.hideEditor (true);
    slider.removeMouseListener (this);
    valueEditor.removeMouseListener (this);
    slider.onValueChange = nullptr;
    slider.composeTooltip = nullptr;
    binding.reset(); // unregisters before the attachment goes
}

// Connects the dial to a parameter, replacing an earlier one. An unknown id leaves parameter null:
// the children are disabled and no binding is made. parameter points into state, so state has to
// outlive its use here.
void KorvaneDial::bind (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                        const juce::String& newCaption, const juce::String& newUnit, int accent)
{
    // Discards half-typed text before the switch, so that it cannot be committed to the new
    // parameter.
    valueEditor.hideEditor (true);
    binding.reset();

    slider.setParameterTree (&state);
    caption = newCaption;
    unit = newUnit;
    // endsWith minds case, so plain "releaseMs" needs its own test. Other ids clear the help text,
    // which is why setHelpText has to come after bind.
    helpText = (parameterId == "releaseMs" || parameterId.endsWith ("ReleaseMs")) ? juce::String (releaseHelp)
                                                                                : juce::String();
    parameter = state.getParameter (parameterId);

    setName (parameterId);
    slider.setName (parameterId);
    slider.setTitle (caption);
    valueEditor.setComponentID ("home.value." + parameterId);
    valueEditor.setTitle (caption + (unit.isNotEmpty() ? " (" + unit + ")" : juce::String()));
    slider.getProperties().set (ui::props::accentRole, accent);

    slider.setEnabled (parameter != nullptr);
    valueEditor.setEnabled (parameter != nullptr);

    if (parameter != nullptr)
    {
        binding = ui::attachParameterSlider (state, parameterId, slider);
        ui::configureParameterSlider (slider, parameterId);
        const auto* p = parameter;
        // The parameter stores its default as 0-1, while the slider works in real units, hence the
        // conversion. Alt with a single click resets as well. This and the text function follow
        // the attachment and configuration so that they have the last word.
        slider.setDoubleClickReturnValue (true, (double) p->convertFrom0to1 (p->getDefaultValue()),
                                          juce::ModifierKeys::altModifier);
        slider.textFromValueFunction = [this] (double value) {
            return ui::formatParameterValue (value, slider.getInterval(), unit, false);
        };
    }
    updateTooltip();
    repaint();
}

void KorvaneDial::setCaption (const juce::String& newCaption)
{
    if (newCaption == caption)
        return;
    caption = newCaption;
    slider.setTitle (caption);
    valueEditor.setTitle (caption + (unit.isNotEmpty() ? " (" + unit + ")" : juce::String()));
    updateTooltip();
    repaint();
}

void KorvaneDial::setHelpText (const juce::String& newHelpText)
{
    if (newHelpText == helpText)
        return;
    helpText = newHelpText;
    updateTooltip();
}

// The stored caption stays untranslated and is translated at each use, so a language change needs
// no new bind.
juce::String KorvaneDial::shownCaption() const
{
    // catalogue: the caption, checked where the dial is bound
    return ui::showsTextAsTyped (*this) ? caption : ui::translate (caption);
}

juce::String KorvaneDial::tooltipText() const
{
    if (parameter == nullptr)
        return {};
    const double v = ui::effectiveSliderValue (slider);
    const double step = slider.getInterval();
    const juce::String u = unit.isNotEmpty() ? " " + unit : juce::String();

    auto text = shownCaption() + ": " + ui::formatNumber (v, step) + u;
    // The effective value can differ from the slider's own; the base then gets its own line. The
    // tolerance keeps tiny numeric differences from adding one.
    if (std::abs (v - slider.getValue()) > 0.00001)
        text << "\n" << ui::translate ("Base:") << " " << ui::formatNumber (slider.getValue(), step) << u;
    text << "\n" << ui::translate (slider.isEnabled() ? enabledHint : disabledHint);
    if (helpText.isNotEmpty())
        text << "\n" << ui::translate (helpText); // catalogue: marked where the help is set
    if (static_cast<bool> (slider.getProperties().getWithDefault (ui::props::kvaneSceneLocked, false)))
        text << "\n" << ui::translate ("SCENE") << " / 100%";
    return text;
}

juce::String KorvaneDial::ValueEditor::getTooltip()
{
    // Over the readout the same tooltip appears as over the knob; the label's own text serves when
    // the parent is not a dial.
    if (auto* dial = dynamic_cast<KorvaneDial*> (getParentComponent()))
        return dial->tooltipText();
    return juce::Label::getTooltip();
}

// Refreshes the label's font and base value; the tooltip itself is composed when it shows.
void KorvaneDial::updateTooltip()
{
    if (parameter == nullptr)
        return;
    const double step = slider.getInterval();
    valueEditor.setFont (ui::fontForLanguage (11.0f, juce::Font::plain));
    // Setting a label's text closes its editor and drops what was typed, so an open edit is left
    // alone. The silent update also keeps commitTypedValue from being run by a change that nobody
    // typed.
    if (! valueEditor.isBeingEdited())
        valueEditor.setText (ui::formatNumber (slider.getValue(), step), // catalogue: a number
                             juce::dontSendNotification);
}

juce::String KorvaneDial::readoutText() const
{
    // Only an exact zero of the effective value shows the special text; a small non-zero value is
    // formatted as a number.
    if (zeroText.isNotEmpty() && ui::effectiveSliderValue (slider) == 0.0)
        return ui::translate (zeroText); // catalogue: marked where the owner sets it
    return ui::formatParameterValue (ui::effectiveSliderValue (slider), slider.getInterval(), unit, true);
}

void KorvaneDial::prepareEditor()
{
    if (auto* editor = valueEditor.getCurrentTextEditor())
    {
        editor->setInputRestrictions (32, "0123456789.,+-eE");
        // Editing starts from the base value without its unit, even if the readout shows a
        // different effective value, because the base is what a commit changes. Selecting it all
        // lets the first key replace it.
        editor->setText (ui::formatNumber (slider.getValue(), slider.getInterval()), false); // catalogue: a number
        editor->selectAll();
        // catalogue: the caption as shown, and its unit
        editor->setTooltip (shownCaption() + (unit.isNotEmpty() ? " (" + unit + ")" : juce::String()));
        ui::showTooltipAsTyped (*editor);
    }
    repaint();
}

// Text that does not parse changes nothing, and updateTooltip then puts the current number back
// into the label.
void KorvaneDial::commitTypedValue()
{
    if (parameter != nullptr && slider.isEnabled())
    {
        if (const auto typed = ui::parseTypedValue (valueEditor.getText()))
        {
            const double lo = slider.getMinimum(), hi = slider.getMaximum();
            double value = juce::jlimit (lo, hi, *typed);
            // The slider took its range, snapping function and interval included,
            // from the parameter; JUCE 7 offers no getter on the slider itself.
            const auto& range = parameter->getNormalisableRange();
            // Limited again after snapping, since a custom snapping function or the trip through
            // float may land just outside. In a 0-100 range with step 0.5, 33.3 becomes 33.5 and
            // 250 becomes 100.
            value = juce::jlimit (lo, hi, (double) range.snapToLegalValue ((float) value));
            // An unchanged value starts no gesture, so the host sees no empty edit.
            if (value != slider.getValue())
            {
                // Marks the start and end of a drag around the change, so the host gets one
                // complete gesture; the synchronous notification makes the change arrive before
                // the gesture ends.
                const juce::Slider::ScopedDragNotification gesture (slider);
                slider.setValue (value, juce::sendNotificationSync);
            }
        }
    }
    updateTooltip();
    repaint();
}

void KorvaneDial::mouseDown (const juce::MouseEvent&)
{
    keyboardFocusHighlight = false;
    repaint();
}

void KorvaneDial::enablementChanged()
{
    // An edit left open would outlive the enabled state, so its text is discarded.
    if (! isEnabled())
        valueEditor.hideEditor (true);
    updateTooltip();
    repaint();
}

// Keys the focused slider does not use travel up to its parent, which is how Enter arrives here.
// Returning true stops it from going further.
bool KorvaneDial::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey && parameter != nullptr && slider.isEnabled())
    {
        valueEditor.showEditor();
        return true;
    }
    return false;
}

void KorvaneDial::focusOfChildComponentChanged (juce::Component::FocusChangeType cause)
{
    // Focus gained by Tab or from code counts as keyboard focus. The flag may also be set when
    // focus leaves, so painting checks hasKeyboardFocus as well.
    keyboardFocusHighlight = cause != juce::Component::focusChangedByMouseClick;
    slider.repaint();
    repaint();
}

namespace
{
constexpr int badgeHeight = 13, captionHeight = 16, plainReadoutHeight = 17, boxHeight = 20, boxMaxWidth = 82;
} // namespace

// Empty in the plain layout, where the caption shares the readout's row. The heights must match
// the top computed in resized, or the caption would overlap the knob.
juce::Rectangle<int> KorvaneDial::getCaptionArea() const noexcept
{
    return largeReadout ? juce::Rectangle<int> { 0, ordinal > 0 ? badgeHeight : 0, getWidth(), captionHeight }
                        : juce::Rectangle<int>();
}

void KorvaneDial::resized()
{
    const int w = getWidth(), h = getHeight();
    const int top = (ordinal > 0 ? badgeHeight : 0) + (largeReadout ? captionHeight : 0);
    const int readoutHeight = largeReadout ? boxHeight : plainReadoutHeight;
    // The knob takes what the rows leave, never less than zero. At 80 x 100 with a badge and large
    // readout, top is 29 and d is min (72, 51, maxKnobDiameter), so 51 if that limit allows it.
    const int d = juce::jmax (0, juce::jmin (w - 8, h - readoutHeight - top, maxKnobDiameter));
    slider.setBounds ((w - d) / 2, top, d, d);
    if (largeReadout)
    {
        const int boxWidth = juce::jmin (w, boxMaxWidth);
        valueEditor.setBounds ((w - boxWidth) / 2, slider.getBottom(), boxWidth, boxHeight);
    }
    else
    {
        valueEditor.setBounds (0, slider.getBottom(), w, plainReadoutHeight);
    }
}

void KorvaneDial::paint (juce::Graphics& g)
{
    const auto* laf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    // Under a look-and-feel of another class the colours fall back to theme 0.
    const auto palette = laf != nullptr ? laf->getPalette() : ui::themePalette (0);
    const bool live = parameter != nullptr && slider.isEnabled();
    auto colour = live ? palette.textSecondary : palette.textMuted.withMultipliedAlpha (0.65f);
    g.setFont (ui::fontForLanguage (11.0f, juce::Font::plain));

    if (ordinal > 0)
    {
        g.setColour (colour);
        // catalogue: a number
        ui::drawLocalisedText (g, juce::String (ordinal), { 0, 0, getWidth(), badgeHeight }, juce::Justification::centred);
    }

    if (largeReadout)
    {
        g.setColour (colour);
        ui::drawLocalisedFittedText (g, ui::asShown (shownCaption()), getCaptionArea(), juce::Justification::centred, 1, 0.72f);
        paintBoxedReadout (g, palette, live);
        return;
    }

    juce::String text = shownCaption();
    // In the plain layout one row serves both texts: the caption normally, the value while the
    // slider has keyboard focus.
    if (parameter != nullptr && keyboardFocusHighlight && slider.hasKeyboardFocus (true))
    {
        colour = palette.textPrimary;
        text = readoutText();
    }
    // The text would lie beneath the open editor in the same row, so it is left out during an
    // edit.
    if (! valueEditor.isBeingEdited())
    {
        g.setColour (colour);
        ui::drawLocalisedFittedText (g, ui::asShown (text), { 0, valueEditor.getY(), getWidth(), plainReadoutHeight },
                                     juce::Justification::centred, 1, 0.72f);
    }
}

void KorvaneDial::paintBoxedReadout (juce::Graphics& g, const ui::ThemePalette& palette, bool live)
{
    // The half-pixel inset puts a one-pixel outline on whole pixels instead of blurring it across
    // two.
    const auto box = valueEditor.getBounds().toFloat().reduced (0.5f);
    if (box.isEmpty())
        return;
    const bool focused = parameter != nullptr && keyboardFocusHighlight && slider.hasKeyboardFocus (true);
    g.setColour (palette.inset.withMultipliedAlpha (live ? 1.0f : 0.6f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (focused ? palette.accent0.withAlpha (0.85f) : palette.outline.withMultipliedAlpha (live ? 1.0f : 0.5f));
    g.drawRoundedRectangle (box, 3.0f, focused ? 1.2f : 1.0f);
    // Without a parameter the box is still drawn but stays blank; during an edit the editor shows
    // the text.
    if (valueEditor.isBeingEdited() || parameter == nullptr)
        return;
    g.setColour (live ? palette.textPrimary : palette.textMuted.withMultipliedAlpha (0.65f));
    g.setFont (ui::fontForLanguage (12.0f, juce::Font::plain));
    ui::drawLocalisedFittedText (g, ui::asShown (readoutText()), valueEditor.getBounds().reduced (3, 0),
                                 juce::Justification::centred, 1, 0.72f);
}
