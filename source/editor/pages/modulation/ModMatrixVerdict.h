#pragma once

#include <juce_core/juce_core.h>

// What the matrix list says about one route: its badge, its row texts, the
// colour of its labels and what it adds to the summary counts. A pure
// function of the route's values and its scope, so the rules are tested
// without a window.
namespace kvane::editor
{
struct MatrixRouteValues
{
    bool enabled = false;
    int source = 0, via = 0, destination = 0, fxTarget = 0; // already held to their ranges
    float amount = 0.0f;
    bool macroRangeEnabled = false;
    float macroMin = 0.0f, macroMax = 0.0f;
    bool poly = false, viaPoly = false;
    float polarity = 0.0f, curveMode = 0.0f, curve = 0.0f, smoothingMs = 0.0f;
};

enum class MatrixTextColour
{
    secondary, // palette colour 8
    alert,     // palette colour 13
    accent     // palette colour 10
};

struct MatrixRouteVerdict
{
    bool empty = false, conflict = false, zero = false, macroMode = false, pitchWarning = false;
    juce::String verdict;     // "EMPTY", "CONFLICT", "OFF", "ZERO", "P" or "G"
    juce::String badge;       // the number label's mark: "--", "!", "0", "OFF", "P", "G"
    // The description's English sentences, each translated where shown, and
    // the route line ("LFO 1 -> OSC1 Pitch [control-rate target]") after them.
    juce::StringArray descriptionParts;
    juce::String routeSource, routeTarget, routeRate;
    juce::String statusText;  // English, likewise, but for the Via source's name, composed in the language
    MatrixTextColour statusColour = MatrixTextColour::secondary;
    MatrixTextColour numberColour = MatrixTextColour::secondary;
    // What the route adds to the summary.
    bool countsActive = false, countsPoly = false, countsWarning = false;
};

MatrixRouteVerdict judgeMatrixRoute (const MatrixRouteValues& route);

// The route's tooltip in the interface language: the sentences, two
// spaces, the route line.
juce::String routeDescription (const MatrixRouteVerdict& verdict);

// Whether a Pitch Bend route adds a second pitch contribution.
bool isPitchBendDoubleRoute (int source, int destination, int fxTarget);

struct MatrixSummary
{
    int active = 0, global = 0, poly = 0, warn = 0;
    void add (const MatrixRouteVerdict& verdict);
    // "ACTIVE 3   G 2   P 1   VALID" (or "   WARN n").
    juce::String text() const;
};
} // namespace kvane::editor
