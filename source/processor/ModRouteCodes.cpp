/*
 * Turns a route's stored parameters into a snapshot, judges whether that route may run, and writes
 * edits back. Reading goes from the raw values in the tree through the shared performance rules to
 * one plain destination and one FX target; validation takes such a snapshot but looks up the
 * source scopes live in the tree. Writing reverses the decoding, spreading a plain code over its
 * field group. Between these sit pure code conversions, which must stay in step with each other.
 * The only state kept here is the writer's list of open gestures.
 */
#include "processor/ModRouteCodes.h"

#include "engine/modulation/ModulationTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/PerformanceRules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kvane
{
namespace
{
// Not a number, so the decoding rule can tell an absent SynthTargetCode from a stored 0.
constexpr float missing = std::numeric_limits<float>::quiet_NaN();

// Each value is loaded on its own, so two calls may see different moments of a host change.
float rawOr (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, float fallback)
{
    if (const auto* value = tree.getRawParameterValue (id))
        return value->load (std::memory_order_relaxed);
    return fallback;
}

// Stored codes may be anything a host or an old session wrote: non-finite
// reads as 0, the rest is truncated and held to the range.
int truncatedCode (float value, int last)
{
    if (! std::isfinite (value))
        return 0;
    // The inner clamp comes before the cast because converting a float beyond int's range is
    // undefined. With last = 47, 47.9 gives 47, -3 gives 0 and 1e9 gives 47.
    return std::clamp (static_cast<int> (std::clamp (value, -1.0e6f, 1.0e6f)), 0, last);
}

bool endsWith (const juce::String& id, const char* suffix) { return id.endsWith (suffix); }

// Sources whose scope is their modulator's Scope setting.
const char* scopeParameterOf (int source)
{
    switch (source)
    {
        case 1: return "lfo1Scope";
        case 2: return "lfo2Scope";
        case 16: return "mseg1Scope";
        case 17: return "mseg2Scope";
        case 28: return "lfo3Scope";
        case 29: return "lfo4Scope";
        // A null here makes getModSourceScope answer Global, so a new source with a Scope setting
        // needs its own case.
        default: return nullptr;
    }
}
} // namespace

juce::String modRouteParameterId (int routeNumber, const char* suffix)
{
    return "mod" + juce::String (routeNumber) + suffix;
}

int decodeModRouteDestination (const juce::AudioProcessorValueTreeState& tree, int routeNumber)
{
    return performance::modRouteDestination (rawOr (tree, modRouteParameterId (routeNumber, "SynthTargetCode"), missing),
                                             rawOr (tree, modRouteParameterId (routeNumber, "Destination"), 0.0f));
}

int decodeModRouteFxTarget (const juce::AudioProcessorValueTreeState& tree, int routeNumber)
{
    return performance::modRouteFxTarget (rawOr (tree, modRouteParameterId (routeNumber, "FxTargetWide"), 0.0f),
                                          rawOr (tree, modRouteParameterId (routeNumber, "FxTargetCode"), 0.0f),
                                          rawOr (tree, modRouteParameterId (routeNumber, "FxTarget"), 0.0f));
}

ModRouteSnapshot readModRoute (const KorvaneAudioProcessor& processor, int routeIndex)
{
    if (routeIndex < 0 || routeIndex >= numModRoutes)
        return {};
    const auto& tree = processor.getParameterTree();
    const int n = routeIndex + 1;
    // The fields that must exist for a valid snapshot. SynthTargetCode, FxTargetCode and
    // FxTargetWide are left out on purpose: the decoders have fallbacks for them. Once this check
    // has passed, the 0 fallback in raw below is not reached for a missing parameter.
    const char* const required[] { "Enabled", "Source", "Polarity", "Via", "Destination",
                                   "FxTarget", "Amount", "CurveMode", "Curve", "SmoothingMs" };
    for (auto* suffix : required)
        if (tree.getRawParameterValue (modRouteParameterId (n, suffix)) == nullptr)
            return {};

    const auto raw = [&] (const char* suffix) { return rawOr (tree, modRouteParameterId (n, suffix), 0.0f); };
    ModRouteSnapshot s;
    s.valid = true;
    s.enabled = raw ("Enabled");
    s.source = raw ("Source");
    s.polarity = raw ("Polarity");
    s.via = raw ("Via");
    s.destination = static_cast<float> (decodeModRouteDestination (tree, n));
    s.fxTarget = static_cast<float> (decodeModRouteFxTarget (tree, n));
    s.amount = raw ("Amount");
    s.curveMode = raw ("CurveMode");
    s.curve = raw ("Curve");
    s.smoothingMs = raw ("SmoothingMs");
    // The processor counts routes from 0 here, while the parameter IDs above use n, counted from
    // 1.
    const auto range = processor.getMacroRouteRange (routeIndex);
    s.macroRangeEnabled = range.enabled;
    s.macroMin = range.minimum;
    s.macroMax = range.maximum;
    return s;
}

int getModSourceScope (const juce::AudioProcessorValueTreeState& tree, int source)
{
    switch (getModSourceInfo (source).scope)
    {
        case ModSourceScope::perVoice: return 1;
        case ModSourceScope::bySetting:
            if (const auto* id = scopeParameterOf (source))
                return rawOr (tree, id, 0.0f) >= 0.5f ? 1 : 0;
            return 0;
        default: return 0;
    }
}

bool isSnapshotRoutePoly (const juce::AudioProcessorValueTreeState& tree, int source, int via)
{
    return isModRoutePoly (source, getModSourceScope (tree, source) == 1, via, getModSourceScope (tree, via) == 1);
}

bool validateModRoute (const juce::AudioProcessorValueTreeState& tree, const ModRouteSnapshot& route, juce::String& reason)
{
    reason.clear();
    if (! route.valid)
    {
        reason = "Route data is unavailable.";
        return false;
    }
    // Snapshots carry raw floats, so the codes are brought into range before the scope lookup and
    // the usability rules see them.
    const int source = truncatedCode (route.source, lastModSource);
    const int via = truncatedCode (route.via, lastModSource);
    const int destination = truncatedCode (route.destination, lastModDestination);
    const int fxTarget = truncatedCode (route.fxTarget, lastFxModTarget);
    if (source == 0 || (destination == 0 && fxTarget == 0))
        return true;

    const bool poly = isSnapshotRoutePoly (tree, source, via);
    // An FX target takes precedence: with destination 5 and fxTarget 30 both set, only the FX rule
    // below is asked.
    if (fxTarget < 1)
    {
        if (isModDestinationUsable (destination, poly))
            return true;
        reason = "Poly Source/Via cannot target a Global-only destination.";
        return false;
    }
    if (canModRouteReachFxTarget (fxTarget, poly))
        return true;
    reason = "FX rack targets are Global-only. Change Source/Via scope to Global.";
    return false;
}

FxTargetLocation decodeFxModTarget (int code)
{
    // Codes run in blocks, with slots 0-7 and 8-15 apart, and slot and parameter come out counted
    // from 0. Code 30 is c = 5: class 1, slot 1, parameter 1. Code 150 is also c = 5, but in the
    // upper block: class 1, slot 9, parameter 1.
    if (code >= 1 && code <= 24)
        return { 0, (code - 1) / 3, (code - 1) % 3 };
    if (code >= 25 && code <= 120)
    {
        const int c = code - 25;
        return { c / 32 + 1, (c % 32) / 4, c % 4 };
    }
    if (code >= 121 && code <= 144)
        return { 0, (code - 121) / 3 + 8, (code - 121) % 3 };
    if (code >= 145 && code <= 240)
    {
        const int c = code - 145;
        return { c / 32 + 1, (c % 32) / 4 + 8, c % 4 };
    }
    // Sixteen codes per slot: 300 is 59 past the start, so slot 3, parameter 11.
    if (code >= 241 && code <= lastFxModTarget)
        return { 4, (code - 241) / 16, (code - 241) % 16 };
    return {};
}

// The inverse of decodeFxModTarget for classes 1-4; the Input / Output / Mix codes of class 0 are
// not produced here.
int fxBankControlTargetCode (int slot, int kind, int control)
{
    const int kindClass = kind == 12 ? 2 : kind == 13 ? 3 : kind >= 14 ? 4 : 1;
    const int controls = kindClass == 4 ? 16 : 4;
    // Classes 1-3 have four controls, so control 4 and up gives 0 there.
    if (slot < 0 || slot > 15 || control < 0 || control >= controls)
        return 0;
    if (kindClass == 4)
        return 241 + 16 * slot + control;
    // The last term places the block: class 1, slot 0, control 0 gives 32 - 7 = 25, and slot 8
    // gives 32 + 32 + 81 = 145. Class 2, slot 9, control 1 gives 1 + 64 + 36 + 81 = 182, which
    // decodes back to the same three.
    return control + 32 * kindClass + 4 * slot + (slot < 8 ? -7 : 81);
}

float defaultModDepthScale (int destination)
{
    switch (destination)
    {
        // Cutoffs, pitches, pans and the filter spreads: a full amount moves
        // the knob over half its travel.
        case 3: case 5: case 6: case 7: case 8: case 11: case 19: case 20: case 21: case 22:
        case 31: case 36: case 45: case 46: case 47:
            return 0.5f;
        default:
            return 1.0f;
    }
}

// The test runs one way: a route to 30 contains control 17, but a route to 17 does not contain 30.
bool modDestinationGroupContains (int routeDestination, int controlDestination)
{
    if (routeDestination == controlDestination)
        return true;
    const auto among = [controlDestination] (std::initializer_list<int> members) {
        return std::find (members.begin(), members.end(), controlDestination) != members.end();
    };
    switch (routeDestination)
    {
        case 30: return among ({ 1, 2, 17, 18 });
        case 31: return among ({ 5, 6, 19, 20 });
        case 32: return among ({ 15, 16, 25, 26 });
        case 36: return among ({ 3, 11 });
        case 37: return among ({ 4, 12 });
        default: return false;
    }
}

int combinedModDestinationIndex (int destination, int fxTarget)
{
    // A set FX target wins over the destination. Target 1 becomes index 48 and target 496 becomes
    // 543, the last entry.
    if (fxTarget > 0)
        return std::min (fxTarget + lastModDestination, numCombinedModDestinations - 1);
    return std::clamp (destination, 0, lastModDestination);
}

// At least one of the two outputs is 0, so the result never names two targets at once.
void splitCombinedModDestinationIndex (int index, int& destination, int& fxTarget)
{
    if (index > lastModDestination)
    {
        fxTarget = std::min (index - lastModDestination, lastFxModTarget);
        destination = 0;
    }
    else
    {
        destination = std::max (index, 0);
        fxTarget = 0;
    }
}

// Only a reference is kept, so the tree must outlive the writer, whose destructor still ends
// gestures on its parameters.
RouteParameterWriter::RouteParameterWriter (juce::AudioProcessorValueTreeState& t) : tree (t) {}

RouteParameterWriter::~RouteParameterWriter() { finish(); }

void RouteParameterWriter::finish()
{
    for (auto* parameter : opened)
        parameter->endChangeGesture();
    // Emptying the list keeps the destructor from ending a gesture twice, and lets a later set()
    // open new ones.
    opened.clear();
}

void RouteParameterWriter::set (const juce::String& id, float value)
{
    // Both fields are written each time, so the one not in use is cleared: 46 stores code 2 and
    // Destination 0, while 3 stores code 0 and Destination 3.
    if (endsWith (id, "Destination"))
    {
        const auto prefix = id.dropLastCharacters ((int) std::strlen ("Destination"));
        const int d = juce::roundToInt (value);
        setOne (prefix + "SynthTargetCode", d >= 45 ? (float) (d - 44) : 0.0f);
        setOne (id, d >= 45 ? 0.0f : (float) d);
        return;
    }
    if (endsWith (id, "FxTarget"))
    {
        // Three fields, one in use: 12 goes to FxTarget as it is, 30 is stored as 31 in the Code
        // field, and 300 as 301 in the Wide field. The other two get 0.
        const int f = juce::roundToInt (value);
        setOne (id + "Wide", f >= 241 ? (float) (f + 1) : 0.0f);
        setOne (id + "Code", f >= 25 && f < 241 ? (float) (f + 1) : 0.0f);
        setOne (id, f < 25 ? (float) f : 0.0f);
        return;
    }
    setOne (id, value);
}

void RouteParameterWriter::setOne (const juce::String& id, float value)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr || ! std::isfinite (value))
        return;
    // The comparison is made on normalised values, the form the host holds, and comes before the
    // gesture so that an unchanged value opens none.
    const float normalised = parameter->convertTo0to1 (value);
    if (normalised == parameter->getValue())
        return;
    // A parameter set repeatedly during a drag stays in one gesture; beginning it again would nest
    // gestures that finish() ends only once.
    if (std::find (opened.begin(), opened.end(), parameter) == opened.end())
    {
        parameter->beginChangeGesture();
        opened.push_back (parameter);
    }
    parameter->setValueNotifyingHost (normalised);
}
} // namespace kvane
