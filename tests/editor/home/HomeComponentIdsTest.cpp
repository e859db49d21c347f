// HOME's component IDs are the names hosts' accessibility tools, scripted UI
// tests and the help overlay find its controls by. They are fixed texts, not
// the members that carry them: renaming a member must not rename its ID. The
// table below holds every ID the dashboard gives, each looked up in the built
// page (hidden controls included), so a lost or renamed one shows by name.

#include "editor/home/KorvaneDashboard.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

namespace
{
int countById (const juce::Component& root, const juce::String& id)
{
    int count = root.getComponentID() == id ? 1 : 0;
    for (auto* child : root.getChildren())
        count += countById (*child, id);
    return count;
}

// IDs written out whole; the numbered families are added below.
const char* const fixedIds[] {
    "home.dashboard",
    "home.pageHeader",
    // VECTOR CORE card and its bar
    "home.vector.motion",
    "home.vector.liveTest",
    "home.vector.liveSurface",
    "home.vector.dreamWave",
    "home.vector.sculpt.mode",
    "home.vector.sculpt.amount",
    "home.vector.coordinates",
    "home.vector.weights",
    "home.vector.status",
    "home.vector.details",
    "home.vector.power",
    "home.vector.scenes",
    "home.vector.midiXY",
    "home.vector.break",
    "home.vector.break.close",
    "home.vector.break.pause",
    // MODULATION card
    "home.modulation.source",
    "home.modulation.pin",
    "home.modulation.wave",
    "home.modulation.retrigger",
    "home.modulation.rateMode",
    "home.modulation.syncRate",
    "home.envelope.loop",
    "home.fixedVelocity",
    // scene editor
    "home.scenes.bank",
    "home.scenes.open",
    "home.scenes.close",
    "home.scenes.capture",
    "home.scenes.starter",
    "home.scenes.ownXY",
    "home.scenes.resetPoints",
    "home.scenes.goTo",
    "home.scenes.name",
    "home.scenes.options",
    // performance card, ZUZAR IRU and its panels
    "home.performance.macros",
    "home.performance.fx",
    "home.fx.viewport",
    "home.fx.rackEnabled",
    "home.dna.evolve",
    "home.dna.keepLow",
    "home.nebula.toggle",
    "home.nebula.panel",
    "home.nebula.close",
    "home.nebula.nebulaAmount",
    "home.nebula.nebulaSize",
    "home.nebula.nebulaSpread",
    "home.nebula.nebulaTravel",
    "home.subNoise.toggle",
    "home.subNoise.panel",
    "home.subNoise.close",
    "home.subNoise.synth",
    "home.subNoise.subGain",
    "home.subNoise.noiseGain",
    "home.subNoise.subWaveform",
    "home.subNoise.subOctave",
    "home.subNoise.noiseType",
};

juce::StringArray allHomeIds()
{
    juce::StringArray ids (fixedIds, (int) std::size (fixedIds));
    for (const char* view : { "surface", "orbit", "wave", "shape", "scope", "vizer" })
        ids.add (juce::String ("home.vector.view.") + view);
    for (int b = 0; b < 3; ++b)
        ids.add ("home.vector.atmosphere." + juce::String (b));
    for (int n = 1; n <= 4; ++n)
        ids.add ("home.osc" + juce::String (n) + ".preview");
    for (int n = 1; n <= 2; ++n)
        for (const char* part : { "details", "preview", "pause", "sceneCutoff", "stereo", "spread", "mix", "model", "response" })
            ids.add ("home.filter" + juce::String (n) + "." + part);
    for (int m = 0; m < 4; ++m)
        ids.add ("home.scenes.corner" + juce::String (m));
    for (int k = 1; k <= 8; ++k)
        for (const char* part : { "target", "value", "readout", "curve", "result" })
            ids.add ("home.scenes." + juce::String (part) + juce::String (k));
    return ids;
}
} // namespace

TEST (HomeComponentIds, EveryControlCarriesItsFixedId)
{
    kvane::test::ShownHome home;
    juce::StringArray missing, repeated;
    for (const auto& id : allHomeIds())
    {
        const int count = countById (home.dashboard, id);
        if (count == 0)
            missing.add (id);
        else if (count > 1)
            repeated.add (id); // a lookup by ID would find the wrong one
    }
    EXPECT_TRUE (missing.isEmpty()) << "missing: " << missing.joinIntoString (", ");
    EXPECT_TRUE (repeated.isEmpty()) << "given twice: " << repeated.joinIntoString (", ");
}
