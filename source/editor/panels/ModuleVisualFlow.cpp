/*
 * Turns routing settings into plain geometry and text, with no drawing calls. layoutSignalFlow
 * sets the mode flags, places the boxes, then adds the connectors. Sources go through
 * addSourceRoute, which asks effectiveSourceRoute where a source really enters; both read the
 * flags, and addSourceRoute also the boxes, from the half-built diagram, so that order has to
 * stay. fxFlowRows stands apart and sorts rack entries into text rows by branch.
 */
#include "editor/panels/ModuleVisualFlow.h"

#include <algorithm>

namespace kvane::ui::visuals
{
namespace
{
juce::Point<float> leftMiddle (juce::Rectangle<float> r) { return { r.getX(), r.getCentreY() }; }
juce::Point<float> rightMiddle (juce::Rectangle<float> r) { return { r.getRight(), r.getCentreY() }; }

void addSourceRoute (SignalFlowDiagram& d, juce::Point<float> source, int route, float strictSerial, int accent)
{
    const int r = effectiveSourceRoute (route, d, strictSerial);
    const auto& amp = d.nodes[(size_t) FlowNode::amp];
    if (r == 3)
    {
        // A direct source passes over both filters. The line starts 19 px above the source point,
        // just clear of an oscillator disc of radius 17.
        d.connectors.push_back ({ { source.x, source.y - 19.0f }, amp.getTopLeft(), accent });
        return;
    }
    // Route 2 matches on both passes and gives two lines; routes 0 and 1 equal the node index of
    // their filter and give one.
    for (int i = 0; i < 2; ++i)
        if (r == 2 || r == i)
            d.connectors.push_back ({ source, leftMiddle (d.nodes[(size_t) i]), accent });
}
} // namespace

int sourceAccent (int source) noexcept
{
    static constexpr int accents[] { 0, 4, 1, 2 };
    return accents[std::clamp (source, 0, 3)];
}

int effectiveSourceRoute (int route, const SignalFlowDiagram& d, float strictSerial) noexcept
{
    int r = route;
    // With split on, a source set to both filters is drawn into filter 1 alone.
    if (r == 2 && d.split)
        r = 0;
    // Strict serial sends every source that isn't direct to the head of the chain, so route 0
    // becomes 1 when the order is reversed.
    if (r != 3 && d.serial && strictSerial > 0.5f)
        r = d.reversed ? 1 : 0;
    return r;
}

SignalFlowDiagram layoutSignalFlow (const SignalFlowValues& v, juce::Rectangle<float> area)
{
    SignalFlowDiagram d;
    d.serial = v.filterRouting > 0.5f && v.filterSplitMode < 0.5f;
    // Can be true while serial is false (routing 2 with split on), so it has meaning only together
    // with serial.
    d.reversed = v.filterRouting > 1.5f;
    d.split = v.filterSplitMode > 0.5f;
    d.finishActive = v.finishEnabled > 0.5f;

    const float x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const float t = std::min (h, 22.0f);
    // Middle of the space below the title row: a height of 222 gives y + 22 + 100.
    const float u = y + t + (h - t) / 2.0f;
    d.centreLine = u;
    // In FlowNode order, since the boxes are looked up by that enum. Only the last one follows the
    // width, ending 10 px before the right edge.
    d.nodes = { juce::Rectangle<float> { x + 330.0f, u - 44.0f, 140.0f, 30.0f },
                { x + 330.0f, u + 20.0f, 140.0f, 30.0f },
                { x + 610.0f, u - 15.0f, 130.0f, 30.0f },
                { x + 780.0f, u - 15.0f, 120.0f, 30.0f },
                { x + 940.0f, u - 15.0f, 120.0f, 30.0f },
                { x + 1100.0f, u - 15.0f, 140.0f, 30.0f },
                { x + w - 160.0f, u - 15.0f, 150.0f, 30.0f } };

    for (int k = 0; k < 4; ++k)
    {
        d.oscillatorCentres[(size_t) k] = { x + 35.0f + 55.0f * (float) k, u };
        const int route = std::clamp ((int) v.oscillatorRoutes[(size_t) k], 0, 3);
        addSourceRoute (d, d.oscillatorCentres[(size_t) k], route, v.filterStrictSerial, sourceAccent (k));
    }

    const float c = x + 12.0f;
    d.extraSource = { c, u + 37.0f, 240.0f, 24.0f };
    // The start point is the middle of the box's right edge: 37 + 24 / 2 = 49.
    addSourceRoute (d, { c + 240.0f, u + 49.0f }, 2, v.filterStrictSerial, 2);

    const auto& f1 = d.nodes[0];
    const auto& f2 = d.nodes[1];
    if (d.serial)
    {
        const auto& first = d.reversed ? f2 : f1;
        const auto& second = d.reversed ? f1 : f2;
        // Both filters share the same x, so this line runs back from a right edge to a left one.
        d.connectors.push_back ({ rightMiddle (first), leftMiddle (second), 1 });
    }
    for (int i = 0; i < 2; ++i)
    {
        // In a serial chain only its last filter feeds the amp: filter 1 when reversed, else
        // filter 2.
        const bool last = d.reversed ? i == 0 : i == 1;
        if (! d.serial || last)
            d.connectors.push_back ({ rightMiddle (d.nodes[(size_t) i]), leftMiddle (d.nodes[(size_t) FlowNode::amp]), 1 });
    }
    for (size_t n = 2; n <= 5; ++n)
        d.connectors.push_back ({ { d.nodes[n].getRight(), u }, { d.nodes[n + 1].getX(), u }, 0 });

    d.modeText = d.split ? "SPLIT" : (d.serial ? (d.reversed ? "SERIAL  2 > 1" : "SERIAL  1 > 2") : "PARALLEL / BALANCE");
    return d;
}

FxFlowRows fxFlowRows (int topology, const std::vector<FxFlowEntry>& entries)
{
    juce::StringArray a, b, post;
    for (size_t n = 0; n < entries.size(); ++n)
    {
        // Numbers count positions in the list, and disabled entries keep theirs: a disabled third
        // entry reads "03 (off)".
        auto entry = juce::String ((int) n + 1).paddedLeft ('0', 2);
        if (! entries[n].enabled)
            entry << " (off)";
        const int branch = entries[n].branch;
        // Outside topology 1 there is no B row, so entries of branch B join the main row.
        if (topology == 1)
            (branch == 1 ? b : branch == 2 ? post : a).add (entry);
        else
            (branch == 2 ? post : a).add (entry);
    }
    const auto join = [] (const juce::StringArray& list) { return list.isEmpty() ? juce::String ("DRY") : list.joinIntoString (" > "); };

    FxFlowRows rows;
    rows.title = topology == 1 ? "FX SIGNAL FLOW / PARALLEL A + B > POST > OUT" : "FX SIGNAL FLOW / LINEAR > POST > OUT";
    rows.sources = topology == 1 ? "A: " + join (a) + "    |    B: " + join (b) : "IN > " + join (a);
    rows.post = "POST: " + join (post) + " > FINISH > MASTER > OUT";
    return rows;
}
} // namespace kvane::ui::visuals
