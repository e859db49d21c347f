#pragma once

#include "ui/ThemePalette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

class KorvaneAudioProcessor;

// What a macro drives: the matrix routes whose source is that macro, read from
// the route parameters "mod" + N + ..., and the texts the PERFORMANCE page
// shows about them. Macro i (0-7) is matrix source i + 8.
namespace kvane::editor::performance
{
constexpr int numMacros = 8;
constexpr int numRoutes = 64;
constexpr int maxMacroNameLength = 24;

inline int macroSourceNumber (int macro) noexcept { return juce::jlimit (0, 7, macro) + 8; }

// 0 Linear, 1 Exponential, 2 S-Curve, from a route's "CurveMode" and "Curve".
int curveTypeOf (float curveMode, float curve) noexcept;

// The colour a macro's colour index (0-7) takes in a theme.
juce::Colour macroDisplayColour (const kvane::ui::ThemePalette& palette, int colourIndex);

// Whether route (0-63) exists and its source holds the macro's source number.
bool routeBelongsToMacro (const juce::AudioProcessorValueTreeState& tree, int route, int macro);

// One entry of the macro's route list: the route number N (1-64) and its text
// ("MOD " + N + "  /  " + target, "  [BYPASSED]" when switched off).
struct RouteItem
{
    int number = 0;
    juce::String text;
    bool operator== (const RouteItem& other) const { return number == other.number && text == other.text; }
};
std::vector<RouteItem> listMacroRoutes (KorvaneAudioProcessor& processor, int macro);

// The route (0-63) the list keeps selected: the current one while it is
// listed, else the first listed, else -1.
int pickRoute (const std::vector<RouteItem>& items, int selectedRoute);

// The read-only summary of a macro: its name, how many targets and the first
// eight of them, and how to play and edit.
juce::String summaryText (const juce::String& macroName, const std::vector<RouteItem>& items);

// The route editor's status line for route N with range a..b (-1..1).
juce::String routeStatusText (int number, const juce::String& target, float a, float b, int curveType, int count);
juce::String noRouteStatusText();

// The target name of route (0-63): its FX target when it has one, else its
// synth destination.
juce::String routeTargetName (KorvaneAudioProcessor& processor, int route);
} // namespace kvane::editor::performance
