/*
 * Adds up how far a set of modulation routes can push one knob down and up, and turns the sum into
 * two positions on that knob. sumModulationRange filters the routes with routeReaches and weights
 * each by depthScale; modulationRangePositions then reads the sum as octaves or as shares of
 * travel, as isExponentialRange decides. The same target must be passed to both steps, since the
 * unit of the sum is not stored in it.
 */
#include "editor/quickmod/ModulationRange.h"

#include "engine/modulation/ModulationTargets.h"
#include "processor/ModRouteCodes.h"

#include <algorithm>
#include <cmath>

namespace kvane::editor
{
namespace
{
bool routeReaches (const RangeRoute& route, const RangeTarget& target)
{
    // An FX knob needs the exact target code, while an engine knob also accepts a destination
    // whose group contains it. The range test comes first, so the group lookup sees valid
    // destinations only.
    if (target.fxTarget != 0)
        return route.fxTarget == target.fxTarget && route.reachable;
    return route.fxTarget == 0 && route.destination >= 1 && route.destination <= lastModDestination
           && modDestinationGroupContains (route.destination, target.destination);
}

double depthScale (const RangeTarget& target, int routeDestination)
{
    if (target.fxTarget == 0)
        return defaultModDepthScale (routeDestination);
    const auto location = decodeFxModTarget (target.fxTarget);
    switch (location.kindClass)
    {
        // Where isExponentialRange holds, 4.0 means octaves: a full positive amount can take 1000
        // up to 16000. Other results are shares of the knob's travel.
        case 4: return target.hertz ? 4.0 : 1.0;
        case 1: case 2: return location.parameter == 1 ? 4.0 : 1.0;
        case 3: return location.parameter == 3 ? 4.0 : 1.0;
        case 0:
        {
            // Input turns 24 dB, Output 12 dB and Mix 100 % into a share of the knob.
            const double full[] { 24.0, 12.0, 100.0 };
            // With a controlSpan of 48, the 24 dB become 0.5 of the travel. The floor of 1 avoids
            // a division by zero.
            return full[std::clamp (location.parameter, 0, 2)] / std::max (1.0, target.controlSpan);
        }
        default: return 1.0;
    }
}
} // namespace

RangeSum sumModulationRange (const std::vector<RangeRoute>& routes, const RangeTarget& target)
{
    RangeSum sum;
    for (const auto& route : routes)
    {
        if (! routeReaches (route, target))
            continue;
        const double m = depthScale (target, route.destination);
        if (isMacroModSource (route.source) && route.macroRangeEnabled)
        {
            // A macro range replaces amount and polarity. Its ends may be given in either order,
            // and both may lie on one side of zero, so the finished range need not include the
            // knob's own position.
            const double a = m * route.macroMin, b = m * route.macroMax;
            sum.lower += std::min (a, b);
            sum.upper += std::max (a, b);
        }
        else
        {
            // Polarities other than 1 and 2 follow the source's own nature. An amount of 50 at
            // scale 1 adds 0 to +0.5 when unipolar and -0.5 to +0.5 when bipolar; -50 unipolar
            // adds -0.5 to 0.
            const bool unipolar = route.polarity == 1   ? false
                                  : route.polarity == 2 ? true
                                                        : getModSourceInfo (route.source).nativeUnipolar;
            const double v = std::clamp (route.amount / 100.0, -1.0, 1.0) * m;
            if (unipolar)
            {
                sum.lower += std::min (v, 0.0);
                sum.upper += std::max (v, 0.0);
            }
            else
            {
                sum.lower -= std::abs (v);
                sum.upper += std::abs (v);
            }
        }
        ++sum.count;
    }
    return sum;
}

bool isExponentialRange (const RangeTarget& target)
{
    if (target.bankControl < 0)
        return false;
    const int kindClass = target.fxTarget != 0 ? decodeFxModTarget (target.fxTarget).kindClass : -1;
    if (kindClass >= 1 && kindClass <= 3)
        return target.bankControl == (kindClass == 3 ? 3 : 1);
    return kindClass == 4 && target.hertz;
}

RangePositions modulationRangePositions (const RangeSum& sum, const RangeTarget& target, double value, double minimum,
                                         double maximum, double position, const std::function<double (double)>& proportionOf)
{
    if (isExponentialRange (target))
    {
        const auto at = [&] (double octaves) {
            // Clamped before the conversion, so proportionOf is never asked about a value beyond
            // the knob's ends. A value of 1000 with a sum of -1 to +2 gives the positions of 500
            // and 4000.
            return proportionOf (std::clamp (value * std::pow (2.0, octaves), minimum, maximum));
        };
        return { at (sum.lower), at (sum.upper) };
    }
    return { std::clamp (position + sum.lower, 0.0, 1.0), std::clamp (position + sum.upper, 0.0, 1.0) };
}
} // namespace kvane::editor
