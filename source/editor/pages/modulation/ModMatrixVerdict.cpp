/*
 * Turns the plain values of one matrix route into what the list shows for it: flags, badge, texts,
 * colours and its share of the summary. judgeMatrixRoute derives the flags first and then runs
 * them through several if-chains, whose order decides which condition wins when more than one
 * holds. The verdict carries mostly untranslated English, which routeDescription translates
 * sentence by sentence at display time. MatrixSummary adds up the count flags of the verdicts it
 * is given and formats the totals.
 */
#include "editor/pages/modulation/ModMatrixVerdict.h"

#include "editor/ModulationNames.h"
#include "editor/UndoStepNames.h"
#include "engine/modulation/ModulationTargets.h"
#include "processor/ModRouteCodes.h"
#include "ui/Translate.h"

#include <cmath>

namespace kvane::editor
{
using kvane::ui::translatable;

bool isPitchBendDoubleRoute (int source, int destination, int fxTarget)
{
    // Pitch Bend already bends every oscillator; routing it to a pitch again
    // doubles the bend.
    if (fxTarget != 0 || source != static_cast<int> (ModSource::PitchBend))
        return false;
    // These are raw destination codes, so they must stay in step with the numbering that route
    // destinations use.
    return destination == 5 || destination == 6 || destination == 19 || destination == 20 || destination == 31;
}

MatrixRouteVerdict judgeMatrixRoute (const MatrixRouteValues& r)
{
    MatrixRouteVerdict v;
    v.macroMode = isMacroModSource (r.source) && r.macroRangeEnabled;
    // A macro route takes its depth from Min and Max, so Amount is ignored there: Min 0 with Max
    // 0.25 is not zero even when Amount is 0. Without the macro range, an Amount of 0.0005 already
    // counts as zero.
    v.zero = v.macroMode ? (std::abs (r.macroMin) < 0.00001f && std::abs (r.macroMax) < 0.00001f) : std::abs (r.amount) < 0.001f;
    // fxTarget 0 means no FX target, so a route with a source, destination 0 and fxTarget 3 is
    // complete.
    v.empty = r.source == 0 || (r.destination == 0 && r.fxTarget == 0);
    // A set FX target outranks the destination, which is then not looked at.
    const bool reachable = r.fxTarget != 0 ? canModRouteReachFxTarget (r.fxTarget, r.poly)
                                           : isModDestinationUsable (r.destination, r.poly);
    // A half-chosen route is reported as empty and never as a conflict.
    v.conflict = ! v.empty && ! reachable;
    // Neither enabled nor zero is asked here, so a bypassed Pitch Bend route keeps its warning.
    v.pitchWarning = isPitchBendDoubleRoute (r.source, r.destination, r.fxTarget);

    // An enabled, complete route with some depth is active unless its target is out of reach; then
    // it adds a warning alone. An enabled global Pitch Bend route to destination 5 with Amount 10
    // adds one to active, global and warn.
    if (r.enabled && ! v.empty && ! v.zero)
    {
        if (v.conflict)
            v.countsWarning = true;
        else
        {
            v.countsActive = true;
            v.countsPoly = r.poly;
            v.countsWarning = v.pitchWarning;
        }
    }
    else
        v.countsWarning = v.conflict || v.pitchWarning;

    // The first matching state names the badge: empty, conflict, off, zero, then working. A
    // bypassed route that also conflicts therefore shows CONFLICT, not OFF. The pitch warning
    // leaves the badge alone and only adds a sentence.
    const char* description = nullptr;
    if (v.empty)
    {
        v.verdict = "EMPTY";
        v.badge = "--";
        description = translatable ("Incomplete route: choose both Source and Destination.");
    }
    else if (v.conflict)
    {
        v.verdict = "CONFLICT";
        v.badge = "!";
        description = r.fxTarget != 0
                          ? translatable ("FX rack targets are Global-only. Change Source/Via scope to Global.")
                          : translatable ("Poly route cannot target a Global-only destination. Change Source/Via scope or destination.");
    }
    else if (! r.enabled)
    {
        v.verdict = v.badge = "OFF";
        description = translatable ("Route is bypassed; its settings are preserved.");
    }
    else if (v.zero)
    {
        v.verdict = "ZERO";
        v.badge = "0";
        description = v.macroMode ? translatable ("Macro route is configured but both Min and Max are 0%.")
                                  : translatable ("Route is configured but Amount is 0%.");
    }
    else
    {
        v.verdict = v.badge = r.poly ? "P" : "G";
        description = r.poly ? translatable ("Poly route: evaluated independently for each voice.")
                             : translatable ("Global route: the same modulation signal is shared by all voices.");
    }
    v.descriptionParts.add (description);
    if (r.via != 0 && r.viaPoly)
        v.descriptionParts.add (translatable ("Via is Poly, so the complete route is Poly."));
    if (v.pitchWarning)
        v.descriptionParts.add (translatable ("Warning: Pitch Bend already affects pitch directly; this route adds a second pitch contribution."));

    v.routeSource = getModSourceName (r.source);
    if (r.fxTarget != 0)
    {
        v.routeTarget = getFxModDestinationName (r.fxTarget);
        v.routeRate = translatable ("[global control-rate FX target]");
    }
    else
    {
        v.routeTarget = getModDestinationName (r.destination);
        v.routeRate = getModDestinationInfo (r.destination).rate == ModRate::control ? translatable ("[control-rate target]")
                                                                                     : translatable ("[audio-rate target]");
    }

    // Unlike the badge, this chain puts the pitch warning ahead of bypass, so a bypassed Pitch
    // Bend route can have the badge OFF and a warning as its status.
    if (v.empty)
        v.statusText = translatable ("Choose Source and Destination");
    else if (v.conflict)
        v.statusText = translatable ("Conflict: target needs Global Source / Via");
    else if (v.pitchWarning)
        v.statusText = translatable ("Warning: extra Pitch Bend contribution");
    else if (! r.enabled)
        v.statusText = translatable ("Bypassed");
    else if (v.zero)
        v.statusText = translatable ("Zero depth");
    else
        v.statusText = r.poly ? translatable ("Poly") : translatable ("Global");
    // Extras follow only the plain states, as in "Poly / Macro Min-Max", so a warning or a request
    // to choose stays short.
    if (! v.empty && ! v.conflict && ! v.pitchWarning)
    {
        if (v.macroMode)
            v.statusText << " / " << translatable ("Macro Min-Max");
        if (r.via != 0)
            v.statusText << " / Via " << shownModSourceName (r.via); // VIA reads so in every language
        if (r.polarity != 0.0f || r.curveMode != 0.0f || r.curve != 0.0f || r.smoothingMs != 0.0f)
            v.statusText << " / " << translatable ("Details set");
    }

    const bool warned = v.conflict || v.pitchWarning;
    v.statusColour = warned ? MatrixTextColour::alert : MatrixTextColour::secondary;
    // Alert outranks bypass, so the number of a bypassed conflict is still drawn in the alert
    // colour.
    if (warned)
        v.numberColour = MatrixTextColour::alert;
    else if (v.empty || ! r.enabled || std::abs (r.amount) < 0.001f)
        v.numberColour = MatrixTextColour::secondary;
    else
        v.numberColour = MatrixTextColour::accent;
    return v;
}

juce::String routeDescription (const MatrixRouteVerdict& v)
{
    // The sentences are translated one by one (the tooltip as a whole has no
    // catalogue entry); the names in the route line are composed in the language.
    juce::StringArray sentences;
    for (const auto& part : v.descriptionParts)
        sentences.add (kvane::ui::translate (part)); // catalogue: sentences marked above
    return sentences.joinIntoString (" ") + "  " + shownModulationName (v.routeSource) + " -> "
           + shownModulationName (v.routeTarget) + " "
           + kvane::ui::translate (v.routeRate); // catalogue: marked above
}

void MatrixSummary::add (const MatrixRouteVerdict& v)
{
    // An active route raises exactly one of poly and global, so these two add up to active. The
    // warning count is separate and can rise for the same route.
    if (v.countsActive)
    {
        ++active;
        ++(v.countsPoly ? poly : global);
    }
    if (v.countsWarning)
        ++warn;
}

juce::String MatrixSummary::text() const
{
    // The order here fixes what %1 to %4 mean in the translated texts. The VALID text has no %4,
    // so a warning count of 0 is not shown.
    const juce::StringArray counts { juce::String (active), juce::String (global), juce::String (poly), juce::String (warn) };
    return warn > 0 ? kvane::ui::translateWithArgs ("ACTIVE %1   G %2   P %3   WARN %4", counts)
                    : kvane::ui::translateWithArgs ("ACTIVE %1   G %2   P %3   VALID", counts);
}
} // namespace kvane::editor
