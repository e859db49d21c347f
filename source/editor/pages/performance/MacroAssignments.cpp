/*
 * Works out which of the 64 matrix routes a macro drives and turns them into the texts shown for
 * them. The route scan reads the source parameters from the tree, asks the processor for targets,
 * and produces RouteItem entries. Those entries then feed the selection choice and the summary
 * text, so both describe the same list. Nothing is stored here: a result is only as fresh as the
 * call that made it. Route numbers start at 1 in parameter names and RouteItem, but route
 * arguments and selections start at 0.
 */
#include "editor/pages/performance/MacroAssignments.h"

#include "editor/ModulationNames.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/CountTexts.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::editor::performance
{
namespace
{
// Indexed by the result of curveTypeOf, so the order must match its 0, 1, 2. The entries are only
// marked here; routeStatusText translates them when it composes the line.
const char* const curveNames[] { kvane::ui::translatable ("Linear"), kvane::ui::translatable ("Exponential"),
                                 kvane::ui::translatable ("S-Curve") };

// Takes the number starting at 1: routeId (3, "Source") gives "mod3Source". Callers holding a
// route from 0 add one first.
juce::String routeId (int number, const char* field)
{
    return "mod" + juce::String (number) + field;
}

// Null when the tree has no parameter of that id, so callers check before loading.
const std::atomic<float>* raw (const juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    return tree.getRawParameterValue (id);
}
} // namespace

// CurveMode 1 wins over the amount: mode 1 with curve 0 is still 2, mode 0 with curve 50 is 1, and
// mode 0 with curve 0.0005 is 0.
int curveTypeOf (float curveMode, float curve) noexcept
{
    // The finite test comes before the cast, because converting NaN or infinity to int is
    // undefined.
    const int mode = std::isfinite (curveMode) ? juce::jlimit (0, 1, (int) curveMode) : 0;
    if (mode == 1)
        return 2;
    return std::isfinite (curve) && std::abs (curve) >= 0.001f ? 1 : 0;
}

// Indexes above 7 share the colour of 7, while 0 and negative ones reach the default.
juce::Colour macroDisplayColour (const kvane::ui::ThemePalette& palette, int colourIndex)
{
    // Accent 3 is the alert colour; macros skip it.
    switch (juce::jmin (colourIndex, 7))
    {
        case 1: return palette.accent1;
        case 2: return palette.accent2;
        case 3: return palette.accent4;
        case 4: return palette.accent5;
        case 5: return palette.accent6;
        case 6: return palette.accent7;
        case 7: return palette.textPrimary;
        default: return palette.accent0;
    }
}

// Only the route is range checked; macroSourceNumber clamps the macro, so 9 is tested as macro 7,
// source 15. A missing parameter or a value that is not finite means no match.
bool routeBelongsToMacro (const juce::AudioProcessorValueTreeState& tree, int route, int macro)
{
    if (route < 0 || route >= numRoutes)
        return false;
    const auto* source = raw (tree, routeId (route + 1, "Source"));
    return source != nullptr && std::isfinite (source->load()) && (int) source->load() == macroSourceNumber (macro);
}

// An FX target above 0 hides the synth destination; 0 means the route has none.
juce::String routeTargetName (KorvaneAudioProcessor& processor, int route)
{
    if (const int fx = juce::jlimit (0, 496, processor.getModRouteFxTarget (route)); fx > 0)
        return kvane::editor::shownFxTargetName (fx, processor);
    return kvane::editor::shownModDestinationName (juce::jlimit (0, 47, processor.getModRouteDestination (route)));
}

std::vector<RouteItem> listMacroRoutes (KorvaneAudioProcessor& processor, int macro)
{
    const auto& tree = processor.getParameterTree();
    std::vector<RouteItem> items;
    for (int n = 1; n <= numRoutes; ++n)
    {
        if (raw (tree, routeId (n, "Destination")) == nullptr || raw (tree, routeId (n, "FxTarget")) == nullptr
            || ! routeBelongsToMacro (tree, n - 1, macro))
            continue;
        // A route with this macro as its source but no target stays out of the list, although
        // routeBelongsToMacro still accepts it.
        if (processor.getModRouteDestination (n - 1) <= 0 && processor.getModRouteFxTarget (n - 1) <= 0)
            continue;
        // The target names are the matrix's own names, shown as they are there.
        auto text = kvane::ui::translateWithArgs ("MOD %1", { juce::String (n) }) + "  /  " + routeTargetName (processor, n - 1);
        // A missing "Enabled" parameter counts as switched on.
        const auto* enabled = raw (tree, routeId (n, "Enabled"));
        if (enabled != nullptr && enabled->load() < 0.5f)
            text << "  " << kvane::ui::translate ("[BYPASSED]");
        items.push_back ({ n, text });
    }
    return items;
}

// Item numbers are one above the selection: with items 3 and 7, selection 6 stays, while selection
// 4 falls back to 2.
int pickRoute (const std::vector<RouteItem>& items, int selectedRoute)
{
    for (const auto& item : items)
        if (item.number == selectedRoute + 1)
            return selectedRoute;
    return items.empty() ? -1 : items.front().number - 1;
}

juce::String summaryText (const juce::String& macroName, const std::vector<RouteItem>& items)
{
    juce::StringArray lines { macroName, juce::String() };
    const int k = (int) items.size();
    if (k > 0)
    {
        lines.add (kvane::ui::translateWithArgs ("Assigned targets: %1", { juce::String (k) }));
        lines.add (juce::String());
    }
    else
    {
        lines.add (kvane::ui::translate ("No assigned targets."));
    }
    for (int i = 0; i < juce::jmin (k, 8); ++i)
        lines.add (items[(size_t) i].text);
    // With ten routes, eight are named and this line stands for the other two.
    if (k > 8)
        lines.add (kvane::ui::translateCount (k - 8, "+ %1 more route", "+ %1 more routes"));
    lines.add (juce::String());
    lines.add (kvane::ui::translate ("Turn the macros to play."));
    lines.add (kvane::ui::translate ("Choose EDIT ASSIGNMENTS to change targets, ranges, names, colours or MIDI Learn."));
    return lines.joinIntoString ("\n");
}

// Ends are fractions shown as percent: 0.25 becomes 25.00. Count is the macro's number of routes,
// not a property of this one.
juce::String routeStatusText (int number, const juce::String& target, float a, float b, int curveType, int count)
{
    auto text = kvane::ui::translateWithArgs ("EDITING MOD %1 -> %2", { juce::String (number), target }) + "  |  "
                + kvane::ui::translateWithArgs ("MIN %1%  MAX %2%", { juce::String (a * 100.0f, 2), juce::String (b * 100.0f, 2) })
                + "  " + kvane::ui::translate (curveNames[juce::jlimit (0, 2, curveType)]);
    // A range such as 0.8 to 0.2 falls as the macro rises; equal ends are not marked.
    if (a > b)
        text << "  " << kvane::ui::translate ("INVERTED");
    text << "  |  "
         << kvane::ui::translateCount (count, "%1 ASSIGNMENT", "%1 ASSIGNMENTS");
    return text;
}

juce::String noRouteStatusText()
{
    return kvane::ui::translate ("No assignments. Use ASSIGN TARGET or choose this Macro in DRAG MOD.");
}
} // namespace kvane::editor::performance
