// Macros: names, colours and per-route ranges in "Macro2State", the MIDI
// learn of a macro's controller, and the audio side's copy of the ranges.

#include "processor/KorvaneAudioProcessor.h"

namespace
{
constexpr int maxMacroNameLength = 24;

// An index outside 0..7 acts on the nearest macro instead of failing: -1 becomes 0 and 9 becomes
// 7.
int clampMacro (int macro) noexcept
{
    return juce::jlimit (0, 7, macro);
}

juce::String defaultMacroName (int n)
{
    return "Macro " + juce::String (n);
}

// Routes count from 0 in code and from 1 in the tree, so route 0 with "Min" gives "route1Min". The
// keys have to match those MacroRouteRangeCache::loadRoute builds.
juce::String routeKey (int route, const char* field)
{
    return "route" + juce::String (juce::jlimit (0, 63, route) + 1) + field;
}
} // namespace

// Returns an existing tree as it is, even with properties missing; syncMacroStateFromTree fills in
// names and colours. A ValueTree is a shared handle, so edits to the returned copy reach the
// state.
juce::ValueTree KorvaneAudioProcessor::getMacro2State()
{
    auto tree = parameters.state.getChildWithName ("Macro2State");
    if (tree.isValid())
        return tree;

    tree = juce::ValueTree ("Macro2State");
    for (int n = 1; n <= 8; ++n)
    {
        tree.setProperty ("name" + juce::String (n), defaultMacroName (n), nullptr);
        tree.setProperty ("colour" + juce::String (n), n - 1, nullptr);
    }
    for (int r = 1; r <= 64; ++r)
    {
        const auto stem = "route" + juce::String (r);
        tree.setProperty (stem + "Enabled", false, nullptr);
        tree.setProperty (stem + "Min", 0.0, nullptr);
        tree.setProperty (stem + "Max", 0.0, nullptr);
    }
    // Added only once filled, so a listener on the root sees one added child rather than 192 route
    // property changes. Without an undo manager, creating the tree is not an undo step.
    parameters.state.appendChild (tree, nullptr);
    return tree;
}

// Fills in only what is missing and keeps stored names and colours. Missing route properties need
// no filling, since loading reads them as off and 0.
void KorvaneAudioProcessor::syncMacroStateFromTree()
{
    auto tree = getMacro2State();
    for (int n = 1; n <= 8; ++n)
    {
        const auto nameKey = "name" + juce::String (n);
        const auto colourKey = "colour" + juce::String (n);
        if (! tree.hasProperty (nameKey))
            tree.setProperty (nameKey, defaultMacroName (n), nullptr);
        if (! tree.hasProperty (colourKey))
            tree.setProperty (colourKey, n - 1, nullptr);
    }
    loadMacroRouteRangesFromTree();
}

void KorvaneAudioProcessor::loadMacroRouteRangesFromTree()
{
    macroRouteRanges.loadFrom (parameters.state.getChildWithName ("Macro2State"));
}

//==============================================================================
void KorvaneAudioProcessor::armMacroMidiLearn (int macro)
{
    // Ends the other learn first, so one moved controller is not meant for both.
    hardwareXy.cancelLearn();
    midiMailboxes.macroLearnTarget.store (clampMacro (macro));
}

int KorvaneAudioProcessor::cancelMacroMidiLearn() noexcept
{
    // Returns the macro that was waiting, or -1 if none was.
    return midiMailboxes.macroLearnTarget.exchange (-1);
}

int KorvaneAudioProcessor::getMacroMidiLearnTarget() const noexcept
{
    return midiMailboxes.macroLearnTarget.load();
}

int KorvaneAudioProcessor::getMacroMidiCc (int macro) const
{
    const auto* p = parameters.getRawParameterValue ("macro" + juce::String (clampMacro (macro) + 1) + "CC");
    const float v = p != nullptr ? p->load() : 0.0f;
    // The parameter holds the controller number plus one, leaving 0 for none: 75 gives controller
    // 74, 0 gives -1. A missing or non-finite value also gives -1.
    return std::isfinite (v) ? static_cast<int> (juce::jlimit (0.0f, 128.0f, v)) - 1 : -1;
}

void KorvaneAudioProcessor::clearMacroMidiCc (int macro)
{
    const int m = clampMacro (macro);
    setParameterValue ("macro" + juce::String (m + 1) + "CC", 0.0f);
    auto expected = m;
    // Cancels a learn only if it is armed for this macro; one waiting for another macro stays
    // armed.
    midiMailboxes.macroLearnTarget.compare_exchange_strong (expected, -1);
}

//==============================================================================
juce::String KorvaneAudioProcessor::getMacroName (int macro) const
{
    const int n = clampMacro (macro) + 1;
    const auto tree = parameters.state.getChildWithName ("Macro2State");
    if (! tree.isValid())
        return defaultMacroName (n);

    auto name = tree.getProperty ("name" + juce::String (n), defaultMacroName (n)).toString().trim();
    if (name.isEmpty())
        name = defaultMacroName (n);
    // Cut on reading too, because a loaded tree can hold a longer name than setMacroName would
    // store.
    return name.substring (0, maxMacroNameLength);
}

void KorvaneAudioProcessor::setMacroName (int macro, const juce::String& name)
{
    const int n = clampMacro (macro) + 1;
    // Trimmed before the cut, so leading blanks don't use up the length. A blank name for index 2
    // is stored as "Macro 3".
    auto stored = name.trim().substring (0, maxMacroNameLength);
    if (stored.isEmpty())
        stored = defaultMacroName (n);
    getMacro2State().setProperty ("name" + juce::String (n), stored, &undoManager);
}

int KorvaneAudioProcessor::getMacroColour (int macro) const
{
    const int m = clampMacro (macro);
    const auto tree = parameters.state.getChildWithName ("Macro2State");
    const auto key = "colour" + juce::String (m + 1);
    // Also covers an invalid tree, which has no properties; the macro's own index is then its
    // colour.
    if (! tree.hasProperty (key))
        return m;
    const auto v = static_cast<double> (tree.getProperty (key));
    return std::isfinite (v) ? static_cast<int> (juce::jlimit (0.0, 7.0, v)) : m;
}

void KorvaneAudioProcessor::setMacroColour (int macro, int colour)
{
    getMacro2State().setProperty ("colour" + juce::String (clampMacro (macro) + 1), juce::jlimit (0, 7, colour),
                                  &undoManager);
}

//==============================================================================
kvane::MacroRouteRange KorvaneAudioProcessor::getMacroRouteRange (int route) const noexcept
{
    return macroRouteRanges.get (route);
}

void KorvaneAudioProcessor::setMacroRouteRange (int route, float minimum, float maximum, bool enabled)
{
    // Clamped before both writes so cache and tree agree: 1.7 is stored as 1.0 in each, and NaN as
    // 0.
    const kvane::MacroRouteRange range { enabled, kvane::MacroRouteRangeCache::clampRange (minimum),
                                         kvane::MacroRouteRangeCache::clampRange (maximum) };
    macroRouteRanges.set (route, range);

    auto tree = getMacro2State();
    // No new transaction is begun between these writes, so they undo together. A
    // MacroRouteRangeFollower on the state reloads the route after each property that changes, so
    // the cache can briefly mix old and new values until the last write.
    tree.setProperty (routeKey (route, "Enabled"), range.enabled, &undoManager);
    tree.setProperty (routeKey (route, "Min"), static_cast<double> (range.minimum), &undoManager);
    tree.setProperty (routeKey (route, "Max"), static_cast<double> (range.maximum), &undoManager);
}

void KorvaneAudioProcessor::clearMacroRouteRange (int route)
{
    setMacroRouteRange (route, 0.0f, 0.0f, false);
}
