// The FX performance pad's display: the Space visual for the reverbs, the
// parametric EQ's curve and nodes, and a figure with a read-out for the rest.

#include "editor/panels/fx/FxPerformanceDisplay.h"
#include "editor/panels/fx/FxPerformancePanel.h"
#include "editor/panels/fx/FxMetersShown.h"
#include "editor/panels/ModuleCard.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/FxTypeNames.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>

namespace fxd = kvane::editor::fx;

// The caller lends the fallback because a reference is returned: with another look-and-feel the
// result points into it, so it must live as long as the palette is used.
const kvane::ui::ThemePalette& FxPerformancePanel::palette (kvane::ui::ThemePalette& fallback) const
{
    if (const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel()))
        return lf->getPalette();
    fallback = kvane::ui::themePalette (0);
    return fallback;
}

// Both paint and displayKey use this state. A field added here must also join the list in
// displayKey, or a change in it alone will not repaint the display.
kvane::ui::SpaceVisualState FxPerformancePanel::spaceState() const
{
    kvane::ui::SpaceVisualState s;
    if (slotKind == 5)
    {
        s.mode = 0;
        s.classic = true;
        s.size = getSlotFrameValue ("ReverbSize") * 0.01f;
        // The factor under the lower log runs from 0.68 to 0.95 for sizes 0 to 1, so that log
        // stays negative and never reaches zero. Size 0.5 gives 0.815 and a decay of about 1.26;
        // size 1 gives about 5.0.
        s.decay = std::log (0.001f) * 0.037188208616780044f / std::log (s.size * 0.27f + 0.68f);
        s.damping = getSlotFrameValue ("ReverbDamping") * 0.01f;
        s.dampingHz = 7500.0f;
        s.diffusion = 0.7f;
        s.width = getSlotFrameValue ("ReverbWidth") * 0.01f;
        // Comes from the processor, unlike the neighbouring values, which are slot parameters.
        s.preDelayMs = processor.getFxSlotReverbPreDelayMs (slot);
        s.lowCutHz = 0.0f;
        s.duck = 0.0f;
    }
    else
    {
        // Limited before the cast, which then drops any fraction, so the mode is a whole number
        // from 0 to 11.
        s.mode = (int) juce::jlimit (0.0f, 11.0f, getSlotFrameValue ("SpaceMode"));
        s.classic = false;
        s.freeze = getSlotFrameValue ("SpaceP7") > 0.5f;
        s.decay = getSlotFrameValue ("SpaceP1");
        s.size = getSlotFrameValue ("SpaceP2") * 0.01f;
        s.dampingHz = getSlotFrameValue ("SpaceP3");
        // Maps the frequency to damping on a log scale: 200 Hz and below gives 1, about 1897 Hz
        // gives 0.5, and 18 kHz (200 times 90) and above gives 0. The floor of 200 also keeps zero
        // out of the log.
        s.damping = 1.0f - juce::jlimit (0.0f, 1.0f, std::log (juce::jmax (s.dampingHz, 200.0f) / 200.0f) / std::log (90.0f));
        s.diffusion = getSlotFrameValue ("SpaceP4") * 0.01f;
        s.width = getSlotFrameValue ("SpaceP5") * 0.01f;
        s.preDelayMs = getSlotFrameValue ("SpaceP6");
        s.lowCutHz = getSlotFrameValue ("SpaceP8");
        s.duck = getSlotFrameValue ("SpaceP9") * 0.01f;
    }
    s.mix = getSlotFrameValue ("Mix") * 0.01f;
    return s;
}

bool FxPerformancePanel::displayAnimates() const
{
    // At visual quality 0 the reverbs stay a still picture, and advanceSpacePhase holds the phase
    // at 0.
    return (slotKind == 5 || slotKind == 14) && processor.getUiVisualQuality() > 0;
}

// Has to cover each value paint turns into pixels, read the same way; one left out would stay
// stale on screen until something else caused a repaint.
juce::String FxPerformancePanel::displayKey() const
{
    juce::String key;
    // The sample rate is included because the EQ curve is computed from it.
    key << slotKind << "@" << processor.getSampleRate();
    const auto value = [&key, this] (const juce::String& name) { key << "/" << getSlotFrameValue (name); };
    if (slotKind == 5 || slotKind == 14)
    {
        const auto s = spaceState();
        for (const float f : { (float) s.mode, s.classic ? 1.0f : 0.0f, s.freeze ? 1.0f : 0.0f, s.decay, s.size, s.damping, s.dampingHz,
                               s.diffusion, s.width, s.preDelayMs, s.lowCutHz, s.duck, s.mix })
            key << "/" << f;
        return key;
    }
    if (slotKind == 26)
    {
        value ("ParamEQMode");
        // Numbers 1 to 12 are frequency, gain and Q for the four bands; 13 to 16 are their on
        // switches.
        for (int n = 1; n <= 16; ++n)
            value ("ParamEQP" + juce::String (n));
        return key;
    }
    // The figure's own inputs go in beside the read-out, so the figure follows them even if the
    // text stays the same.
    if (slotKind == 4)
        value ("DelayFeedback");
    else if (slotKind == 15)
    {
        value ("EchoP1");
        value ("EchoP2");
    }
    else if (slotKind == 21)
        value ("BufferP1");
    const auto meters = kvane::editor::fx::shownMeterLevels (processor);
    const auto& row = meters.rows[(size_t) juce::jlimit (0, 15, slot)];
    // The finished text stands in for the raw levels, so a meter change that does not alter the
    // read-out causes no repaint.
    key << "/" << fxd::readoutText (slotKind, [this] (const juce::String& name) { return getSlotFrameValue (name); }, row.inputDb, row.outputDb);
    return key;
}

void FxPerformancePanel::paint (juce::Graphics& g)
{
    kvane::ui::ThemePalette fallback;
    const auto& pal = palette (fallback);
    // A pad lower than the control row gets a display of height 0 instead of a negative one.
    const float w = (float) getWidth(), h = juce::jmax (0.0f, (float) getHeight() - fxd::padRowHeight), y0 = fxd::padRowHeight;
    const juce::Rectangle<float> display { 0.0f, y0, w, h };
    const auto accent = pal.accent (kvane::ui::getFxFamilyAccentIndex (slotKind));
    // The same surface every frame: drawn from a cached picture of it.
    kvane::ui::drawCachedPanelSurface (g, display, pal, accent);

    if (slotKind == 5 || slotKind == 14)
    {
        // Tests the quality here as well, so a paint that comes before the next refresh has reset
        // the phase already draws the still picture.
        kvane::ui::drawSpaceVisual (g, display, pal, spaceState(), processor.getUiVisualQuality() > 0 ? spacePhase : 0.0f);
        return;
    }

    g.setColour (pal.outline.withMultipliedAlpha (0.35f));
    // Lines at a quarter, half and three quarters of the height; on the EQ's scale of +-24 dB they
    // mark +12, 0 and -12 dB.
    for (int i = 1; i <= 3; ++i)
        g.drawHorizontalLine ((int) (y0 + (float) i * h * 0.25f), 0.0f, w);

    if (slotKind == 26)
    {
        fxd::EqBands bands;
        const int eqMode = (int) getSlotFrameValue ("ParamEQMode");
        for (int b = 0; b < 4; ++b)
        {
            auto& band = bands[(size_t) b];
            band.frequency = getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 1));
            band.gainDb = getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 2));
            band.q = getSlotFrameValue ("ParamEQP" + juce::String (3 * b + 3));
            // A mode of 1 to 4 takes the band of that number out of the curve: mode 2 drops the
            // band at index 1. Mode 0 leaves it to the switches. The node is drawn either way.
            band.active = getSlotFrameValue ("ParamEQP" + juce::String (13 + b)) >= 0.5f && eqMode != b + 1;
        }
        kvane::ui::strokeGlowPath (g, fxd::eqCurve (bands, display, processor.getSampleRate()), accent, 1.8f);
        g.setColour (pal.accent6);
        for (int b = 0; b < 4; ++b)
        {
            const auto& band = bands[(size_t) b];
            // Takes the full pad height, not h, as the mouse handlers do; otherwise the drawn
            // nodes and their grab points would drift apart.
            const auto node = fxd::eqNodePosition (band.frequency, band.gainDb, w, (float) getHeight());
            g.fillEllipse (node.x - 5.0f, node.y - 5.0f, 10.0f, 10.0f);
            // catalogue: a band number
            kvane::ui::drawLocalisedText (g, juce::String (b + 1), { (int) (node.x + 8.0f), (int) (node.y - 10.0f), 22, 20 },
                                          juce::Justification::centredLeft);
        }
        g.setColour (pal.textSecondary);
        const auto hint = "20 Hz                 " + kvane::ui::translate ("drag: frequency / gain") + "     " + kvane::ui::translate ("wheel: Q")
                          + "                 20 kHz";
        // catalogue: composed from translated texts
        kvane::ui::drawLocalisedText (g, hint, display.toNearestInt(), juce::Justification::centredBottom);
        return;
    }

    // Kinds without a figure go straight on to the read-out over the grid.
    if (slotKind == 4)
        kvane::ui::strokeGlowPath (g, fxd::delayTaps (getSlotFrameValue ("DelayFeedback"), display), accent.withMultipliedAlpha (0.75f), 1.4f);
    else if (slotKind == 15)
        kvane::ui::strokeGlowPath (g, fxd::echoTaps (getSlotFrameValue ("EchoP1"), getSlotFrameValue ("EchoP2"), display),
                                   accent.withMultipliedAlpha (0.6f), 1.5f);
    else if (slotKind == 21)
        kvane::ui::strokeGlowPath (g, fxd::bufferWave (getSlotFrameValue ("BufferP1"), display), accent.withMultipliedAlpha (0.6f), 1.5f);

    // The meters are relaxed atomics the audio thread writes once a block.
    const auto meters = kvane::editor::fx::shownMeterLevels (processor);
    const auto& row = meters.rows[(size_t) juce::jlimit (0, 15, slot)];
    // The same call as in displayKey, so the text that decides on a repaint is built like the text
    // drawn.
    const auto text = fxd::readoutText (slotKind, [this] (const juce::String& name) { return getSlotFrameValue (name); }, row.inputDb, row.outputDb);
    g.setColour (pal.textSecondary);
    g.setFont (kvane::ui::fontForLanguage (10.0f, juce::Font::plain));
    const auto area = display.reduced (12.0f).toNearestInt();
    // catalogue: composed from translated texts and numbers
    kvane::ui::drawLocalisedText (g, text, { area.getX(), area.getY(), juce::jmax (0, area.getWidth()), juce::jmax (0, area.getHeight()) },
                                  slotKind <= 13 ? juce::Justification::centredRight : juce::Justification::centred);
}
