/*
 * Finds free routes in the modulation matrix and pastes, clears, redirects or assigns them by
 * writing their parameters. Each writing function checks its arguments before it opens an
 * UndoStep, sends parameter values through a RouteParameterWriter and finishes the writer last.
 * Macro ranges do not go through the writer but through calls on the processor, made while the
 * step is open. Paste and assign set Enabled to 0 first and give it its final value last, so the
 * other fields change while the route is off.
 */
#include "editor/pages/modulation/ModRouteEdits.h"

#include "editor/ModulationNames.h"
#include "editor/UndoSteps.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::editor
{
namespace
{
// Converting a float outside the int range is undefined, so the value is clamped first, and NaN or
// infinity becomes 0. The cast drops the fraction: 3.9 gives 3.
int truncated (float value) { return std::isfinite (value) ? (int) std::clamp (value, -1.0e6f, 1.0e6f) : 0; }

bool isFree (const ModRouteSnapshot& s)
{
    // An unreadable route is not free. Via, Amount and the shaping fields are not asked, so a free
    // route can still hold leftovers in them.
    return s.valid && truncated (s.source) == 0 && truncated (s.destination) == 0 && truncated (s.fxTarget) == 0;
}

// Routes count from 0 in this code but from 1 in parameter IDs, so route 0 uses the IDs of number
// 1.
juce::String id (int route, const char* suffix) { return modRouteParameterId (route + 1, suffix); }
} // namespace

int findFirstEmptyModRoute (const KorvaneAudioProcessor& processor, int skip)
{
    // A skip value outside the route range, such as -1, excludes nothing.
    for (int route = 0; route < numModRoutes; ++route)
        if (route != skip && isFree (readModRoute (processor, route)))
            return route;
    return -1;
}

bool pasteModRoute (KorvaneAudioProcessor& processor, int route, const ModRouteSnapshot& s, juce::String& refusal)
{
    // Cleared first so that the caller never sees the reason of an earlier call. An invalid
    // snapshot or route index returns false with this text still empty.
    refusal.clear();
    if (! s.valid || route < 0 || route >= numModRoutes)
        return false;
    auto& tree = processor.getParameterTree();
    // Validation comes before the UndoStep, so a refused paste opens no step.
    if (! validateModRoute (tree, s, refusal))
        return false;

    // Declared before the writer and so destroyed after it, which keeps the writer's whole life
    // inside the step.
    UndoStep step (tree, processor.getUndoManager(), "Paste modulation route");
    RouteParameterWriter writer (tree);
    writer.set (id (route, "Enabled"), 0.0f);
    writer.set (id (route, "Source"), s.source);
    writer.set (id (route, "Polarity"), s.polarity);
    writer.set (id (route, "Via"), s.via);
    // A copied FX route may carry a stale destination; the engine would ignore
    // it, but the pasted route must not keep it either.
    writer.set (id (route, "Destination"), s.fxTarget > 0.0f ? 0.0f : s.destination);
    writer.set (id (route, "FxTarget"), s.fxTarget);
    writer.set (id (route, "Amount"), s.amount);
    writer.set (id (route, "CurveMode"), s.curveMode);
    writer.set (id (route, "Curve"), s.curve);
    writer.set (id (route, "SmoothingMs"), s.smoothingMs);
    // Done before Enabled is restored, so the route comes back on with its new range in place.
    processor.setMacroRouteRange (route, s.macroMin, s.macroMax, s.macroRangeEnabled);
    writer.set (id (route, "Enabled"), s.enabled);
    writer.finish();
    return true;
}

void clearModRoute (KorvaneAudioProcessor& processor, int route)
{
    if (route < 0 || route >= numModRoutes)
        return;
    auto& tree = processor.getParameterTree();
    UndoStep step (tree, processor.getUndoManager(), "Remove modulation route");
    RouteParameterWriter writer (tree);
    // Enabled leads the list so that the route is off before its source and target go. With source
    // and both targets at 0, findFirstEmptyModRoute can offer the route again.
    for (auto* suffix : { "Enabled", "Source", "Polarity", "Via", "Destination", "FxTarget", "Amount", "CurveMode", "Curve", "SmoothingMs" })
        writer.set (id (route, suffix), 0.0f);
    processor.clearMacroRouteRange (route);
    writer.finish();
}

void changeModRouteDestination (KorvaneAudioProcessor& processor, int route, int combinedIndex)
{
    if (route < 0 || route >= numModRoutes || combinedIndex < 0)
        return;
    int destination = 0, fxTarget = 0;
    // One list index becomes a pair, and both halves are written below so that no part of the
    // former target stays behind. Reachability is not checked here; judgeMatrixRoute reports an
    // unreachable choice as a conflict.
    splitCombinedModDestinationIndex (combinedIndex, destination, fxTarget);
    auto& tree = processor.getParameterTree();
    UndoStep step (tree, processor.getUndoManager(), "Change modulation destination");
    RouteParameterWriter writer (tree);
    writer.set (id (route, "Destination"), (float) destination);
    writer.set (id (route, "FxTarget"), (float) fxTarget);
    writer.finish();
}

AssignResult assignModulationRoute (KorvaneAudioProcessor& processor, int a, int d, int f)
{
    AssignResult result;
    // A source out of range or a missing target is ignored quietly: the result keeps route -1 and
    // an empty message.
    if (a < 1 || a > lastModSource || (d == 0 && f == 0))
        return result;
    auto& tree = processor.getParameterTree();

    // Only the source's own scope counts at this point, because no route is chosen yet; Via is
    // passed as 0. The Via of a reused route is judged later by validateModRoute.
    const bool poly = isModRoutePoly (a, getModSourceScope (tree, a) == 1, 0, false);
    const bool reachable = f != 0 ? canModRouteReachFxTarget (f, poly) : isModDestinationUsable (d, poly);
    if (! reachable)
    {
        // Shown as two pieces around ": ", each translated where drawn.
        result.message = { juce::String (kvane::ui::translatable ("ROUTE BLOCKED")) + ": "
                               + kvane::ui::translatable ("FX needs a Global source. Set LFO/MSEG Scope to Global in MOD or select a Macro."),
                           1 };
        return result;
    }

    // A route that already joins source and target wins over any free one.
    int reuse = -1, free = -1;
    // The loop goes on after finding a free route, since a match may come later: with route 2 free
    // and route 5 already joining the pair, route 5 is taken.
    for (int route = 0; route < numModRoutes && reuse < 0; ++route)
    {
        const auto* source = tree.getRawParameterValue (id (route, "Source"));
        if (source == nullptr || tree.getRawParameterValue (id (route, "Destination")) == nullptr
            || tree.getRawParameterValue (id (route, "FxTarget")) == nullptr)
            continue;
        const int s = truncated (source->load());
        const int routeDestination = decodeModRouteDestination (tree, route + 1);
        const int routeFx = decodeModRouteFxTarget (tree, route + 1);
        if (s == a && routeDestination == d && routeFx == f)
            reuse = route;
        else if (free < 0 && s == 0 && routeDestination == 0 && routeFx == 0)
            free = route;
    }
    const int route = reuse >= 0 ? reuse : free;
    if (route < 0)
    {
        result.message = { juce::String (kvane::ui::translatable ("MATRIX FULL")) + ": "
                               + kvane::ui::translatable ("remove or reuse a route before assigning."),
                           1 };
        return result;
    }
    const bool freshRoute = reuse < 0;

    // Starts from the route's present values, so a reused route is validated with its own Via. A
    // fresh one gets Via 0, as the writes below give it.
    auto snapshot = readModRoute (processor, route);
    snapshot.source = (float) a;
    snapshot.destination = (float) d;
    snapshot.fxTarget = (float) f;
    if (freshRoute)
        snapshot.via = 0.0f;
    juce::String reason;
    if (! validateModRoute (tree, snapshot, reason))
    {
        result.message = { juce::String (kvane::ui::translatable ("ROUTE BLOCKED")) + ": " + reason, 1 };
        return result;
    }

    UndoStep step (tree, processor.getUndoManager(), "Assign modulation route");
    RouteParameterWriter writer (tree);
    writer.set (id (route, "Enabled"), 0.0f);
    writer.set (id (route, "Source"), (float) a);
    writer.set (id (route, "Destination"), (float) d);
    writer.set (id (route, "FxTarget"), (float) f);
    const auto* amount = tree.getRawParameterValue (id (route, "Amount"));
    // A depth near zero would leave the assignment without effect, so it becomes 25. An existing
    // amount such as -40 is kept.
    if (amount == nullptr || std::abs (amount->load()) < 0.001f)
        writer.set (id (route, "Amount"), 25.0f);
    if (freshRoute)
    {
        // A free route may hold leftovers from earlier use, so these fields are reset. A reused
        // route skips this block and keeps its shaping and macro range.
        for (auto* suffix : { "Via", "Polarity", "CurveMode", "Curve", "SmoothingMs" })
            writer.set (id (route, suffix), 0.0f);
        if (isMacroModSource (a))
            processor.setMacroRouteRange (route, 0.0f, 0.25f, true);
        else
            processor.clearMacroRouteRange (route);
    }
    writer.set (id (route, "Enabled"), 1.0f);

    // The message names what was made: the macro range, or the amount.
    juce::String amountText;
    // Read back after the writes, so a reused route reports the range it kept. A fresh macro route
    // reads "0.0%..25.0%".
    const auto range = processor.getMacroRouteRange (route);
    if (isMacroModSource (a) && range.enabled)
        amountText = juce::String (range.minimum * 100.0f, 1) + "%.." + juce::String (range.maximum * 100.0f, 1) + "%";
    else
    {
        // Only the plus sign is added by hand, because a negative number brings its own: 25 gives
        // "+25.0%" and -12.5 gives "-12.5%".
        const float value = amount != nullptr ? amount->load() : 25.0f;
        amountText = (value >= 0.0f ? "+" : "") + juce::String (value, 1) + "%";
    }
    // What follows "MOD n: " is shown as it stands: the names come composed in the language.
    // A macro goes by the name the user gave it, as in the source lists.
    const auto& target = f != 0 ? shownFxTargetName (f, processor) : shownModDestinationName (d);
    const auto source = isMacroModSource (a) ? kvane::ui::shownMacroName (processor.getMacroName (a - 8), a - 8) : shownModSourceName (a);
    result.route = route;
    result.message = { "MOD " + juce::String (route + 1) + ": " + source + " -> " + target + "  " + amountText, 0 };
    writer.finish();
    return result;
}
} // namespace kvane::editor
