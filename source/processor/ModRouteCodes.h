#pragma once

#include "engine/modulation/ModMatrix.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

class KorvaneAudioProcessor;

// The editor's view of the 64 modulation routes. A route's target is spread
// over several host parameters for compatibility with older sessions: a synth
// destination over "mod<N>Destination" (0-44) and "mod<N>SynthTargetCode"
// (45-47), an FX target over "mod<N>FxTarget" (below 25), "mod<N>FxTargetCode"
// (25-240, stored + 1) and "mod<N>FxTargetWide" (241-496, stored + 1). The
// decoders are the engine's own rules, so the editor always shows the target
// the engine plays; the encoder keeps exactly one field of each group in use.
// Route numbers N are 1-64, route indices 0-63. Message thread only.
namespace kvane
{

inline constexpr int lastModSource = 33;
inline constexpr int lastModDestination = 47;
inline constexpr int lastFxModTarget = 496;
// The matrix destination list: synth destinations 0-47, then FX targets 1-496.
inline constexpr int numCombinedModDestinations = lastModDestination + lastFxModTarget + 1;

// "mod" + number + suffix ("mod12Amount").
juce::String modRouteParameterId (int routeNumber, const char* suffix);

// The synth destination 0-47 and the FX target 0-496 of route N as the engine
// decodes them; missing parameters fall through to the next field, then 0.
int decodeModRouteDestination (const juce::AudioProcessorValueTreeState& tree, int routeNumber);
int decodeModRouteFxTarget (const juce::AudioProcessorValueTreeState& tree, int routeNumber);

// One route as the editor sees it: raw values, the decoded target, the macro
// range. An invalid snapshot (a parameter missing) holds zeros only.
struct ModRouteSnapshot
{
    bool valid = false;
    float enabled = 0.0f, source = 0.0f, polarity = 0.0f, via = 0.0f;
    float destination = 0.0f, fxTarget = 0.0f;
    float amount = 0.0f, curveMode = 0.0f, curve = 0.0f, smoothingMs = 0.0f;
    bool macroRangeEnabled = false;
    float macroMin = 0.0f, macroMax = 0.0f;
};

// Route index 0-63; anything else gives an invalid snapshot.
ModRouteSnapshot readModRoute (const KorvaneAudioProcessor& processor, int routeIndex);

// 0 Global or 1 Poly: the source's fixed scope, or its modulator's Scope
// parameter for the LFOs and MSEGs (a missing parameter reads Global).
int getModSourceScope (const juce::AudioProcessorValueTreeState& tree, int source);

// Whether a route's source and via together run per voice.
bool isSnapshotRoutePoly (const juce::AudioProcessorValueTreeState& tree, int source, int via);

// An empty or incomplete route is valid; a per-voice route to an FX target is
// not. The reason is emptied first and set only when false is returned.
bool validateModRoute (const juce::AudioProcessorValueTreeState& tree, const ModRouteSnapshot& route, juce::String& reason);

// Where an FX target lands: kind class 0 (Input / Output / Mix), 1-3 (the
// three character kinds' four named parameters), 4 (extended kinds'
// parameters 1-16). All three -1 for codes outside 1-496.
struct FxTargetLocation
{
    int kindClass = -1;
    int slot = -1;
    int parameter = -1;
};
FxTargetLocation decodeFxModTarget (int code);

// The FX target of control 0-15 of the slot editor for slot 0-15 holding the
// given kind; 0 when the control has no target.
int fxBankControlTargetCode (int slot, int kind, int control);

// How far a full amount moves a knob of the destination, as a share of its travel.
float defaultModDepthScale (int destination);

// Whether a route to routeDestination moves a control of controlDestination
// (the same code, or one of the "All ..." / "Both ..." group's members).
bool modDestinationGroupContains (int routeDestination, int controlDestination);

// The matrix destination list's index and back.
int combinedModDestinationIndex (int destination, int fxTarget);
void splitCombinedModDestinationIndex (int index, int& destination, int& fxTarget);

inline bool isMacroModSource (int source) { return source >= 8 && source <= 15; }

// Writes route parameters for one edit, one host gesture per parameter,
// opened at its first change and closed when the writer ends. Writing a
// "...Destination" or "...FxTarget" parameter writes its whole field group.
// Values are plain (the parameter's own units); an unknown ID or an unchanged
// value does nothing.
class RouteParameterWriter
{
public:
    explicit RouteParameterWriter (juce::AudioProcessorValueTreeState& tree);
    ~RouteParameterWriter();

    void set (const juce::String& parameterId, float plainValue);
    // Ends the gestures now, in the order they were opened.
    void finish();

private:
    void setOne (const juce::String& parameterId, float plainValue);

    juce::AudioProcessorValueTreeState& tree;
    std::vector<juce::RangedAudioParameter*> opened;

    JUCE_DECLARE_NON_COPYABLE (RouteParameterWriter)
};
} // namespace kvane
