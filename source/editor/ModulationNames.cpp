#include "editor/ModulationNames.h"

#include "editor/UndoStepNames.h"
#include "engine/modulation/ModulationTargets.h"
#include "ui/InterfaceLanguage.h"
#include "ui/Translate.h"

#include <array>

namespace kvane::editor
{
namespace
{
using ui::translatable;

// The engine's names the catalogue holds whole, the pieces of the others the
// rest of the interface never shows on their own, and the settings whose
// captions are in capitals, in the case of a name's middle ("Coupure filtre
// 1"); listed here for the catalogue, which the composer looks them up in.
[[maybe_unused]] const char* const modulationWords[] {
    translatable ("Mod Wheel"), translatable ("Aftertouch"), translatable ("Note Random"),
    translatable ("Poly Pressure"), translatable ("Vector Motion X"), translatable ("Vector Motion Y"),
    translatable ("MPE Timbre"), translatable ("MPE Pressure"), translatable ("Release Velocity"),
    translatable ("WT Pos"), translatable ("Warp"), translatable ("Cutoff Spread"), translatable ("FM Amount"),
    translatable ("Ring Amount"), translatable ("All OSC WT Pos"), translatable ("All OSC Pitch"),
    translatable ("All OSC Warp"), translatable ("Amp Level"), translatable ("Both Filter Cutoff"),
    translatable ("Both Filter Resonance"), translatable ("Filter Balance"), translatable ("Filter Stereo Spread"),
    translatable ("Parameter"), translatable ("Input"), translatable ("Output"), translatable ("Mix"),
    translatable ("Level"), translatable ("Pan"), translatable ("Cutoff"), translatable ("Resonance"),
    translatable ("Drive"), translatable ("Twist"), translatable ("Body"), translatable ("Bite"),
    translatable ("Coupling"), translatable ("Metal"), translatable ("Tone"), translatable ("Attack"),
    translatable ("Raw"), translatable ("Heat"), translatable ("Pressure"),
    // The knobs' targets, in capitals as their captions ("OSC A WT", "FILTER 2 RES").
    translatable ("FILTER %1 %2"), translatable ("WT"), translatable ("RES"), translatable ("CUTOFF SPREAD"),
    translatable ("FILTER BALANCE"), translatable ("FILTER STEREO SPREAD"),
};

struct ShownNames
{
    std::array<juce::String, numModSources> sources;
    std::array<juce::String, numModDestinations> destinations;
    int revision = -1;
};

// The FX targets as shown for one numbering of the rack, composed again when
// the language or the numbering changes.
struct ShownFxTargets
{
    std::array<juce::String, numFxModDestinations> names;
    FxSlotNumbers numbers {};
    int revision = -1;
};

const ShownNames& shownNames()
{
    static ShownNames names;
    if (const int revision = ui::languageRevision(); revision != names.revision)
    {
        for (int i = 0; i < numModSources; ++i)
            names.sources[(size_t) i] = shownModulationName (getModSourceName (i));
        for (int i = 0; i < numModDestinations; ++i)
            names.destinations[(size_t) i] = shownModulationName (getModDestinationName (i));
        names.revision = revision;
    }
    return names;
}
} // namespace

const juce::String& shownModSourceName (int source)
{
    const auto& names = shownNames().sources;
    return names[source >= 0 && source < numModSources ? (size_t) source : 0u];
}

const juce::String& shownModDestinationName (int destination)
{
    const auto& names = shownNames().destinations;
    return names[destination >= 0 && destination < numModDestinations ? (size_t) destination : 0u];
}

const juce::String& shownFxTargetName (int target, const FxSlotNumbers& numbers)
{
    static ShownFxTargets shown;
    if (const int revision = ui::languageRevision(); revision != shown.revision || numbers != shown.numbers)
    {
        for (int i = 0; i < numFxModDestinations; ++i)
            shown.names[(size_t) i] = shownModulationName (renumberFxSlotName (getFxModDestinationName (i), numbers));
        shown.revision = revision;
        shown.numbers = numbers;
    }
    return shown.names[target >= 0 && target < numFxModDestinations ? (size_t) target : 0u];
}

const juce::String& shownFxTargetName (int target, const KorvaneAudioProcessor& processor)
{
    return shownFxTargetName (target, shownFxSlotNumbers (processor));
}
} // namespace kvane::editor
