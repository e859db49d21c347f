#pragma once

#include <functional>
#include <vector>

// How far the enabled routes move a knob: summed per knob from the routes
// that reach it, as shares of the knob's travel (or octaves for knobs of a
// frequency-like FX parameter), then turned into the two slider positions the
// look-and-feel draws as the knob's modulation range.
namespace kvane::editor
{
struct RangeRoute
{
    int source = 0, destination = 0, fxTarget = 0;
    float amount = 0.0f; // percent
    int polarity = 0;    // 0 Native, 1 Bipolar, 2 Unipolar, 3 Invert
    bool macroRangeEnabled = false;
    float macroMin = 0.0f, macroMax = 0.0f;
    bool reachable = true; // for FX targets: the route is Global
};

struct RangeTarget
{
    int destination = 0, fxTarget = 0;
    int bankControl = -1;       // the FX slot editor's dial index, -1 elsewhere
    bool hertz = false;         // the knob shows its value in Hz
    double controlSpan = 1.0;   // the knob's maximum - minimum
};

struct RangeSum
{
    double lower = 0.0, upper = 0.0;
    int count = 0;
};

RangeSum sumModulationRange (const std::vector<RangeRoute>& routes, const RangeTarget& target);

// Whether the range is in octaves around the value (frequency-like FX parameters).
bool isExponentialRange (const RangeTarget& target);

struct RangePositions
{
    double minimum = 0.0, maximum = 0.0;
};

// The positions 0-1 of the range: around the knob's position, or, for an
// exponential range, of value x 2^lower and value x 2^upper held to the
// knob's range. proportionOf gives a value's position on the knob.
RangePositions modulationRangePositions (const RangeSum& sum, const RangeTarget& target, double value, double minimum,
                                         double maximum, double position, const std::function<double (double)>& proportionOf);
} // namespace kvane::editor
