// HOME's component IDs are the names hosts' accessibility tools, scripted UI
// tests and the help overlay find its controls by. They are fixed texts, not
// the members that carry them: renaming a member must not rename its ID. The
// table below holds every ID the dashboard gives, each looked up in the built
// page (hidden controls included), so a lost or renamed one shows by name; the
// dials' read-outs are named after the parameters they show.

#include "editor/home/KorvaneDashboard.h"

#include "HomeTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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
    for (int r = 1; r <= 7; ++r)
        ids.add ("homeModSource" + juce::String (r)); // the quick-access rows
    return ids;
}

// The dials' read-outs, "home.value." + the parameter each is bound to, and
// how many dials of the built page show that parameter: UNISON and DETUNE sit
// on all four oscillator cards, and the scene editor's OSC MIX dials (bank 0,
// as built) show the oscillator levels again. The MODULATION dials show ENV 1.
struct ValueReadout
{
    juce::String parameterId;
    int dials = 1;
};

std::vector<ValueReadout> valueReadouts()
{
    std::vector<ValueReadout> readouts { { "wavetablePosition" }, { "coarseSemitones" }, { "oscillatorGain", 2 }, { "pan" },
                                         { "unisonVoices", 4 },   { "detuneCents", 4 } };
    for (int n = 2; n <= 4; ++n)
        for (const auto& [suffix, dials] : { std::pair { "WavetablePosition", 1 }, { "CoarseSemitones", 1 }, { "Gain", 2 }, { "Pan", 1 } })
            readouts.push_back ({ "osc" + juce::String (n) + suffix, dials });
    for (const char* p : { "filter", "filter2" })
        for (const char* suffix : { "CutoffHz", "Resonance", "DriveDb", "KeyTracking" })
            readouts.push_back ({ juce::String (p) + suffix });
    for (int n = 1; n <= 2; ++n)
        for (const char* suffix : { "CutoffSpread", "Mix" })
            readouts.push_back ({ "filter" + juce::String (n) + suffix });
    for (int m = 1; m <= 8; ++m)
        readouts.push_back ({ "macro" + juce::String (m) });
    for (const char* id : { "soundDnaMass", "soundDnaGrain", "soundDnaMotion", "vectorAmount", "attackMs", "ampEnvHoldMs", "decayMs",
                            "sustainPercent", "releaseMs", "velocityAmount", "subGain", "noiseGain", "nebulaAmount", "nebulaSize",
                            "nebulaSpread", "nebulaTravel" })
        readouts.push_back ({ id });
    return readouts;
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

    juce::StringArray readoutsWrong;
    for (const auto& readout : valueReadouts())
    {
        const auto id = "home.value." + readout.parameterId;
        if (const int count = countById (home.dashboard, id); count != readout.dials)
            readoutsWrong.add (id + " x" + juce::String (count));
    }
    EXPECT_TRUE (readoutsWrong.isEmpty()) << "read-outs not one per dial showing the parameter: " << readoutsWrong.joinIntoString (", ");
}
