// The OUTPUT MONITOR section of the OUTPUT page: sample peak and RMS bars with
// held peaks and the headroom line, the stereo correlation track and the mono
// fold-down, drawn from the panel's meter state.

#include "editor/panels/KorvaneOutputFinishPanel.h"
#include "editor/panels/OutputMonitorScales.h"

#include "ui/ChromeWidgets.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

namespace output = kvane::editor::output;
using kvane::ui::translatable;

namespace
{
// Every text of the section goes through here. It sets both the colour and the font for each call,
// so a text never inherits what the previous drawing step left in the context.
void drawText (juce::Graphics& g, const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
               juce::Justification justification)
{
    g.setColour (colour);
    g.setFont (kvane::ui::fontForLanguage (height, bold ? juce::Font::bold : juce::Font::plain));
    // catalogue: the callers pass marked texts or figures
    kvane::ui::drawLocalisedFittedText (g, marked, area, justification, 1, 0.72f);
}
} // namespace

// The coordinates here are repeated by the code that draws the moving parts: the wells by
// drawOutputMeters and peakMarker, the correlation track by correlationMarker. A move made in one
// place has to be made in the others, or bars and marks leave their scales.
void output::drawMonitorScales (juce::Graphics& g, const kvane::ui::ThemePalette& palette)
{
    const auto text = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
                            juce::Justification justification) { drawText (g, marked, area, colour, height, bold, justification); };
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;

    text (translatable ("SAMPLE PEAK"), { 1020, 123, 250, 20 }, palette.textSecondary, 12.0f, true, left);
    text (translatable ("RMS / 400 ms"), { 1294, 123, 250, 20 }, palette.textSecondary, 12.0f, true, right);
    for (int ch = 0; ch < 2; ++ch)
    {
        // Channel rows are 123 px apart: L starts at y 195 and R at 318. peakMarker uses the same
        // step from 192, 3 px above the bar.
        const int y = 195 + 123 * ch;
        text (ch == 0 ? "L" : "R", { 1020, y - 1, 25, 27 }, palette.textPrimary, 18.0f, true, left);
        g.setColour (palette.inset);
        g.fillRoundedRectangle ({ 1052.0f, (float) y, 492.0f, 24.0f }, 3.0f);
        for (const int t : { -48, -24, -12, 0 })
        {
            // barPosition puts -60 dB at 0 and +6 dB at 1, so -48 is 12/66 of the 492 px and lands
            // at x 1141, and 0 dB at 1499. The number's box is 30 px wide and centred on that x.
            const int x = (int) (1052.0f + 492.0f * output::barPosition ((float) t));
            // catalogue: a scale number
            text (juce::String (t), { x - 15, y + 30, 30, 16 }, palette.textMuted, 11.0f, false, juce::Justification::centred);
        }
    }

    text (translatable ("STEREO CORRELATION"), output::stereoCorrelationRow().caption, palette.textSecondary, 12.0f, true, left);
    g.setColour (palette.inset);
    g.fillRoundedRectangle ({ 1020.0f, 506.0f, 524.0f, 13.0f }, 3.0f);
    g.setColour (palette.outline);
    // The centre line stands at 1020 + 524 / 2 = 1282, where correlationMarker places a
    // correlation of 0. It reaches past the 13 px track above and below.
    g.drawVerticalLine (1282, 500.0f, 526.0f);
    text (translatable ("-1  /  OPPOSED"), { 1020, 534, 160, 22 }, palette.textMuted, 12.0f, false, left);
    text ("0", { 1264, 534, 36, 22 }, palette.textMuted, 12.0f, false, juce::Justification::centred);
    text (translatable ("MONO  /  +1"), { 1384, 534, 160, 22 }, palette.textMuted, 12.0f, false, right);
    text (translatable ("MONO FOLD-DOWN"), { 1020, 581, 290, 24 }, palette.textSecondary, 12.0f, true, left);
    text (translatable ("Energy change when L + R are averaged."), { 1020, 615, 524, 22 }, palette.textSecondary, 13.0f, false, left);
}

// Draws both channel rows and the headroom line from two sources: peaks, bar levels and overload
// come from meter, the RMS figures from analysis.
void KorvaneOutputFinishPanel::drawOutputMeters (juce::Graphics& g, const kvane::ui::ThemePalette& palette)
{
    using kvane::ui::fontForLanguage;
    const auto text = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
                            juce::Justification justification) { drawText (g, marked, area, colour, height, bold, justification); };
    const auto left = juce::Justification::centredLeft, right = juce::Justification::centredRight;
    const auto alert = palette.homeAlert;

    // The signs of silence, where the readout's typeface draws them.
    const auto peakInfinity = output::minusInfinityFor (fontForLanguage (21.0f, juce::Font::bold));
    // Asked separately for the plain font, since a bold and a plain face can differ in the
    // characters they hold. A face without both signs gets "-inf".
    const auto rmsInfinity = output::minusInfinityFor (fontForLanguage (18.0f, juce::Font::plain));
    for (int ch = 0; ch < 2; ++ch)
    {
        const int y = 195 + 123 * ch;
        const auto c = (size_t) ch;
        // The bar over its well, the scale's lines over the bar.
        kvane::ui::drawMeterBar (g, { 1052.0f, (float) y, 492.0f, 24.0f }, meter.levelDb[c], palette);
        // The lines use the same formula and the same cut to whole pixels as the scale numbers in
        // drawMonitorScales, so each line stands over its number.
        g.setColour (palette.textMuted);
        for (const int t : { -48, -24, -12, 0 })
            g.drawVerticalLine ((int) (1052.0f + 492.0f * output::barPosition ((float) t)), (float) y, (float) y + 24.0f);
        // A peak at or below -60 dB is still marked, at the bar's left end, while its floorUntil
        // time has not passed. After that the marker goes and peakText changes its wording with
        // it.
        if (output::peakVisible (meter, ch))
        {
            const float p = meter.peakDb[c];
            // Only a peak strictly above 0 dBFS turns the marker to the alert colour. The figure
            // is rounded to a tenth, so a peak of 0.04 reads "0.0" beside an alert marker.
            g.setColour (p > 0.0f ? alert : palette.textPrimary);
            g.fillRect (output::peakMarker (ch, p));
        }
        // catalogue: figures and the unit
        text (output::peakText (meter, ch, peakInfinity) + " dBFS", { 1052, y - 38, 220, 27 }, palette.textPrimary, 21.0f, true, left);
        // catalogue: figures and the unit
        text (output::rmsText (ch == 0 ? analysis.rmsLeft : analysis.rmsRight, rmsInfinity) + " dBFS", { 1324, y - 38, 220, 27 },
              palette.textSecondary, 18.0f, false, right);
    }

    // An overload on either channel replaces the figure. Otherwise the louder visible peak counts:
    // -6.2 and -9.0 give 6.2 dB of headroom.
    const auto headroom = output::headroomLine (meter);
    // catalogue: the line's catalogued words and a figure
    text (headroom.text, { 1020, 403, 524, 30 }, headroom.overload ? alert : palette.accent0, 17.0f, true, left);
}

// Draws the moving parts only and clears nothing, so the picture from drawMonitorScales has to be
// underneath before this runs.
void KorvaneOutputFinishPanel::drawOutputMonitor (juce::Graphics& g, const kvane::ui::ThemePalette& palette)
{
    const auto text = [&g] (const juce::String& marked, juce::Rectangle<int> area, juce::Colour colour, float height, bool bold,
                            juce::Justification justification) { drawText (g, marked, area, colour, height, bold, justification); };
    const auto right = juce::Justification::centredRight;
    const auto alert = palette.homeAlert;

    drawOutputMeters (g, palette);

    // The louder channel's RMS must exceed 0.00001, which is -100 dBFS. Below that the marker is
    // left out and both figures read "--", because silence has no meaningful correlation or
    // fold-down loss.
    const bool signal = output::hasSignal (analysis);
    if (signal)
    {
        // A negative correlation, where the mono sum begins to cancel, takes the alert colour. At
        // -0.5 the 6 px marker is centred on 1282 - 131 = 1151.
        g.setColour (analysis.correlation < 0.0f ? alert : palette.accent0);
        g.fillRoundedRectangle (output::correlationMarker (analysis.correlation), 2.0f);
    }
    // catalogue: a figure
    text (signal ? juce::String (analysis.correlation, 2) : juce::String ("--"), output::stereoCorrelationRow().value,
          palette.textPrimary, 22.0f, true, right);
    // catalogue: a figure and the unit
    text (signal ? juce::String (analysis.monoLossDb, 1) + " dB" : juce::String ("--"), { 1320, 576, 224, 32 }, palette.textPrimary,
          22.0f, true, right);

    // Read from the switch at paint time, so a change of the switch shows once this line is
    // repainted.
    const bool mono = monoMonitorToggle.getToggleState();
    text (mono ? translatable ("MONO MONITOR ACTIVE / LIVE ONLY") : translatable ("STEREO / MONO MONITOR IS A TEMPORARY LISTENING TOOL"),
          { 1020, 709, 524, 16 }, mono ? palette.accent3 : palette.textMuted, 10.0f, true, juce::Justification::centredLeft);
}
