/*
 * Connects plain parameter values with the normalised ones the host sees, and holds the number
 * rules behind the HOME controls. Reads can be redirected to the active scene bank, while writes
 * go to exactly the ID given. The helpers for lane text, range reversal and filter menu items are
 * pure functions, so they can be used without a model. evolve() combines the parts: it derives
 * values from a seed and writes them through set() within one undo step.
 */
#include "editor/home/HomeModel.h"

#include "editor/home/HomeFrameIds.h"

#include "editor/UndoSteps.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kvane::home
{
bool mayStandForScene (const juce::String& id)
{
    return id == "vectorX" || id == "vectorY";
}

float readParameter (const Tree& tree, const juce::String& id, float fallback)
{
    auto resolved = id;
    // If the active bank is 2, "vectorX" becomes "scenePosition2X". The inner read cannot recurse
    // further, because "sceneOwnXY" is not one of the redirected IDs.
    if (mayStandForScene (id) && readParameter (tree, "sceneOwnXY", 0.0f) >= 0.5f)
        resolved = "scenePosition" + juce::String (getActiveSceneBank (tree)) + (id == "vectorX" ? "X" : "Y");
    if (const auto* raw = tree.getRawParameterValue (resolved))
        return raw->load();
    return fallback;
}

bool writeParameter (Tree& tree, const juce::String& id, float plainValue)
{
    auto* parameter = tree.getParameter (id);
    // NaN and infinity are refused here, before the range conversion could pass them on to the
    // host.
    if (parameter == nullptr || ! std::isfinite (plainValue))
        return false;
    return editor::writeParameterGesture (tree, id, parameter->convertTo0to1 (plainValue));
}

void setParameterIfChanged (juce::RangedAudioParameter* parameter, float plainValue)
{
    if (parameter == nullptr || ! std::isfinite (plainValue))
        return;
    // Comparing normalised values makes the tolerance independent of the parameter's own range.
    const float normalised = parameter->convertTo0to1 (plainValue);
    if (std::abs (parameter->getValue() - normalised) >= 1.0e-7f)
        parameter->setValueNotifyingHost (normalised);
}

std::array<float, 3> evolveUnitValues (std::uint32_t seed) noexcept
{
    std::array<float, 3> values {};
    std::uint32_t x = seed;
    for (auto& value : values)
    {
        // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus.
        x = x * 1664525u + 1013904223u;
        // Drops the low 8 bits, the least random ones in such a generator; the largest 24-bit
        // result, 16777215, maps to exactly 1. Seed 0 gives about 0.236 first.
        value = (float) ((double) (x >> 8) / 16777215.0);
    }
    return values;
}

std::optional<double> parseLaneEntry (const juce::String& typed)
{
    // The readout's editor takes at most 24 characters from this set; text that
    // reaches here any other way is held to the same rule.
    auto text = typed.trim();
    if (text.length() > laneEntryMaxLength || ! text.containsOnly (laneEntryCharacters))
        return std::nullopt;
    text = text.replaceCharacter (',', '.');
    // std::from_chars does not accept a leading plus sign, so it has to go first.
    while (text.startsWithChar ('+'))
        text = text.substring (1);
    // Empty input passes the character test above, and a lone "+" is empty by now; both end here.
    if (text.isEmpty())
        return std::nullopt;
    // A host may set a comma-decimal locale for the whole process; the
    // number reads the same whatever the locale says.
    const auto utf8 = text.toStdString();
    const auto* first = utf8.data();
    const auto* last = first + utf8.size();
    double value = 0.0;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    // The whole text must be consumed: "1,2,3" has become "1.2.3", where parsing stops after 1.2,
    // so it is rejected.
    if (error != std::errc() || end != last || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

// Corners 20, 80, 40, 60 give lo 20 and hi 80, hence 80, 20, 60, 40. Four equal corners between 0
// and 100 stay as they are.
std::array<float, 4> reverseLaneRange (const std::array<float, 4>& corners) noexcept
{
    float lo = 100.0f, hi = 0.0f;
    for (float c : corners)
    {
        lo = std::min (lo, c);
        hi = std::max (hi, c);
    }
    std::array<float, 4> reversed {};
    for (size_t i = 0; i < 4; ++i)
        reversed[i] = hi + lo - corners[i];
    return reversed;
}

bool acceptsFilterResponse (bool legacyModel, int family, int itemId) noexcept
{
    if (itemId == 4)
        return true; // Bypass suits every filter
    if (itemId < 1 || itemId > 9)
        return false;
    if (legacyModel)
        return itemId <= 3;
    // Items 1 to 9 other than Bypass get here. Family 3, for example, takes only 8 and 9, and an
    // unknown family is left with Bypass alone.
    switch (family)
    {
        case 0: return itemId <= 3 || itemId == 5 || itemId == 6;
        case 1: return itemId == 1;
        case 2:
        case 4: return itemId <= 3 || itemId == 5;
        case 3: return itemId == 8 || itemId == 9;
        case 5: return itemId == 7;
        default: return false;
    }
}

int responseV2OfItem (int itemId) noexcept
{
    // Bypass, item 4, sits in the middle of the menu but has the value 9, so items 5 to 9 map one
    // lower, to 4 to 8. Other items give 0.
    static constexpr int values[9] { 1, 2, 3, 9, 4, 5, 6, 7, 8 };
    return itemId >= 1 && itemId <= 9 ? values[itemId - 1] : 0;
}

//==============================================================================
HomeModel::HomeModel (KorvaneAudioProcessor& p) : processor (p), treeRef (p.getParameterTree()) {}

Tree& HomeModel::tree() noexcept { return treeRef; }

// Not the mirror of get(): with per-mode XY on, get ("vectorX") reads the bank's position while
// this still writes the shared parameter.
bool HomeModel::set (const juce::String& id, float plainValue) { return writeParameter (treeRef, id, plainValue); }

void HomeModel::refresh() const
{
    if (refreshControls)
        refreshControls();
}

void HomeModel::closeEditors() const
{
    if (closeLaneEditors)
        closeLaneEditors();
}

// The scaling keeps the results off the extremes: mass 15 to 85, grain 10 to 90, motion 8 to 83.
// With seed 0 the mass is about 31.5. When the low end is kept, u[0] is simply left unused, so
// grain and motion stay the same for a given seed.
void HomeModel::evolve (std::uint32_t seed)
{
    const auto u = evolveUnitValues (seed);
    editor::UndoStep step (treeRef, processor.getUndoManager(), "Evolve Zuzar IRU");
    if (get ("soundDnaKeepLow") < 0.5f)
        set ("soundDnaMass", (u[0] * 0.7f + 0.15f) * 100.0f);
    set ("soundDnaGrain", (u[1] * 0.8f + 0.1f) * 100.0f);
    set ("soundDnaMotion", (u[2] * 0.75f + 0.08f) * 100.0f);
}

HardwareXyPause::HardwareXyPause (KorvaneAudioProcessor& p) : processor (p) { processor.beginSceneEdit(); }
// Runs on every way out of the scope, early returns included, so each begin gets its end.
HardwareXyPause::~HardwareXyPause() { processor.endSceneEdit(); }

const HomeFrameIds& frameIds()
{
    // Built on the first call and shared by later ones; the returned reference stays valid until
    // the program shuts down.
    static const HomeFrameIds ids;
    return ids;
}
} // namespace kvane::home
