/*
 * Draws the interface's widgets from one theme palette and gives JUCE the matching colour table,
 * so JUCE's own drawing follows the theme too. Setting a theme replaces the palette and rewrites
 * that table; variations between widgets come from component properties read at each paint. Widget
 * text is translated as it is drawn unless it is marked to stand as typed, then fitted by routines
 * that cope with any script. Menus and tooltips are measured in one call and painted in another,
 * so both must choose the same text, font and margins. Scope objects decide which live instance is
 * JUCE's default.
 */
#include "ui/KorvaneLookAndFeel.h"

#include "ui/ComponentProperties.h"
#include "ui/DrawingHelpers.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/LiteralTexts.h"
#include "ui/ShapedText.h"
#include "ui/ShapedTextEditor.h"
#include "ui/TextHelpers.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cmath>
#include <vector>

namespace
{
namespace ui = kvane::ui;
namespace props = kvane::ui::props;

// A property that was never set reads as false, so a widget only carries the roles it has.
bool flag (const juce::Component& c, const juce::Identifier& key)
{
    return static_cast<bool> (c.getProperties().getWithDefault (key, false));
}

bool literalText (const juce::Component& c)
{
    return ui::showsTextAsTyped (c);
}

juce::String shownText (const juce::String& text, bool literal)
{
    return literal ? text : ui::translate (text); // catalogue: the widget's text, checked where it was set
}

// The text-size preference is not applied here. A font stored in a label must stay unscaled,
// because drawLabel multiplies its height when it paints and would otherwise apply the preference
// twice.
juce::Font languageFont (float height, bool bold)
{
    return ui::fontForLanguage (height, bold ? juce::Font::bold : juce::Font::plain);
}

// Focus in a child counts as well, so a widget keeps its glow while an editor inside it is being
// typed in.
bool hasFocusWithin (const juce::Component& c)
{
    return c.hasKeyboardFocus (true);
}

// Disabled widgets are drawn as a whole at 0.38 opacity, so overlapping parts
// do not add up to darker patches.
struct DisabledLayer
{
    DisabledLayer (juce::Graphics& graphics, bool enabled) : g (graphics), active (! enabled)
    {
        if (active)
            g.beginTransparencyLayer (0.38f);
    }
    // Closing the layer in the destructor keeps begin and end paired on early returns too, such as
    // the transparent branch of drawButtonBackground. The object has to be created before the
    // first drawing call it should cover.
    ~DisabledLayer()
    {
        if (active)
            g.endTransparencyLayer();
    }
    juce::Graphics& g;
    bool active;
};

// The alignment passed in is for text read from the left; justificationForText may change it to
// suit the text itself. The text stays on one line and may be squeezed down to minimumScale of its
// width before it is cut.
void drawFittedLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area,
                     juce::Justification justification, float minimumScale)
{
    ui::drawFittedTextAnyScript (g, text, area, ui::justificationForText (text, justification), 1, minimumScale);
}

// Menus read from the right in a right-to-left interface: the tick or icon at
// the right, the text right-aligned, the submenu arrow at the left pointing
// left, the shortcut at the left.
bool mirroredMenus()
{
    // Arabic is the one language treated as right-to-left here. createTooltipLayout makes the same
    // test on its own, so another such language has to be added in both places.
    return ui::currentLanguageCode() == "ar";
}

// A menu item showing this text as it is, laid out as JUCE lays it out.
// Plain texts in a left-to-right interface are drawn by JUCE; every other
// item here, with its text shaped (complex scripts, a face per script) and,
// in a right-to-left interface, mirrored.
void drawMenuItem (KorvaneLookAndFeel& laf, juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                   bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& translated,
                   const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    const bool mirrored = mirroredMenus();
    if (isSeparator || (! mirrored && ! kvane::platform::needsShaping (translated)))
    {
        // The qualified name calls JUCE's version directly. A plain virtual call would reach
        // KorvaneLookAndFeel::drawPopupMenuItem, which calls this function again without end.
        laf.juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked,
                                                     hasSubMenu, translated, shortcutKeyText, icon, textColour);
        return;
    }

    auto r = area.reduced (1);
    // A disabled item under the mouse gets no highlight; it falls through to the plain colour at
    // half opacity.
    if (isHighlighted && isActive)
    {
        g.setColour (laf.findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (laf.findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        const auto colour = textColour != nullptr ? *textColour : laf.findColour (juce::PopupMenu::textColourId);
        g.setColour (colour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }
    // The side margin grows with the width up to 5 px: an area 60 px wide gets 3 px, and from 100
    // px on it is 5.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    // The start side (left, or right when mirrored) and the end side.
    const auto fromStart = [&r, mirrored] (int amount) { return mirrored ? r.removeFromRight (amount) : r.removeFromLeft (amount); };
    // Both lambdas cut strips off the same r, so the order of the calls is the layout: icon
    // column, submenu arrow, gap, and the text gets what is left.
    const auto fromEnd = [&r, mirrored] (int amount) { return mirrored ? r.removeFromLeft (amount) : r.removeFromRight (amount); };

    auto font = laf.getPopupMenuFont();
    // The font may fill the row's height divided by 1.3. An area 26 px high leaves 24 px after the
    // 1 px reduction, which caps the font at about 18.5 px.
    const float maxFontHeight = (float) r.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // This column is taken even when there is neither icon nor tick, so that texts of ticked and
    // unticked items line up. Only an item with an icon takes a further half column as a gap.
    const auto iconArea = fromStart (juce::roundToInt (maxFontHeight)).toFloat();
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        fromStart (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = laf.getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        const float arrowH = 0.6f * laf.getPopupMenuFont().getAscent();
        const auto arrowArea = fromEnd ((int) arrowH);
        // The arrow's base lies on the side nearer the text and its tip points outwards. With
        // arrowH 6 and x 100, the tip is at 103.6, or at 96.4 when mirrored.
        const float x = (float) (mirrored ? arrowArea.getRight() : arrowArea.getX());
        const float tip = mirrored ? x - arrowH * 0.6f : x + arrowH * 0.6f;
        const float halfH = (float) r.getCentreY();
        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (tip, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    fromEnd (3);
    ui::drawFittedTextAnyScript (g, translated, r, mirrored ? juce::Justification::centredRight : juce::Justification::centredLeft,
                                 1, 0.85f);

    if (shortcutKeyText.isNotEmpty())
    {
        // The shortcut shares the text's rectangle and is aligned to its opposite end, at three
        // quarters of the item's font height: 16 px becomes 12. The copy keeps the capped height
        // worked out above.
        auto small = font;
        small.setHeight (font.getHeight() * 0.75f);
        small.setHorizontalScale (0.95f);
        g.setFont (small);
        ui::drawFittedTextAnyScript (g, shortcutKeyText, r,
                                     mirrored ? juce::Justification::centredLeft : juce::Justification::centredRight, 1, 1.0f);
    }
}

} // namespace

KorvaneLookAndFeel::KorvaneLookAndFeel() : palette (ui::themePalette (0))
{
    setDefaultSansSerifTypefaceName (ui::defaultSansTypefaceName());
    applyPaletteColours();
}

juce::Typeface::Ptr KorvaneLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Fonts without an embedded typeface give null here and go on to JUCE's normal lookup.
    if (auto embedded = ui::embeddedTypefaceForFont (font))
        return embedded;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void KorvaneLookAndFeel::setTheme (int index)
{
    // The index and palette must be in place before applyPaletteColours, which reads both. Nothing
    // here tells components about the change: those already on screen need a look-and-feel change
    // sent to them, and not just a repaint, since some copy colours in lookAndFeelChanged, as
    // KorvaneLatchKeyboard does.
    themeIndex = index;
    palette = ui::themePalette (index);
    knobLayers.clear();
    applyPaletteColours();
}

juce::Colour KorvaneLookAndFeel::getAccentColour (const juce::Component& component) const
{
    // The role is looked up at each call, so a changed role shows at the next paint without any
    // cache to clear.
    return palette.accent (ui::accentIndexFromRole (component.getProperties()[props::accentRole]));
}

void KorvaneLookAndFeel::applyPaletteColours()
{
    const auto& p = palette;
    const bool light = ui::isLightTheme (themeIndex);
    // The scheme has to be set before the table below. JUCE resets its standard colour IDs from
    // the scheme in this call, so the other order would lose the specific colours.
    setColourScheme ({ p.windowBackground, p.inset, p.surface, p.outline, p.textPrimary, p.accent0, p.textPrimary,
                       p.accent0.withAlpha (0.22f), p.textPrimary });

    // These are defaults for every component using this look. A colour set on a component itself
    // wins over them, which is how KorvaneLatchKeyboard replaces the keyboard colours listed here
    // with its own.
    const std::pair<int, juce::Colour> table[] = {
        { juce::TextEditor::focusedOutlineColourId, p.accent0.withAlpha (0.65f) },
        { juce::TextEditor::highlightColourId, p.accent0.withAlpha (0.25f) },
        { juce::TextEditor::highlightedTextColourId, p.textPrimary },
        { juce::Slider::textBoxHighlightColourId, p.accent0.withAlpha (0.25f) },
        { juce::TooltipWindow::backgroundColourId, p.surface },
        { juce::TooltipWindow::textColourId, p.textPrimary },
        { juce::TooltipWindow::outlineColourId, p.outlineStrong },
        { juce::MidiKeyboardComponent::whiteNoteColourId, light ? p.surface : p.textPrimary },
        { juce::MidiKeyboardComponent::blackNoteColourId, light ? p.knobCapBottom : p.inset },
        { juce::MidiKeyboardComponent::keySeparatorLineColourId, p.outline },
        { juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, p.accent0.withAlpha (0.16f) },
        { juce::MidiKeyboardComponent::keyDownOverlayColourId, p.accent0.withAlpha (0.48f) },
        { juce::MidiKeyboardComponent::textLabelColourId, light ? p.textPrimary : p.windowBackground },
        { juce::ResizableWindow::backgroundColourId, p.windowBackground },
        { juce::Label::textColourId, p.textSecondary },
        { juce::Slider::thumbColourId, p.accent0 },
        { juce::Slider::rotarySliderFillColourId, p.accent0 },
        { juce::Slider::rotarySliderOutlineColourId, p.track },
        { juce::Slider::textBoxTextColourId, p.textPrimary },
        { juce::Slider::textBoxBackgroundColourId, p.inset },
        { juce::Slider::textBoxOutlineColourId, p.outline },
        { juce::ComboBox::backgroundColourId, p.inset },
        { juce::ComboBox::textColourId, p.textPrimary },
        { juce::ComboBox::outlineColourId, p.outline },
        { juce::ComboBox::arrowColourId, p.accent0 },
        { juce::PopupMenu::backgroundColourId, p.surface },
        { juce::PopupMenu::textColourId, p.textPrimary },
        { juce::PopupMenu::highlightedBackgroundColourId, p.accent0.withAlpha (0.18f) },
        { juce::PopupMenu::highlightedTextColourId, p.textPrimary },
        { juce::TextButton::buttonColourId, p.surface },
        { juce::TextButton::buttonOnColourId, p.accent0.withAlpha (0.22f) },
        { juce::TextButton::textColourOffId, p.textSecondary },
        { juce::TextButton::textColourOnId, p.textPrimary },
        { juce::TextEditor::backgroundColourId, p.inset },
        { juce::TextEditor::textColourId, p.textPrimary },
        { juce::TextEditor::outlineColourId, p.outline },
        { juce::TabbedButtonBar::tabOutlineColourId, p.outline },
        { juce::TabbedButtonBar::frontOutlineColourId, p.accent0 },
        { juce::TabbedComponent::outlineColourId, p.outline },
    };
    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

juce::TextLayout KorvaneLookAndFeel::createTooltipLayout (const juce::String& text, juce::Colour colour) const
{
    // getTooltipBounds and drawTooltip both build their layout here, so the window's size and the
    // painted lines agree. Lines break at 400 px times the text-size scale, which keeps the number
    // of words on a line about the same at each size. The colour has no effect on the
    // measurements.
    const float scale = ui::textSizeScale();
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    if (ui::currentLanguageCode() == "ar")
        s.setReadingDirection (juce::AttributedString::rightToLeft);
    s.append (text, languageFont (13.0f * scale, false), colour);
    juce::TextLayout layout;
    layout.createLayout (s, 400.0f * scale);
    return layout;
}

//==============================================================================
void KorvaneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool down)
{
    const bool enabled = button.isEnabled();
    const bool hot = highlighted && enabled;
    const bool pressed = down && enabled;
    const bool isTransparent = flag (button, props::transparent);
    const bool quiet = flag (button, props::quiet);
    const bool power = flag (button, props::power);
    const bool fxRow = flag (button, props::fxRow);
    const bool sourceRow = flag (button, props::sourceRow);
    const bool primary = flag (button, props::primaryAction);
    const bool destructive = flag (button, props::destructiveAction);
    const bool chrome = flag (button, props::chromeControl);
    const bool on = button.getToggleState();
    const auto accent = getAccentColour (button);
    // A destructive button swaps its own accent for accent3 in the fills, outlines and marks below
    // that use base.
    const auto base = destructive ? palette.accent3 : accent;
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    // The half-pixel inset centres a thin outline on the pixel grid: a button 80 px wide is
    // outlined from 0.5 to 79.5. Clamping at zero keeps the rectangle valid when the button has no
    // size yet.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));
    const bool focused = enabled && hasFocusWithin (button);

    // The colours below are written as for an enabled button; this layer fades them together. It
    // must stay ahead of all drawing in this method.
    const DisabledLayer layer (g, enabled);

    // A transparent button shows nothing at rest. Hover gives it a tint and an outline, keyboard
    // focus a fainter pair, and hover wins when both apply; the glow is added for focus in either
    // case.
    if (isTransparent)
    {
        if (hot)
        {
            g.setColour (base.withAlpha (0.12f));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (base.withAlpha (0.42f));
            g.drawRoundedRectangle (r, 4.0f, 0.9f);
        }
        else if (focused)
        {
            g.setColour (base.withAlpha (0.07f));
            g.fillRoundedRectangle (r, 4.0f);
            g.setColour (base.withAlpha (0.28f));
            g.drawRoundedRectangle (r, 4.0f, 0.9f);
        }
        if (focused)
            ui::drawFocusGlow (g, r.reduced (1.0f), palette, 4.0f);
        return;
    }

    juce::Colour fill;
    // The order sets the priority of the roles. A button that is both primary and destructive
    // takes the primary opacities in the destructive colour, and the toggle state matters only
    // when neither role is set.
    if (primary)
        fill = base.withAlpha (pressed ? 0.25f : hot ? 0.21f : 0.16f);
    else if (destructive)
        fill = base.withAlpha (pressed ? 0.18f : hot ? 0.13f : 0.07f);
    else if (on)
        fill = base.withAlpha (sourceRow ? 0.2f : fxRow ? 0.13f : power ? 0.2f : 0.11f);
    else if (sourceRow)
        fill = palette.inset.interpolatedWith (accent, hot ? 0.12f : 0.065f);
    else if (fxRow)
        fill = palette.inset.withAlpha (0.92f);
    else if (quiet || chrome)
        fill = palette.inset.withAlpha (hot ? 0.54f : 0.25f);
    else
        fill = palette.surface;

    // Primary and destructive fills already carry hover and press in their opacity, so the shared
    // brightening and darkening would count those states twice.
    if (! primary && ! destructive)
    {
        if (hot)
            fill = fill.brighter (0.065f);
        if (pressed)
            fill = fill.darker (0.09f);
    }

    // A lit or primary button starts its gradient brighter at the top, which makes it look raised
    // next to the nearly flat resting ones.
    const float k = (on || primary) ? 0.1f : 0.025f;
    g.setGradientFill (juce::ColourGradient (fill.brighter (k), 0.0f, r.getY(), fill.darker (0.1f), 0.0f,
                                             r.getBottom(), false));
    g.fillRoundedRectangle (r, 4.0f);

    auto outlineColour = palette.outline.withAlpha ((quiet || chrome) ? 0.42f : 0.82f);
    if (primary)
        outlineColour = base.withAlpha (0.72f);
    else if (on)
        outlineColour = base.withAlpha ((fxRow || sourceRow) ? 0.82f : 0.62f);
    else if (hot)
        outlineColour = base.withAlpha (0.58f);
    // Tested last and outside the chain, so the press outline replaces whichever one the role,
    // toggle state or hover chose.
    if (pressed)
        outlineColour = base.withAlpha (0.88f);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 4.0f, primary ? 1.0f : 0.9f);

    if (pressed)
    {
        g.setColour (palette.shadow.withAlpha (0.28f));
        g.drawLine (r.getX() + 5.0f, r.getY() + 2.0f, r.getRight() - 5.0f, r.getY() + 2.0f, 1.4f);
    }

    // The bar at the left edge marks a lit or primary button; a power button is left out because
    // its icon takes the accent instead. In a button 30 px high the bar runs from y 4 to y 25.
    if ((on || primary) && ! power)
    {
        const bool rowRole = fxRow || sourceRow;
        g.setColour (base.withAlpha ((primary || rowRole) ? 0.95f : 0.75f));
        g.fillRoundedRectangle (1.0f, 4.0f, 2.5f, r.getHeight() - 8.0f, 1.0f);
        g.setColour (base.withAlpha (primary ? 0.055f : 0.08f));
        g.fillRoundedRectangle (r.reduced (1.0f), 4.0f);
    }

    const float cy = r.getY() + r.getHeight() / 2.0f;
    if (fxRow || sourceRow)
    {
        // A source row keeps its accent when off and only fades, while an effect row's dot turns
        // to the muted text colour. The halo replaces the dot's opacity with 0.18, and both
        // circles are centred on x 11.5, left of where drawButtonText starts a row's text.
        auto dot = (on || sourceRow) ? base : palette.textMuted;
        dot = dot.withAlpha (! enabled ? 0.25f : on ? 0.95f : sourceRow ? 0.8f : 0.45f);
        g.setColour (dot.withAlpha (0.18f));
        g.fillEllipse (6.5f, cy - 5.0f, 10.0f, 10.0f);
        g.setColour (dot);
        g.fillEllipse (9.0f, cy - 2.5f, 5.0f, 5.0f);
    }

    if (power)
    {
        const float cx = r.getX() + r.getWidth() / 2.0f;
        juce::Path icon;
        // JUCE measures arc angles clockwise from the top. Running from 0.6 to 5.68319, which is
        // 2π minus 0.6, leaves a gap of 1.2 radians at the top for the vertical stroke of the
        // power symbol.
        icon.addCentredArc (cx, cy, 5.0f, 5.0f, 0.0f, 0.6f, 5.68319f, true);
        icon.startNewSubPath (cx, cy - 7.0f);
        icon.lineTo (cx, cy - 1.0f);
        g.setColour (on ? base : palette.textSecondary);
        g.strokePath (icon, juce::PathStrokeType (1.4f));
    }

    if (focused)
        ui::drawFocusGlow (g, r.reduced (1.0f), palette, 4.0f);
}

juce::Font KorvaneLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The button's height alone picks the role: 24 px gives role 1, 28 px role 3, and from 30 px
    // on role 3 with the second argument true. The text-size scale comes afterwards, so the
    // preference never moves a button to another role.
    auto font = ui::roleFont (buttonHeight < 26 ? 1 : 3, buttonHeight >= 30);
    return font.withHeight (font.getHeight() * ui::textSizeScale());
}

void KorvaneLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    // A power button is drawn as an icon by drawButtonBackground, and a transparent one has no
    // text painted here.
    if (flag (button, props::power) || flag (button, props::transparent))
        return;

    const bool enabled = button.isEnabled();
    const bool on = button.getToggleState();
    const bool fxRow = flag (button, props::fxRow);
    const bool sourceRow = flag (button, props::sourceRow);
    const bool primary = flag (button, props::primaryAction);
    const bool rowRole = fxRow || sourceRow;
    const int w = button.getWidth(), h = button.getHeight();

    // Row text starts at 21 px to clear the dot, whose halo ends at 16.5 px. Rows keep 5 px free
    // at the right, other buttons 5 px on both sides.
    juce::Rectangle<int> area = rowRole ? juce::Rectangle<int> (21, 0, juce::jmax (w - 26, 0), h)
                                        : juce::Rectangle<int> (5, 0, juce::jmax (w - 10, 0), h);

    auto colour = (on || primary) ? palette.textPrimary : palette.textSecondary;
    if (sourceRow && ! on)
        colour = palette.textSecondary.interpolatedWith (getAccentColour (button), 0.45f);
    if (flag (button, props::destructiveAction) && highlighted && enabled)
        colour = palette.accent3;
    // JUCE calls this method separately from drawButtonBackground, whose layer has closed by now,
    // so the text applies the 0.38 for disabled widgets itself.
    colour = colour.withAlpha (enabled ? 1.0f : 0.38f);
    g.setColour (colour);

    const float scale = ui::textSizeScale();
    if (fxRow)
    {
        g.setFont (languageFont (9.0f * scale, true));
        const auto state = ui::translate (on ? "ON" : "OFF");
        // A row narrower than the 31 px box leaves less room than the words need
        // (4 px at 30 px wide, which shows only an ellipsis): there the box takes
        // the width of the longer word, against the button's right edge to stay
        // as clear of the row dot as it can.
        const auto& font = g.getCurrentFont();
        // Both words are measured, whichever is showing, so the box keeps its width and place when
        // the row is toggled. The extra pixel gives the rounded width a little room.
        const int fit = (int) std::ceil (juce::jmax (font.getStringWidthFloat (ui::translate ("ON")),
                                                     font.getStringWidthFloat (ui::translate ("OFF"))))
                        + 1;
        juce::Rectangle<int> stateArea;
        // A button 80 px wide leaves 54 px, of which the state takes 31 and the name 23. The limit
        // is the smaller of fit and 31, so a long translation does not push a wide row into the
        // narrow layout; it is squeezed into the box instead.
        if (area.getWidth() >= juce::jmin (fit, 31))
        {
            stateArea = area.removeFromRight (juce::jmin (area.getWidth(), 31));
        }
        else
        {
            // With w 30 and fit 20 the state lies from x 8 to x 28. The name's area then shrinks
            // to nothing, so the two cannot overlap.
            stateArea = juce::Rectangle<int> (0, 0, w - 2, h).removeFromRight (fit);
            stateArea.setLeft (juce::jmax (stateArea.getX(), 0));
            area.setWidth (0);
        }
        ui::drawFittedTextAnyScript (g, state, stateArea, juce::Justification::centred, 1);
    }

    // The font is set again because the state word above may have left its smaller one in the
    // context.
    g.setFont (getTextButtonFont (button, h));
    const auto text = shownText (button.getButtonText(), literalText (button));
    drawFittedLine (g, text, area, rowRole ? juce::Justification::centredLeft : juce::Justification::centred, 0.72f);
}

void KorvaneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted,
                                           bool down)
{
    const bool enabled = button.isEnabled();
    const bool hot = highlighted && enabled, pressed = down && enabled;
    const bool on = button.getToggleState();
    const auto accent = getAccentColour (button);
    const float w = (float) button.getWidth(), h = (float) button.getHeight();
    const float x0 = 0.5f, y0 = 0.5f;
    const float boxZone = juce::jmin (w - 1.0f, 24.0f);

    const DisabledLayer layer (g, enabled);

    // A text that reads from the right starts at the button's right edge, so
    // its box goes there too: it stays beside its words however wide the
    // button is, and both swap ends together.
    const auto text = shownText (button.getButtonText(), literalText (button));
    const bool fromRight = ui::justificationForText (text, juce::Justification::centredLeft)
                               .testFlags (juce::Justification::right);
    // Mirrors a rectangle across the button's width and keeps its size. In a button 100 px wide, a
    // box from 4.5 to 20.5 moves to 79.5 to 95.5. Box and text must both go through this, or they
    // would end up on the same side.
    const auto place = [fromRight, w] (juce::Rectangle<float> r) { return fromRight ? r.withX (w - r.getRight()) : r; };

    const auto box = place ({ x0 + (boxZone - 16.0f) / 2.0f, y0 + (h - 1.0f - 16.0f) / 2.0f, 16.0f, 16.0f });
    auto fill = on ? accent.withAlpha (0.22f) : palette.inset;
    if (hot)
        fill = fill.brighter (0.065f);
    if (pressed)
        fill = fill.darker (0.09f);
    g.setColour (fill);
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (on ? accent.withAlpha (0.88f) : palette.outline);
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    if (on)
    {
        juce::Path tick;
        // The points are offsets from the box's corner, so the tick follows the box to either
        // side. Its shape is not mirrored.
        tick.startNewSubPath (box.getX() + 3.3f, box.getY() + 8.0f);
        tick.lineTo (box.getX() + 6.6f, box.getY() + 12.2f);
        tick.lineTo (box.getX() + 13.0f, box.getY() + 3.5f);
        g.setColour (palette.textPrimary);
        g.strokePath (tick, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (on ? palette.textPrimary : palette.textSecondary);
    g.setFont (languageFont (12.0f * ui::textSizeScale(), on));
    // At 100 px wide the text runs from 26.5 to 97.5 before mirroring. The width is clamped at
    // zero for a button hardly wider than its box.
    const auto textArea = place ({ x0 + boxZone + 2.0f, 0.0f, juce::jmax (w - 1.0f - boxZone - 4.0f, 0.0f), h });
    drawFittedLine (g, text, textArea.toNearestInt(), juce::Justification::centredLeft, 0.72f);

    if (enabled && hasFocusWithin (button))
        ui::drawFocusGlow (g, button.getLocalBounds().toFloat().reduced (1.0f), palette, 4.0f);
}

void KorvaneLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // JUCE fills the background before it draws the editor's text, so the field is prepared here
    // ahead of that. The shaped text itself follows in drawTextEditorOutline.
    ui::prepareShapedTextEditor (editor);
    juce::LookAndFeel_V4::fillTextEditorBackground (g, width, height, editor);
}

juce::CaretComponent* KorvaneLookAndFeel::createCaretComponent (juce::Component* keyFocusOwner)
{
    // The caller takes ownership of the returned component, as JUCE expects of this method.
    return ui::createShapedFieldCaret (keyFocusOwner);
}

void KorvaneLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // JUCE asks for the outline after the editor's contents have been painted, so the placeholder
    // and shaped text drawn here land on top of them. The frame and glow come later still, so long
    // text cannot cover them.
    ui::drawShapedPlaceholder (g, editor);
    ui::drawShapedFieldText (g, editor);
    const bool enabled = editor.isEnabled();
    const bool hot = enabled && editor.isMouseOver (true);
    g.setColour (! enabled ? palette.outline.withAlpha (0.38f) : hot ? palette.accent0.withAlpha (0.58f) : palette.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, 4.0f, hot ? 1.15f : 1.0f);
    if (enabled && hasFocusWithin (editor))
        ui::drawFocusGlow (g, { 1.5f, 1.5f, (float) width - 3.0f, (float) height - 3.0f }, palette, 4.0f);
}

//==============================================================================
void KorvaneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int,
                                       int, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    const bool hot = enabled && box.isMouseOver (true);
    const bool pressed = enabled && isButtonDown;
    const auto accent = getAccentColour (box);
    const float w = (float) width, h = (float) height;
    const juce::Rectangle<float> body (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    const DisabledLayer layer (g, enabled);

    auto top = palette.inset.brighter (hot ? 0.065f : 0.04f);
    if (pressed)
        top = top.darker (0.09f);
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.5f, palette.inset, 0.0f, h - 0.5f, false));
    g.fillRoundedRectangle (body, 4.0f);

    // The arrow zone follows the height within limits: 24 px gives 22.08, 30 px gives 27.6 and 40
    // px gives 32. JUCE's own button rectangle is ignored, and positionComboBoxText repeats this
    // formula to keep the text out of the zone, so change both together.
    const float z = juce::jlimit (22.0f, 32.0f, h * 0.92f);
    const float sx = std::round (w - 0.5f - z);
    g.setColour (hot ? accent.withAlpha (0.28f) : palette.outline.withAlpha (0.42f));
    g.drawLine (sx, 5.5f, sx, h - 5.5f, 1.0f);

    g.setColour (hot ? accent.withAlpha (0.72f) : palette.outline.withAlpha (0.82f));
    g.drawRoundedRectangle (body, 4.0f, hot ? 1.0f : 0.9f);

    const float cx = w - 0.5f - z / 2.0f, cy = (h - 1.0f) / 2.0f + 0.5f;
    // The sign flips the chevron while the box is held down: d = 1 points down, -1 points up.
    const float d = pressed ? -1.0f : 1.0f;
    juce::Path chevron;
    chevron.startNewSubPath (cx - 4.0f, cy - 2.0f * d);
    chevron.lineTo (cx, cy + 2.0f * d);
    chevron.lineTo (cx + 4.0f, cy - 2.0f * d);
    g.setColour (accent.withAlpha (0.92f));
    g.strokePath (chevron, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (enabled && hasFocusWithin (box))
        ui::drawFocusGlow (g, { 1.5f, 1.5f, w - 3.0f, h - 3.0f }, palette, 4.0f);
}

juce::Font KorvaneLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // Left unscaled on purpose of drawLabel, which paints the box's label and applies the
    // text-size scale itself.
    return languageFont (12.0f, false);
}

void KorvaneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // In a box of 120 by 24 px the zone is 22.08, so the text gets 120 - 6 - 22.08 - 4 = 87.92,
    // cut to 87 px. The clamps keep a very small box from giving its label a negative size.
    const float z = juce::jlimit (22.0f, 32.0f, (float) box.getHeight() * 0.92f);
    const int inset = box.getComponentID() == "nav.editors" ? 10 : 6;
    const float width = juce::jmax ((float) (box.getWidth() - inset) - z - 4.0f, 0.0f);
    label.setBounds (inset, 1, (int) width, juce::jmax (box.getHeight() - 2, 0));
    label.setBorderSize (juce::BorderSize<int> (0));
    label.setFont (languageFont (12.0f, false));
}

void KorvaneLookAndFeel::drawComboBoxTextWhenNothingSelected (juce::Graphics& g, juce::ComboBox& box,
                                                              juce::Label& label)
{
    const auto textColour = box.findColour (juce::ComboBox::textColourId);
    // This text is painted outside the layer of drawComboBox, so it sets its own opacity: half for
    // an enabled box, 0.38 for a disabled one.
    g.setColour (textColour.withMultipliedAlpha (box.isEnabled() ? 0.5f : 0.38f));
    // In English the label's font is used as it is; other languages swap in their own face at the
    // same height and weight. The scale is applied after either choice, once.
    auto font = label.getFont();
    if (ui::currentLanguageCode() != "en")
        font = languageFont (font.getHeight(), font.isBold());
    g.setFont (font.withHeight (font.getHeight() * ui::textSizeScale()));
    const auto text = shownText (box.getTextWhenNothingSelected(), literalText (box));
    // The graphics context belongs to the box here, so the label's bounds within the box are used
    // and not its local bounds.
    const auto area = label.getBorderSize().subtractedFrom (label.getBounds());
    drawFittedLine (g, text, area, label.getJustificationType(), 0.72f);
}

//==============================================================================
void KorvaneLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While the inline editor is open it shows the text, and drawing the label's text as well
    // would put the two on top of each other.
    if (label.isBeingEdited())
    {
        juce::LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    auto* parent = label.getParentComponent();
    juce::String text = label.getText();
    // A slider's text box shows the effective value when the slider carries one, formatted by the
    // slider's own conversion. While the mouse button is held the label's text stays, so a drag
    // shows the value being set and not a moving modulated one.
    if (auto* slider = dynamic_cast<juce::Slider*> (parent))
    {
        const auto& properties = slider->getProperties();
        if (properties.contains (props::kvaneEffectiveValue) && ! slider->isMouseButtonDown())
            text = slider->getTextFromValue (static_cast<double> (properties[props::kvaneEffectiveValue]));
    }
    else if (auto* combo = dynamic_cast<juce::ComboBox*> (parent))
    {
        if (combo->getProperties().contains (props::kvaneEffectiveChoiceText))
            text = combo->getProperties()[props::kvaneEffectiveChoiceText].toString();
    }
    // Translation comes after the substitutions above, so an effective choice name is translated
    // just like the label's own text.
    text = shownText (text, ui::labelShowsTextAsTyped (label));

    g.fillAll (label.findColour (juce::Label::backgroundColourId));
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.5f));
    const auto labelFont = label.getFont();
    // Only height and boldness survive from the label's font; the face comes from the interface
    // language. The stored font is not changed, so repeated paints do not enlarge it further.
    const auto font = languageFont (labelFont.getHeight() * ui::textSizeScale(), labelFont.isBold());
    g.setFont (font);

    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    // A line is taken as 1.15 times the font height. An area 40 px high with a 13 px font fits 40
    // / 14.95 = 2.67, so two lines; a label lower than one line still gets one.
    const int lines = juce::jmax (1, (int) std::floor ((float) area.getHeight() / (font.getHeight() * 1.15f)));
    ui::drawFittedTextAnyScript (g, text, area, ui::justificationForText (text, label.getJustificationType()), lines,
                                 0.72f);

    g.setColour (label.findColour (juce::Label::outlineColourId));
    g.drawRect (label.getLocalBounds(), 1);
}

juce::Font KorvaneLookAndFeel::getLabelFont (juce::Label& label)
{
    // JUCE asks for this font when it opens a label's editor, so typed text has the same size as
    // the painted text.
    const auto font = label.getFont();
    return font.withHeight (font.getHeight() * ui::textSizeScale());
}

//==============================================================================
juce::Font KorvaneLookAndFeel::getPopupMenuFont()
{
    // The scale is already included, so code that starts from this font must not multiply by it
    // again.
    return languageFont (12.0f * ui::textSizeScale(), false);
}

void KorvaneLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // catalogue: the widget's text, checked where it was set
    drawMenuItem (*this, g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, ui::translate (text),
                  shortcutKeyText, icon, textColour);
}

void KorvaneLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                                       const juce::PopupMenu::Options& options)
{
    // A menu shown from a component that marks its texts (or some of its
    // items) as the musician's shows those as they stand.
    auto* target = options.getTargetComponent();
    if (target != nullptr && ui::showsItemAsTyped (*target, item.itemID))
    {
        // The item's text goes in untranslated; the path below reaches the same drawing through
        // drawPopupMenuItem, which translates first.
        drawMenuItem (*this, g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked,
                      item.subMenu != nullptr, item.text, item.shortcutKeyDescription, item.image.get(),
                      item.colour == juce::Colour() ? nullptr : &item.colour);
        return;
    }
    // A default-constructed colour means that the item has none of its own. Null is passed then,
    // and the theme's menu text colour applies.
    drawPopupMenuItem (g, area, item.isSeparator, item.isEnabled, isHighlighted, item.isTicked,
                       item.subMenu != nullptr, item.text, item.shortcutKeyDescription, item.image.get(),
                       item.colour == juce::Colour() ? nullptr : &item.colour);
}

namespace
{
// The live scopes, oldest first (message thread only).
std::vector<KorvaneLookAndFeel*>& defaultLookAndFeels()
{
    // The list is shared by all instances in the process, since JUCE has one default look for all
    // of them. It holds plain pointers, so a look must outlive its scope.
    static std::vector<KorvaneLookAndFeel*> scopes;
    return scopes;
}
} // namespace

kvane::ui::DefaultLookAndFeelScope::DefaultLookAndFeelScope (KorvaneLookAndFeel& laf) : lookAndFeel (laf)
{
    defaultLookAndFeels().push_back (&lookAndFeel);
    // The newest scope wins, even when an older one is still alive.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
}

kvane::ui::DefaultLookAndFeelScope::~DefaultLookAndFeelScope()
{
    auto& scopes = defaultLookAndFeels();
    // Scopes may end in any order, so the entry is found by address and not popped from the end.
    // With A and then B alive, ending A leaves B as the default; ending B instead brings A back.
    scopes.erase (std::find (scopes.begin(), scopes.end(), &lookAndFeel));
    // With no scope left, null makes JUCE return to its built-in default, so no pointer to a
    // destroyed look stays behind.
    juce::LookAndFeel::setDefaultLookAndFeel (scopes.empty() ? nullptr : scopes.back());
}

void KorvaneLookAndFeel::drawPopupMenuSectionHeader (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                     const juce::String& sectionName)
{
    // As JUCE places it, in the bold language font, shaped, and from the
    // right in a right-to-left interface.
    const auto text = ui::translate (sectionName); // catalogue: the widget's text, checked where it was set
    auto font = getPopupMenuFont();
    // The menu font's height is already scaled and is passed on as it is; only the weight changes.
    font = languageFont (font.getHeight(), true);
    g.setFont (font);
    g.setColour (findColour (juce::PopupMenu::headerTextColourId));
    const bool mirrored = mirroredMenus();
    // The margins are 12 px on the reading side and 4 px on the other: an area 200 px wide gives
    // 12 to 196, or 4 to 188 when mirrored. Text sits at the bottom of the upper four fifths,
    // which leaves space before the first item.
    const juce::Rectangle<int> box (area.getX() + (mirrored ? 4 : 12), area.getY(), area.getWidth() - 16,
                                    (int) ((float) area.getHeight() * 0.8f));
    ui::drawFittedTextAnyScript (g, text, box, mirrored ? juce::Justification::bottomRight : juce::Justification::bottomLeft,
                                 1, 0.85f);
}

void KorvaneLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    // Empty options carry no target component, so the text is measured in translation.
    getIdealPopupMenuItemSizeWithOptions (text, isSeparator, standardMenuItemHeight, idealWidth, idealHeight, {});
}

void KorvaneLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                               int standardMenuItemHeight, int& idealWidth,
                                                               int& idealHeight,
                                                               const juce::PopupMenu::Options& options)
{
    auto* target = options.getTargetComponent();
    const bool literal = target != nullptr && literalText (*target);
    // catalogue: the widget's text, checked where it was set
    auto shown = literal ? text : ui::translate (text);
    // Only the item's ID says whether it stands as typed, and the ID is not
    // told here: such a menu is measured by the wider of the two.
    if (! literal && target != nullptr && ui::hasItemsShownAsTyped (*target)
        && getPopupMenuFont().getStringWidthFloat (text) > getPopupMenuFont().getStringWidthFloat (shown))
        shown = text;
    // The size is taken from the text as it will be shown. Measuring the untranslated name would
    // clip items whose translation is longer.
    juce::LookAndFeel_V4::getIdealPopupMenuItemSize (shown, isSeparator, standardMenuItemHeight, idealWidth,
                                                     idealHeight);
    if (! isSeparator && kvane::platform::needsShaping (shown))
    {
        // JUCE measured the text unshaped; the item draws it shaped.
        auto font = getPopupMenuFont();
        // This repeats the cap JUCE applied while measuring, so the unshaped width subtracted
        // below is the one it added. For a 24 px item the cap is about 18.5 px.
        if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
            font.setHeight ((float) standardMenuItemHeight / 1.3f);
        // Swaps the unshaped width for the shaped one and keeps JUCE's padding. If JUCE counted 80
        // px and the shaped text needs 92.3, the item grows by 93 - 80 = 13; it shrinks when
        // shaping makes the text narrower.
        idealWidth += (int) std::ceil (ui::textWidthAnyScript (shown, font)) - font.getStringWidth (shown);
    }
}

//==============================================================================
juce::Rectangle<int> KorvaneLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // The tooltip window hands the text over in the interface language.
    const auto& text = tipText;
    // English at the first text size is left to JUCE entirely. drawTooltip makes the same test,
    // and the two must stay alike, or a box measured one way would be painted the other.
    if (ui::textSizeIndex() == 0 && ui::currentLanguageCode() == "en")
        return juce::LookAndFeel_V4::getTooltipBounds (text, screenPos, parentArea);

    int w = 0, h = 0;
    if (kvane::platform::needsShaping (text))
    {
        // Shaped texts are measured by their shaped width, broken at 400.
        const float scale = ui::textSizeScale(), height = 13.0f * scale, limit = 400.0f * scale;
        const auto width = ui::textWidthAnyScript (text, languageFont (height, false));
        // A text over the limit gets one line more than its width needs, because breaking between
        // words leaves lines partly empty. At scale 1, a width of 900 gives 3 + 1 = 4 lines, so a
        // box of 414 by 58 px.
        const int lines = width <= limit ? 1 : (int) std::ceil (width / limit) + 1;
        w = (int) std::ceil (juce::jmin (width, limit)) + 14;
        h = (int) std::ceil (height * (float) lines) + 6;
    }
    else
    {
        const auto layout = createTooltipLayout (text, juce::Colours::black);
        // The added 14 and 6 px are the margins of 7 and 3 px on each side; drawTooltip takes the
        // same amounts off for shaped text.
        w = (int) std::ceil (layout.getWidth()) + 14;
        h = (int) std::ceil (layout.getHeight()) + 6;
    }
    // The tip opens towards the middle of the area. In a parent from 0 to 1000, a pointer at 700
    // puts a tip 200 px wide at 488, and one at 300 puts it at 324. The final constraint moves a
    // tip that still sticks out back inside.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void KorvaneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& tipText, int width, int height)
{
    const auto& text = tipText; // translated by the tooltip window
    if (ui::textSizeIndex() == 0 && ui::currentLanguageCode() == "en")
    {
        juce::LookAndFeel_V4::drawTooltip (g, text, width, height);
        return;
    }
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);
    if (kvane::platform::needsShaping (text))
    {
        g.setColour (findColour (juce::TooltipWindow::textColourId));
        g.setFont (languageFont (13.0f * ui::textSizeScale(), false));
        // The line count is recovered from the height: 58 px at scale 1 gives 52 / 13 = 4, as
        // getTooltipBounds reckoned. Rounding the line height down means it never comes out lower
        // than that count, and the inner clamp avoids a division by zero.
        ui::drawFittedTextAnyScript (g, text, area.toNearestInt().reduced (7, 3), juce::Justification::centred,
                                     juce::jmax (1, (height - 6) / juce::jmax (1, (int) (13.0f * ui::textSizeScale()))),
                                     1.0f);
        return;
    }
    createTooltipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, area);
}

//==============================================================================
void KorvaneLookAndFeel::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool isMouseOver,
                                        bool isMouseDown)
{
    const bool enabled = button.isEnabled();
    const bool front = button.isFrontTab();
    // The active area leaves out the margin JUCE keeps around a tab, so the fill, the marker and
    // the glow are all placed by it and not by the button's full bounds.
    const auto area = button.getActiveArea();
    const DisabledLayer layer (g, enabled);

    auto fill = front ? palette.surface : palette.surfaceLow;
    if (isMouseOver && enabled)
        fill = fill.brighter (0.065f);
    if (isMouseDown && enabled)
        fill = fill.darker (0.09f);
    g.setColour (fill);
    g.fillRect (area);
    if (front)
    {
        // The front tab's marker covers the bottom 2 px of the fill, so it must be painted after
        // it.
        g.setColour (palette.accent0);
        g.fillRect (area.getX(), area.getBottom() - 2, area.getWidth(), 2);
    }
    g.setColour (front ? palette.textPrimary : palette.textSecondary);
    g.setFont (languageFont (12.0f, front));
    // catalogue: the widget's text, checked where it was set
    ui::drawScaledFittedText (g, ui::translate (button.getButtonText()),
                              { area.getX() + 6, area.getY() + 2, juce::jmax (area.getWidth() - 12, 0),
                                juce::jmax (area.getHeight() - 4, 0) },
                              juce::Justification::centred, 1, 0.72f);
    if (enabled && hasFocusWithin (button))
        ui::drawFocusGlow (g, area.toFloat().reduced (1.0f), palette, 3.0f);
}

//==============================================================================
juce::Label* KorvaneLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    // The font stays unscaled because drawLabel scales it at each paint. The slider owns the
    // returned label.
    label->setFont (languageFont (13.0f, false));
    label->setBorderSize ({ 0, 2, 0, 2 });
    return label;
}

juce::Slider::SliderLayout KorvaneLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    // JUCE's layout stands for linear sliders and for those without a text box. For the rest only
    // the knob's square and the box's vertical position are replaced; the box keeps its width and
    // horizontal place.
    auto layout = juce::LookAndFeel_V4::getSliderLayout (slider);
    const auto style = slider.getSliderStyle();
    const bool rotary = style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag
                        || style == juce::Slider::RotaryVerticalDrag
                        || style == juce::Slider::RotaryHorizontalVerticalDrag;
    if (rotary && slider.getTextBoxPosition() != juce::Slider::NoTextBox)
    {
        const int width = slider.getWidth(), height = slider.getHeight();
        // A slider of 90 by 110 px with a 20 px text box has 90 px available, so the margin is 4
        // and the knob min(90, 76, 86) = 76, placed at x 7 with the box at y 80. At a height of 70
        // only 50 px are available: the margin is dropped and the knob takes all 50.
        const int available = juce::jmax (height - slider.getTextBoxHeight(), 0);
        const int margin = available >= 80 ? 4 : 0;
        const int size = juce::jmax (0, juce::jmin (width, 76, available - margin));
        // The knob sits at the top and is not centred vertically, so the text box follows right
        // under it and spare height collects at the bottom.
        layout.sliderBounds = { (width - size) / 2, 0, size, size };
        layout.textBoxBounds.setY (size + margin);
    }
    return layout;
}
