#include "editor/ControlStepNames.h"

#include "editor/FxSlotNumbers.h"
#include "editor/UndoStepNames.h"
#include "processor/KorvaneAudioProcessor.h"

namespace kvane::editor
{
namespace
{
// The digits right after a prefix ("osc2Gain" after "osc": 2), 0 for none.
int numberAfter (const juce::String& id, const char* prefix)
{
    const juce::String p (prefix);
    if (! id.startsWith (p))
        return 0;
    int end = p.length();
    while (end < id.length() && juce::CharacterFunctions::isDigit (id[end]))
        ++end;
    return end > p.length() ? id.substring (p.length(), end).getIntValue() : 0;
}

// The first oscillator's parameters carry no number of their own.
bool isFirstOscillator (const juce::String& id)
{
    static const juce::StringArray ids { "wavetablePosition", "phaseDegrees", "pan", "coarseSemitones", "fineCents", "oscillatorGain" };
    return ids.contains (id);
}

// The filter settings that belong to neither filter.
bool isFilterRouting (const juce::String& id)
{
    static const juce::StringArray ids { "filterRouting", "filterBalance", "filterSplitMode", "filterStrictSerial", "filterStereoSpread" };
    return ids.contains (id);
}

// The parameter's name without the numbered part it starts with ("OSC2
// Level", "Filter Cutoff", "FX Slot 3 Mix", "LFO 1 Rate" give "Level",
// "Cutoff", "Mix", "Rate").
juce::String settingOfName (const juce::String& name)
{
    static const char* const parts[] { "FX Slot ", "OSC", "Filter", "LFO", "ENV", "MSEG", "Mod " };
    for (const auto* part : parts)
    {
        const juce::String words (part);
        if (! name.startsWith (words))
            continue;
        int end = words.length();
        while (end < name.length() && (name[end] == ' ' || juce::CharacterFunctions::isDigit (name[end])))
            ++end;
        if (end < name.length() && end > words.length() && name[end - 1] == ' ')
            return name.substring (end);
    }
    return name;
}
} // namespace

juce::String shownSectionOf (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, bool capitals)
{
    if (const int n = numberAfter (id, "fxSlot"); n >= 1 && n <= 16)
    {
        // The slot as its row numbers it.
        const auto* processor = dynamic_cast<const KorvaneAudioProcessor*> (&tree.processor);
        const int shown = processor != nullptr ? shownFxSlotNumber (*processor, n - 1) : n;
        return "FX Slot " + juce::String (shown);
    }
    const int osc = isFirstOscillator (id) ? 1 : numberAfter (id, "osc");
    if (osc >= 1 && osc <= 4)
        return "OSC " + juce::String::charToString ((juce::juce_wchar) ('A' + osc - 1));
    if (id.startsWith ("filter") && ! isFilterRouting (id))
        return juce::String (capitals ? "FILTER " : "Filter ") + (numberAfter (id, "filter") == 2 ? "2" : "1");
    for (const auto* prefix : { "lfo", "env", "mseg" })
        if (const int n = numberAfter (id, prefix); n > 0)
            return juce::String (prefix).toUpperCase() + " " + juce::String (n);
    if (const int n = numberAfter (id, "mod"); n > 0)
        return juce::String (capitals ? "MOD " : "Mod ") + juce::String (n);
    return {};
}

juce::String controlStepName (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, const juce::String& caption)
{
    const auto* parameter = tree.getParameter (id);
    // The history holds our English texts only: a caption the musician typed
    // (a macro's name), one already translated, or none at all gives way to
    // the parameter's own name.
    auto setting = caption.trim();
    if (setting.isEmpty() || ! isCataloguedText (setting) || numberAfter (id, "macro") > 0)
        setting = parameter != nullptr ? settingOfName (parameter->getName (64)) : id;
    const bool capitals = setting == setting.toUpperCase();
    const auto section = shownSectionOf (tree, id, capitals);
    if (section.isEmpty() || setting.startsWithIgnoreCase (section + " ") || setting.equalsIgnoreCase (section))
        return setting;
    // A caption that carries its section's number or letter ("LEVEL B" on
    // OSC B) says it once, after the section.
    const auto mark = section.fromLastOccurrenceOf (" ", false, false);
    if (setting.endsWith (" " + mark))
        setting = setting.dropLastCharacters (mark.length() + 1);
    return section + " " + setting;
}
} // namespace kvane::editor
