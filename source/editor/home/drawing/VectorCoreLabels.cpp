/*
 * Turns one readout of plain values into the card's four texts. vectorCoreTexts sets the legend,
 * then takes one of three paths: the two live surface sub-views and the views without a field
 * return early with their own wording, while the rest go on to position, gains and a status chosen
 * by priority. The level in the second path comes from vectorReadoutLevelDb.
 */
#include "editor/home/drawing/VectorCoreLabels.h"

#include "ui/Translate.h"

#include <algorithm>
#include <cmath>

namespace kvane::home
{
namespace
{
using kvane::ui::translatable;
using kvane::ui::translate;
using kvane::ui::translateWithArgs;

juce::String percent1 (float fraction) { return juce::String (100.0f * fraction, 1); }

juce::String layeredBanks (const std::array<float, 4>& depths)
{
    // The table keeps the source strings and translate is called at each use, so no translated
    // text is held between calls.
    static constexpr const char* bankNames[4] { translatable ("OSC MIX"), translatable ("TONE"), translatable ("FX"), translatable ("CUSTOM") };
    juce::StringArray acting;
    // Depths of 50, 0, 25 and 0 give "OSC MIX 50% + FX 25%" in the source wording. With no depth
    // above 0 the text is empty.
    for (size_t b = 0; b < 4; ++b)
        if (depths[b] > 0.0f)
            acting.add (translate (bankNames[b]) + " " + juce::String (juce::roundToInt (depths[b])) + "%");
    return acting.joinIntoString (" + ");
}
} // namespace

float vectorReadoutLevelDb (bool liveFlag, float outputPeak) noexcept
{
    // A peak of 0, or one that is not a number, must leave here before the logarithm. A peak of
    // 0.5 gives about -6.0 dB.
    if (! liveFlag || ! (outputPeak > 0.0f))
        return -80.0f;
    return std::max (-80.0f, 20.0f * std::log10 (outputPeak));
}

VectorCoreTexts vectorCoreTexts (const VectorCoreReadout& r)
{
    VectorCoreTexts t;
    const bool orbit = r.viewMode == VectorView::orbit;
    t.legend = orbit ? (r.live ? translate ("LIVE VOICE") : translate ("BASE + MOTION")) : translate ("BASE POSITION");

    // Mode 0 passes this block and gets the position readouts below. The shown number counts from
    // one, so mode 1 reads "2 / 3".
    if (r.viewMode == VectorView::surface && (r.surfaceMode == 1 || r.surfaceMode == 2))
    {
        t.coordinates = r.surfaceMode == 1 ? translate ("LIVE SOURCE / EFFECTIVE WT POS + PHASE") : translate ("LIVE OUTPUT / POST FILTER + FX");
        t.weights = translateWithArgs ("SURFACE VIEW %1 / 3", { juce::String (r.surfaceMode + 1) });
        t.status = translate ("CLICK THE VIEW BUTTON TO CYCLE");
        return t;
    }
    if (! showsVectorField (r.viewMode))
    {
        t.coordinates = translate ("OUTPUT / POST FILTER + FX + MASTER");
        // When liveFlag is off the line shows -80.0 dB and 0 voices, whatever peak and count the
        // readout still carries.
        t.weights = translateWithArgs ("LEVEL %1 dB    VOICES %2", { juce::String (vectorReadoutLevelDb (r.liveFlag, r.outputPeak), 1),
                                                                    juce::String (r.liveFlag ? r.activeVoices : 0) });
        if (r.visualQuality <= 0)
            t.status = translate ("VISUALS OFF");
        else
            t.status = r.viewMode == VectorView::scope ? translate ("LIVE OUTPUT") : translate ("COLOUR ORGAN");
        return t;
    }

    t.coordinates = translateWithArgs ("BASE X %1% / Y %2%", { percent1 (r.baseX), percent1 (r.baseY) });
    // The base is shown in each field view; orbit adds the displayed position once motion or a
    // voice can set it apart. A playing voice decides the wording even when motion is on too.
    if (orbit && (r.motion || r.live))
    {
        const juce::StringArray position { percent1 (r.displayX), percent1 (r.displayY) };
        t.coordinates << "    "
                      << (r.live ? translateWithArgs ("LIVE X %1% / Y %2%", position) : translateWithArgs ("BASE + MOTION X %1% / Y %2%", position));
    }
    t.weights = translateWithArgs ("GAINS  A %1   B %2   C %3   D %4    MORPH %5%",
                                   { juce::String (r.gains[0], 2), juce::String (r.gains[1], 2), juce::String (r.gains[2], 2),
                                     juce::String (r.gains[3], 2), juce::String (juce::roundToInt (100.0f * r.morph)) });
    // Layered scenes take the status line first, even while motion runs in orbit.
    if (r.sceneLayered)
        t.status = layeredBanks (r.bankDepths);
    else if (orbit && r.motion)
    {
        // The clamp below keeps the index within this table, so a shape of 7 reads as RANDOM. A
        // phase of 0.25 is written as 90 deg, and one just under 1 can round up to 360.
        static constexpr const char* shapeNames[4] { translatable ("ORBIT"), translatable ("FIGURE 8"), translatable ("DIAMOND"),
                                                     translatable ("RANDOM") };
        t.status = translateWithArgs ("MOTION %1 | %2 | %3 deg", { translate (shapeNames[std::clamp (r.motionShape, 0, 3)]),
                                                                     r.motionSync ? translate ("SYNC") : translate ("FREE"),
                                                                     juce::String (juce::roundToInt (360.0f * r.motionPhase)) });
    }
    else if (orbit)
        t.status = translate ("MOTION OFF | DRAG TO SET BASE");
    else
        t.status = translate ("BASE POSITION | MOTION DISPLAY IN ORBIT");
    return t;
}
} // namespace kvane::home
