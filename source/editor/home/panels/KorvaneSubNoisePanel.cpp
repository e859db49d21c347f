/*
 * Fills, lays out and paints both panels from their component size alone. The constructors fill
 * the controls and bind them to the parameter tree they are given, resized() places them by
 * arithmetic on width and height, and paint() draws the card and its title behind them. Both
 * classes share the helpers below for quiet buttons, captions, Escape and the card. A panel
 * doesn't hide itself: the DNA button and Escape call onClose, which the owner sets after
 * construction, and they do nothing while it is empty.
 */
#include "editor/home/panels/KorvaneSubNoisePanel.h"

#include "ui/DrawingHelpers.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

namespace
{
// The index links these IDs to the captions below and to the selectors, captions and attachments
// members: 0 is the upper box, 1 the lower. Keep both arrays in the same order.
const char* const subChoiceIds[] { "subWaveform", "subOctave" };
const char* const subChoiceCaptions[] { kvane::ui::translatable ("SUB WAVE"), kvane::ui::translatable ("SUB OCTAVE") };

// One row describes one dial of the nebula panel; the constructor copies row i onto dials[i].
struct NebulaDial
{
    const char* parameterId;
    const char* caption;
    const char* unit;
    int accent;
    const char* help;
};
// Row order is also screen order: resized() puts row i in column i % 2 and line i / 2, so
// nebulaTravel, row 3, lands bottom right. The table needs at least as many rows as there are
// dials, because the constructor indexes it by dial.
const NebulaDial nebulaDials[] {
    { "nebulaAmount", kvane::ui::translatable ("AMOUNT"), "%", 0,
      kvane::ui::translatable ("Dry / cloud blend. 0% bypasses grain processing; SUB stays independent.") },
    { "nebulaSize", kvane::ui::translatable ("SIZE"), "ms", 0,
      kvane::ui::translatable ("Grain duration: 15-250 ms. Short grains add texture; long grains form a cloud.") },
    { "nebulaSpread", kvane::ui::translatable ("SPREAD"), "%", 1,
      kvane::ui::translatable ("Pitch scatter up to +/-70 cents and stereo spread. 0% is mono at centre pan.") },
    { "nebulaTravel", kvane::ui::translatable ("TRAVEL"), "%", 1,
      kvane::ui::translatable ("Each grain explores nearby wavetable frames. Existing WT POS modulation stays active.") },
};

// Takes the palette from the look and feel the component inherits, at each call, so a paint uses
// the current one. Under any other look and feel the cast gives null and palette 0 stands in.
kvane::ui::ThemePalette paletteOf (const juce::Component& c)
{
    const auto* lookAndFeel = dynamic_cast<const KorvaneLookAndFeel*> (&c.getLookAndFeel());
    return lookAndFeel != nullptr ? lookAndFeel->getPalette() : kvane::ui::themePalette (0);
}

void makeQuietButton (juce::TextButton& button, const juce::String& id, juce::Component& parent)
{
    button.setComponentID (id);
    kvane::ui::setButtonRole (button, 1);
    parent.addAndMakeVisible (button);
}

void makeCaption (juce::Label& label, const juce::String& text, juce::Component& parent)
{
    label.setText (text, juce::dontSendNotification); // catalogue: callers pass catalogued captions
    label.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    parent.addAndMakeVisible (label);
}

// Escape hands the panel back to its owner when it has one.
bool closeOnEscape (const juce::KeyPress& key, const std::function<void()>& onClose)
{
    // Returning false leaves the key unused, so JUCE offers it to the parent components; that
    // holds for other keys and for a panel without an owner callback.
    if (key != juce::KeyPress::escapeKey || ! onClose)
        return false;
    onClose();
    return true;
}

// markerInset keeps the title clear of the buttons at the top right. With 155 the marker ends at w
// - 156, 20 px left of SYNTH at w - 136; with 80 it ends at w - 81, 15 px left of the nebula
// panel's DNA button. Moving a button means changing its inset too.
void paintCard (juce::Component& c, juce::Graphics& g, int accent, const juce::String& title, int markerInset)
{
    const auto palette = paletteOf (c);
    const auto bounds = c.getLocalBounds().toFloat();
    // Leaves 1 px at the left, top and right and 4 px at the bottom. The size stops at 0 so that a
    // panel not yet laid out gives no negative rectangle.
    const juce::Rectangle<float> card (bounds.getX() + 1.0f, bounds.getY() + 1.0f, std::max (bounds.getWidth() - 2.0f, 0.0f),
                                       std::max (bounds.getHeight() - 5.0f, 0.0f));
    kvane::ui::drawPanelCard (g, card, palette, palette.accent (accent), false, false);
    // catalogue: the callers pass translated titles
    kvane::ui::drawSectionMarker (g, card.withTrimmedRight ((float) markerInset), palette, palette.accent (accent), title, {}, true);
}
} // namespace

KorvaneSubNoisePanel::KorvaneSubNoisePanel (juce::AudioProcessorValueTreeState& tree)
{
    setComponentID ("home.subNoise.panel");
    setOpaque (false);
    // Key presses reach keyPressed() only while the panel or one of its children has the focus.
    setWantsKeyboardFocus (true);

    // Holds references to the two member dials, so the loop sets up the members themselves.
    const struct
    {
        KorvaneDial& dial;
        const char* id;
        const char* caption;
    } levels[] { { subLevel, "subGain", kvane::ui::translatable ("SUB LEVEL") },
                 { noiseLevel, "noiseGain", kvane::ui::translatable ("NOISE LEVEL") } };
    for (const auto& level : levels)
    {
        level.dial.bind (tree, level.id, level.caption, "dB", 2); // catalogue: captions marked in the table above
        level.dial.getSlider().setComponentID (juce::String ("home.subNoise.") + level.id);
        level.dial.maxKnobDiameter = 78;
        addAndMakeVisible (level.dial);
    }

    makeQuietButton (closeButton, "home.subNoise.close", *this);
    closeButton.setTooltip ("Return to ZUZAR IRU");
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    makeQuietButton (synthButton, "home.subNoise.synth", *this);
    synthButton.setTooltip ("Open full Sub / Noise settings in SYNTH");
    synthButton.onClick = [this] {
        if (onOpenSynthPage)
            onOpenSynthPage();
    };

    for (size_t k = 0; k < selectors.size(); ++k)
    {
        auto& selector = selectors[k];
        // An unknown ID gives a null parameter, which the cast passes on as null, so a missing
        // parameter and one of another type take the same path.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (subChoiceIds[k]));
        if (choice != nullptr)
            selector.addItemList (choice->choices, 1);
        selector.setComponentID (juce::String ("home.subNoise.") + subChoiceIds[k]);
        selector.setTooltip (subChoiceCaptions[k]);
        addAndMakeVisible (selector);
        makeCaption (captions[k], subChoiceCaptions[k], *this);
        // A missing or non-choice parameter leaves the selector empty and unbound.
        if (choice != nullptr)
            attachments[k] = kvane::ui::attachComboBox (tree, subChoiceIds[k], selector);
    }

    noiseSelector.bind (tree);
    noiseSelector.setComponentID ("home.subNoise.noiseType");
    addAndMakeVisible (noiseSelector);
    makeCaption (noiseCaption, kvane::ui::translatable ("NOISE TEXTURE"), *this);
}

KorvaneSubNoisePanel::~KorvaneSubNoisePanel()
{
    // The bindings refer to the selectors, so they have to go first. Member order already ensures
    // that, since attachments is declared last; the reset keeps it true if the declarations move.
    for (auto& attachment : attachments)
        attachment.reset();
}

bool KorvaneSubNoisePanel::keyPressed (const juce::KeyPress& key) { return closeOnEscape (key, onClose); }

void KorvaneSubNoisePanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // a is a column with 14 px margins and a 10 px gap, c a column without a gap, d the dial
    // height. At 338 by 240 that gives a = 150, c = 155 and d = 77. Below a height of 163, d turns
    // negative and is raised to 0 where it is used.
    const int a = (w - 38) / 2, c = (w - 28) / 2, d = std::min (h - 163, 100);
    closeButton.setBounds (w - 66, 6, 52, 22);
    synthButton.setBounds (w - 136, 6, 62, 22);
    // The captions start at 40 and 93 and the boxes at 59 and 112; the lower box ends at 137,
    // above the dials at 150.
    for (int k = 0; k < 2; ++k)
    {
        captions[(size_t) k].setBounds (14, 40 + 53 * k, a, 16);
        selectors[(size_t) k].setBounds (14, 59 + 53 * k, a, 25);
    }
    noiseCaption.setBounds (a + 24, 40, a, 16);
    noiseSelector.setBounds (a + 24, 59, a, 25);
    subLevel.setBounds (14, 150, c, std::max (d, 0));
    noiseLevel.setBounds (c + 14, 150, c, std::max (d, 0));
}

void KorvaneSubNoisePanel::paint (juce::Graphics& g) { paintCard (*this, g, 2, kvane::ui::translate ("SUB / NOISE"), 155); }

KorvaneNebulaPanel::KorvaneNebulaPanel (juce::AudioProcessorValueTreeState& tree)
{
    setComponentID ("home.nebula.panel");
    setWantsKeyboardFocus (true);
    for (size_t i = 0; i < dials.size(); ++i)
    {
        const auto& row = nebulaDials[i];
        auto& dial = dials[i];
        dial.bind (tree, row.parameterId, row.caption, row.unit, row.accent); // catalogue: captions marked in the table above
        dial.setComponentID (juce::String ("home.nebula.") + row.parameterId);
        dial.setHelpText (row.help); // help texts marked in the table above
        dial.maxKnobDiameter = 64;
        addAndMakeVisible (dial);
    }
    makeQuietButton (closeButton, "home.nebula.close", *this);
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
}

bool KorvaneNebulaPanel::keyPressed (const juce::KeyPress& key) { return closeOnEscape (key, onClose); }

void KorvaneNebulaPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Of the height, 56 px go to the title and first text line and 26 px to the footer; the two
    // dial rows share the rest. At 328 by 262, c = 150 and d = 90, so the columns start at 14 and
    // 164 and the rows at 56 and 146.
    const int c = (w - 28) / 2, d = (h - 82) / 2;
    closeButton.setBounds (w - 66, 6, 52, 22);
    for (int i = 0; i < 4; ++i)
        dials[(size_t) i].setBounds (14 + (i % 2) * c, 56 + (i / 2) * d, c, std::max (d, 0));
}

void KorvaneNebulaPanel::paint (juce::Graphics& g)
{
    // The card goes first because the two text lines are drawn on top of it.
    paintCard (*this, g, 1, kvane::ui::translate ("NEBULA CLOUD"), 80);
    g.setColour (paletteOf (*this).textSecondary);
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::plain));
    const int w = getWidth(), h = getHeight();
    kvane::ui::drawLocalisedText (g, "OSC A-D / GRANULAR WAVETABLE", { 16, 37, w - 32, 16 }, juce::Justification::centredLeft);
    kvane::ui::drawLocalisedText (g, "0% BYPASS / ECO: FEWER GRAINS", { 16, h - 27, w - 32, 16 }, juce::Justification::centredLeft);
}
