// The SIGNAL FLOW diagram and the FX flow rows of KorvaneModuleVisual, drawn
// from the plain layouts of ModuleVisualFlow.

#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/ModuleCard.h"
#include "editor/panels/ModuleVisualFlow.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/DrawingHelpers.h"
#include "ui/Translate.h"

#include <algorithm>

using namespace kvane::ui;
using namespace kvane::ui::visuals;

// Gathers the displayed values, lets layoutSignalFlow place everything and then paints from back
// to front. Only the envelope box, the captions and the mode text get their positions here, as
// offsets from the centre line or the amp box, so moving boxes in the layout may call for a change
// here too.
void KorvaneModuleVisual::paintSignalFlow (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    const float x = area.getX(), y = area.getY(), h = area.getHeight();
    // The same title height as in layoutSignalFlow; the two must agree, or the boxes would no
    // longer be centred below the caption.
    const float t = std::min (h, 22.0f);
    drawCardCaption (g, { x, y, 360.0f, t }, translatable ("SIGNAL FLOW  /  SOURCES TO OUTPUT"), palette.textSecondary, 11.0f);

    SignalFlowValues v;
    v.filterRouting = getDisplayedValue ("filterRouting");
    v.filterSplitMode = getDisplayedValue ("filterSplitMode");
    v.filterStrictSerial = getDisplayedValue ("filterStrictSerial");
    // Parameter names count oscillators from 1, the array from 0.
    for (int k = 0; k < 4; ++k)
        v.oscillatorRoutes[(size_t) k] = getDisplayedValue ("osc" + juce::String (k + 1) + "FilterRoute");
    v.finishEnabled = getDisplayedValue ("finishEnabled");
    const auto d = layoutSignalFlow (v, area);
    const float u = d.centreLine;

    // Connectors first, so that boxes and discs sit on top of their ends.
    for (const auto& c : d.connectors)
        drawFlowConnector (g, c.from, c.to, palette.accent (c.accent));

    static const char* const letters[] { "A", "B", "C", "D" };
    for (int k = 0; k < 4; ++k)
    {
        const auto colour = palette.accent (sourceAccent (k));
        const auto centre = d.oscillatorCentres[(size_t) k];
        // Radius 17. Filter connectors start at the centre and show faintly through the 12 % fill,
        // while direct ones start 2 px above the rim.
        const auto disc = juce::Rectangle<float> (34.0f, 34.0f).withCentre (centre);
        g.setColour (colour.withAlpha (0.12f));
        g.fillEllipse (disc);
        g.setColour (colour);
        g.drawEllipse (disc, 1.3f);
        drawCardCaption (g, { centre.x - 5.0f, u - 7.0f, 16.0f, 15.0f }, letters[k], colour, 12.0f);
    }

    drawCachedPanelSurface (g, d.extraSource, palette, palette.accent2);
    drawCardCaption (g, d.extraSource.reduced (8.0f, 2.0f), translatable ("SUB + NOISE + RING"), palette.accent2, 11.0f);

    const auto& amp = d.nodes[(size_t) FlowNode::amp];
    {
        // The dashed line drops from the envelope box's lower edge (u - 36) to the top of the amp
        // (u - 15). Its x offset of 70 is the middle of the 140 px envelope box, not of the 130 px
        // amp.
        juce::Path line;
        line.startNewSubPath (amp.getX() + 70.0f, u - 36.0f);
        line.lineTo (amp.getX() + 70.0f, amp.getY());
        juce::Path dashed;
        const float dashes[] { 3.0f, 3.0f };
        juce::PathStrokeType (1.0f).createDashedStroke (dashed, line, dashes, 2);
        g.setColour (palette.accent1);
        g.fillPath (dashed);
        const juce::Rectangle<float> env { amp.getX(), u - 62.0f, 140.0f, 26.0f };
        drawCachedPanelSurface (g, env, palette, palette.accent1);
        drawCardCaption (g, { amp.getX() + 8.0f, u - 60.0f, 124.0f, 22.0f }, translatable ("ENV 1 / VELOCITY"), palette.accent1,
                         10.0f);
    }

    // Texts and colours are both indexed by FlowNode, like d.nodes. A new node needs an entry at
    // the same place in each and a higher limit in the loop below.
    const char* texts[] { translatable ("FILTER 1"), translatable ("FILTER 2"), translatable ("AMP / VCA"),
                          translatable ("VOICE SUM"), translatable ("FX RACK"),
                          d.finishActive ? translatable ("FINISH / ACTIVE") : translatable ("FINISH / BYPASS"),
                          translatable ("MASTER / OUT") };
    const juce::Colour colours[] { palette.accent1, palette.accent1, palette.accent4, palette.accent2, palette.accent0,
                                   d.finishActive ? palette.accent5 : palette.textMuted, palette.accent4 };
    for (size_t n = 0; n < 7; ++n)
    {
        const auto& node = d.nodes[n];
        drawCachedPanelSurface (g, node, palette, colours[n]);
        // Insets of 10 px at the sides and 4 px above and below; the lower limit of zero keeps a
        // small box from giving a negative size.
        drawCardCaption (g, { node.getX() + 10.0f, node.getY() + 4.0f, std::max (0.0f, node.getWidth() - 20.0f),
                              std::max (0.0f, node.getHeight() - 8.0f) },
                         texts[n], colours[n], 11.0f);
    }

    // The order has to match the index worked out below. The wording is the same as that of
    // modeText in layoutSignalFlow, so a change belongs in both places.
    static const char* const modeTexts[] { translatable ("SPLIT"), translatable ("SERIAL  2 > 1"),
                                           translatable ("SERIAL  1 > 2"), translatable ("PARALLEL / BALANCE") };
    // Split is tested first, as in the layout; reversed counts only within serial. Serial with
    // reversed gives 1, "SERIAL  2 > 1".
    const int mode = d.split ? 0 : (d.serial ? (d.reversed ? 1 : 2) : 3);
    drawCardCaption (g, { x + 505.0f, u + 39.0f, 350.0f, 20.0f }, modeTexts[mode], palette.textMuted, 10.0f);
}

// Collects the occupied slots in rack order, has fxFlowRows compose the texts and stacks three
// captions from the top of the area.
void KorvaneModuleVisual::paintFxFlow (juce::Graphics& g, juce::Rectangle<float> area, const ThemePalette& palette)
{
    std::vector<FxFlowEntry> entries;
    const int active = processor.getActiveFxSlotCount();
    for (int n = 0; n < active; ++n)
    {
        const int slot = processor.getActiveFxSlot (n);
        // A negative slot ends the list early, so the entries collected so far are numbered
        // without gaps.
        if (slot < 0)
            break;
        // Slots count from 0 and parameter names from 1: slot 0 reads "fxSlot1Enabled".
        entries.push_back ({ processor.getFxSlotBranch (slot),
                             getDisplayedValue ("fxSlot" + juce::String (slot + 1) + "Enabled") > 0.5f });
    }
    const int topology = processor.getFxRoutingTopology();
    const auto rows = fxFlowRows (topology, entries);

    auto remaining = area;
    // Each call cuts the next row off the remaining area, so the order of the calls is the order
    // on screen. An area 40 px high gives rows of 18, 18 and 4 px.
    const auto nextRow = [&remaining]
    { return remaining.removeFromTop (std::min (remaining.getHeight(), 18.0f)); };
    // The title is picked from literals here, with the same words as rows.title, so both need the
    // same change.
    drawCardCaption (g, nextRow(),
                     topology == 1 ? translatable ("FX SIGNAL FLOW / PARALLEL A + B > POST > OUT")
                                   : translatable ("FX SIGNAL FLOW / LINEAR > POST > OUT"),
                     palette.textSecondary, 11.0f);
    drawCardCaption (g, nextRow(), rows.sources, palette.accent0, 12.0f);
    drawCardCaption (g, nextRow(), rows.post, palette.accent1, 12.0f);
}
