/*
 * Shows the levels of one selected effect slot beside those of the whole rack. Data comes in
 * through setData, which stores it and repaints only on a change; paint then asks
 * layoutTelemetryCells for the cells and hands each to drawTelemetryMeter. The layout holds no
 * state and reads the panel's fields, so it can be computed for any bounds.
 */
#include "editor/panels/KorvaneFxTelemetryPanel.h"

#include "ui/FxTypeNames.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/LanguageTypography.h"
#include "ui/TextHelpers.h"
#include "ui/Translate.h"

#include <cmath>
#include <cstring>

using kvane::ui::translatable;

namespace
{
constexpr float floorDb = -72.0f;
} // namespace

namespace kvane::ui
{
bool fxKindHasGainReduction (int kind)
{
    for (const int k : { 9, 10, 13, 27, 28, 29 })
        if (k == kind)
            return true;
    return false;
}

juce::String telemetryValueText (float value, bool isGainReduction, bool active)
{
    if (! active)
        return "--";
    // Levels this close to the floor would round to -72.0 at one decimal: -71.96 shows as -inf dB,
    // -71.9 as a number. Gain reduction has no such floor.
    if (! isGainReduction && value <= -71.95f)
        return "-inf dB";
    return juce::String (value, 1) + " dB";
}

float telemetryFillFraction (float value, bool isGainReduction)
{
    // NaN and infinities give an empty bar, as the limits below would not catch a NaN.
    if (! std::isfinite (value))
        return 0.0f;
    // Levels run from -72 to +6 dB, so 0 dB fills 72 / 78, about 0.92. Gain reduction is full at
    // 24 dB: 6 dB fills a quarter.
    return juce::jlimit (0.0f, 1.0f, isGainReduction ? value / 24.0f : (value + 72.0f) / 78.0f);
}

// Places the slot's three cells on the left and the rack's one or three on the right. At 1024 px
// wide with parallel routing, W is 1000 and the left group takes 610, so its cells are 196 wide.
// Of the 390 left over, 14 are a gap and the three rack cells get 120 each.
std::vector<TelemetryCell> layoutTelemetryCells (juce::Rectangle<int> bounds, const KorvaneFxTelemetryPanel& panel)
{
    const int x = bounds.getX(), y = bounds.getY();
    const int W = juce::jmax (bounds.getWidth() - 24, 0);
    const int H = juce::jmax (bounds.getHeight() - 14, 0);
    const int hh = juce::jmin (H, 18);
    const int ct = y + hh + 11;
    const int ch = juce::jmax (H - hh - 8, 0);
    const int g = juce::jmin (W, panel.parallelRouting ? 610 : 760);
    const int c = juce::jmax (0, (g - 20) / 3);
    const int r = W - g;
    const int s = x + g;

    const auto slot = (size_t) juce::jlimit (0, 15, panel.selectedSlot);
    const auto& record = panel.levels[slot];
    // Row 16 belongs to the rack. Its c is an output level, whereas c in a slot's record is gain
    // reduction.
    const auto& rack = panel.levels[16];
    const bool reduction = fxKindHasGainReduction (panel.slotKind);

    std::vector<TelemetryCell> cells;
    int left = x + 12, rest = g;
    // Hands out space from left to right, cutting first the gap and then the width to what
    // remains. In a narrow panel the later cells shrink to width 0 but are still returned, so
    // their count depends on the routing alone.
    const auto take = [&] (int gap, int width, const char* label, float value, bool gr, bool active) {
        gap = juce::jmin (rest, gap);
        rest -= gap;
        left += gap;
        width = juce::jmax (0, juce::jmin (rest, width));
        cells.push_back ({ { left, ct, width, ch }, label, value, gr, active });
        left += width;
        rest -= width;
    };
    take (0, c, translatable ("PROC IN"), record.a, false, true);
    take (10, c, translatable ("SLOT OUT"), record.b, false, true);
    take (10, c, translatable ("GAIN REDUCTION"), reduction ? record.c : 0.0f, true, reduction);

    if (panel.parallelRouting)
    {
        const int a = juce::jmin (r, 14);
        const int rr = r - a;
        const int b = juce::jmax (0, (rr - 16) / 3);
        left = s + a + 12;
        rest = rr;
        take (0, b, translatable ("BRANCH A"), rack.a, false, true);
        take (8, b, translatable ("BRANCH B"), rack.b, false, true);
        // Takes the remainder, including pixels lost to the integer division; take removes the gap
        // from it first.
        take (8, rest, translatable ("RACK OUT"), rack.c, false, true);
    }
    else
    {
        const int a = juce::jmin (r, 18);
        left = s + a + 12;
        rest = r - a;
        take (0, rest, translatable ("RACK OUT"), rack.c, false, true);
    }
    return cells;
}

void drawTelemetryMeter (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label, float value, bool isGainReduction,
                         juce::Colour accent, juce::Colour text, bool active)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int lh = juce::jmin (h, 17);
    g.setColour (text.withAlpha (0.58f));
    g.setFont (fontForLanguage (9.0f, juce::Font::bold));
    drawLocalisedText (g, label, { x, y, w, lh }, juce::Justification::centredLeft); // catalogue: the cell labels are marked in the layout

    const int vh = juce::jmax (0, juce::jmin (h - lh, 17));
    g.setColour (text.withAlpha (active ? 0.88f : 0.38f));
    g.setFont (fontForLanguage (9.0f, juce::Font::plain));
    g.drawText (telemetryValueText (value, isGainReduction, active), x, y + h - vh, w, vh, juce::Justification::centredRight, false);

    // The bar gets what the label and value rows leave, with 5 px above and below. At height 60
    // that is 60 - 17 - 17 - 10 = 16 px; low cells end up with no bar.
    const juce::Rectangle<float> track ((float) x, (float) (y + lh + 5), (float) w, (float) juce::jmax (h - lh - vh - 10, 0));
    g.setColour (text.withAlpha (0.1f));
    g.fillRoundedRectangle (track, 3.0f);
    if (! active)
        return;
    const float fraction = telemetryFillFraction (value, isGainReduction);
    if (fraction > 0.0f)
    {
        g.setColour (accent.withAlpha (0.86f));
        g.fillRoundedRectangle (track.withWidth (track.getWidth() * fraction), 3.0f);
    }
}
} // namespace kvane::ui

KorvaneFxTelemetryPanel::KorvaneFxTelemetryPanel()
{
    setComponentID ("fx.telemetry");
    // Purely a display, so clicks go through to whatever lies behind.
    setInterceptsMouseClicks (false, false);
    for (auto& record : levels)
        record = { floorDb, floorDb, 0.0f };
    // The rack's third value is a level, so it starts at the floor and not at 0 like gain
    // reduction.
    levels[16] = { floorDb, floorDb, floorDb };
}

void KorvaneFxTelemetryPanel::setData (const kvane::FxMeterReadout& readout, int slot, int kind, bool parallel)
{
    bool changed = slot != selectedSlot || kind != slotKind || parallel != parallelRouting;
    for (size_t i = 0; i < levels.size(); ++i)
    {
        // Row 16 holds the rack's branch A (or pre-POST), branch B and output levels.
        const auto& row = readout.rows[i];
        const Record shown { row.inputDb, row.outputDb, row.gainReductionDb };
        // Compares bytes rather than numbers, so a NaN that stays the same does not count as a
        // change and cause endless repaints.
        changed = changed || std::memcmp (&shown, &levels[i], sizeof (Record)) != 0;
        levels[i] = shown;
    }
    selectedSlot = juce::jlimit (0, 15, slot);
    slotKind = kind;
    parallelRouting = parallel;
    if (changed)
        repaint();
}

void KorvaneFxTelemetryPanel::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds();
    const auto text = findColour (juce::Label::textColourId);
    const auto* lf = dynamic_cast<const KorvaneLookAndFeel*> (&getLookAndFeel());
    // The bars take the accent of the effect's family; under another look and feel the slider
    // thumb colour stands in.
    const auto accent = lf != nullptr ? lf->getPalette().accent (kvane::ui::getFxFamilyAccentIndex (slotKind))
                                      : findColour (juce::Slider::thumbColourId);

    g.setColour (text.withAlpha (0.1f));
    g.fillRoundedRectangle (bounds.toFloat(), 7.0f);
    g.setColour (text.withAlpha (0.22f));
    // The half-pixel offset keeps the 1 px outline inside the bounds.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, getWidth() - 1.0f), juce::jmax (0.0f, getHeight() - 1.0f), 7.0f, 1.0f);

    // Same width and title height as in layoutTelemetryCells; change them together, or the title
    // will run into the cells.
    const int W = juce::jmax (getWidth() - 24, 0);
    const int hh = juce::jmin (juce::jmax (getHeight() - 14, 0), 18);
    g.setColour (text.withAlpha (0.72f));
    g.setFont (kvane::ui::fontForLanguage (11.0f, juce::Font::bold));
    kvane::ui::drawLocalisedText (g, "SIGNAL / DYNAMICS TELEMETRY", { 12, 7, W, hh }, juce::Justification::centredLeft);

    for (const auto& cell : kvane::ui::layoutTelemetryCells (bounds, *this))
        // catalogue: the cell labels are marked in the layout
        kvane::ui::drawTelemetryMeter (g, cell.area, cell.label, cell.value, cell.isGainReduction, accent, text, cell.active);
}
