#pragma once

#include "processor/ModRouteCodes.h"

#include <juce_core/juce_core.h>

class KorvaneAudioProcessor;

// The route edits of the matrix and of quick modulation. Each that writes is
// one named undo step ("Paste modulation route", "Remove modulation route",
// "Change modulation destination", "Assign modulation route") with one host
// gesture per changed parameter; a refused edit writes nothing. Message thread.
namespace kvane::editor
{
// A message for the matrix status line: kind 0 information, 1 a refusal.
struct RouteMessage
{
    juce::String text; // English; composite texts are translated piece by piece
    int kind = 0;
};

// The first route other than skip whose source and target are all 0; -1 when none.
int findFirstEmptyModRoute (const KorvaneAudioProcessor& processor, int skip);

// Writes the snapshot into route 0-63: Enabled is cleared first and set last,
// a route with an FX target keeps Destination 0, the macro range goes with it.
// False with the refusal reason (from the validation) when nothing was written.
bool pasteModRoute (KorvaneAudioProcessor& processor, int route, const ModRouteSnapshot& snapshot, juce::String& refusal);

// Clears every field of route 0-63 and its macro range.
void clearModRoute (KorvaneAudioProcessor& processor, int route);

// The matrix destination list's choice for route 0-63 (its combined index).
void changeModRouteDestination (KorvaneAudioProcessor& processor, int route, int combinedIndex);

// Joins source 1-33 to a synth destination or an FX target: reuses the route
// that already does, else takes the first free one. The route index is -1
// when the assignment was refused (message kind 1) or ignored (empty message).
struct AssignResult
{
    int route = -1;
    RouteMessage message;
};
AssignResult assignModulationRoute (KorvaneAudioProcessor& processor, int source, int destination, int fxTarget);
} // namespace kvane::editor
