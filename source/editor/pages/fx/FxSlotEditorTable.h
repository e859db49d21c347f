#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

// What the EFFECT EDITOR's one set of controls (a MODE choice, three OPTION
// choices, sixteen PARAM dials) shows for each effect kind: captions, items,
// suffixes, tooltips and the per-kind parameter names that follow
// "fxSlot" + slot number. Base kinds come from the table in the .cpp; the
// extended kinds from their catalogue rows.
namespace kvane::editor::fx
{
struct ChoiceSpec
{
    juce::String caption;
    juce::StringArray items;
    juce::String parameterName; // after "fxSlot" + N
    juce::String tooltip;
    bool present = false;
};

struct DialSpec
{
    juce::String caption;
    juce::String suffix;
    juce::String parameterName;
    juce::String tooltip; // empty: the default "%1 - independent control stored in this FX slot."
    bool shown = true;    // Pitch / Harmony edits root and scale on the pad
};

struct KindControls
{
    ChoiceSpec mode;
    std::array<ChoiceSpec, 3> options;
    std::vector<DialSpec> params;
    // The tempo-sync switch ("" when the kind has none) and the dials it
    // disables while on (PARAM indices from 0).
    juce::String syncParameterName;
    std::vector<int> syncedParams;
};

// Every kind 0-29; kinds outside give the Empty set (nothing shown).
KindControls controlsForKind (int kind);

int optionCount (const KindControls& controls);

// The quick-modulation target code of PARAM dial b of slot s holding kind; 0 when none.
int fxParamModulationCode (int slot, int dial, int kind);
} // namespace kvane::editor::fx
