/*
 * Checks how a seeded variation of the sound is planned and applied. Hand-made candidates go
 * through the grouping and eligibility rules and then the planner, which turns a request (seed,
 * amount, locks, randomize or mutate) into a list of changes. The last test runs the same feature
 * through the preset library on a real processor, where the changes reach the parameters as one
 * undo step. The planner's results are repeatable for a seed, which lets a test recompute a draw
 * and compare it.
 */
#include "PresetTestSupport.h"

#include "content/ControlledVariation.h"
#include "processor/OscillatorSlotRules.h"

#include <cmath>

using kvane::ControlledVariationRequest;
using kvane::VariationCandidate;
using kvane::VariationGroup;
using kvane::test::PresetLibraryFixture;

namespace
{
// Builds a candidate without steps. The fields are filled by position: catalogue index, id,
// section, value, whether it is stepped, and the step count.
VariationCandidate continuous (std::uint64_t index, const char* id, const char* section, float value)
{
    return { index, id, section, value, false, 0 };
}

// The value is normalised whatever the step count, so a parameter with two steps holds either 0 or
// 1.
VariationCandidate stepped (std::uint64_t index, const char* id, const char* section, float value, int steps)
{
    return { index, id, section, value, true, steps };
}

// The locks keep the request's defaults; a test that needs them sets them on the returned copy.
ControlledVariationRequest request (std::uint32_t seed, float amount, bool randomize)
{
    ControlledVariationRequest r;
    r.seed = seed;
    r.amount = amount;
    r.randomize = randomize;
    return r;
}
} // namespace

TEST (ControlledVariation, GroupsAndEligibility)
{
    // Section and id both take part: the two rows with section "Other" land in different groups
    // because of their ids. Section names have to match exactly, so "OSC1" without its space is
    // excluded.
    const struct
    {
        const char* section;
        const char* id;
        VariationGroup group;
    } groups[] = {
        { "OSC 2", "osc2Level", VariationGroup::OscillatorGroup },   { "Rizovi Dire", "vectorX", VariationGroup::OscillatorGroup },
        { "Filter Routing", "filterBalance", VariationGroup::FilterGroup }, { "LFO 3", "lfo3RateHz", VariationGroup::ModulationGroup },
        { "Modulation Matrix", "mod1Amount", VariationGroup::ModulationGroup }, { "FX / Reverb", "fxReverbMix", VariationGroup::EffectsGroup },
        { "Performance / Clock", "performanceTempoBpm", VariationGroup::PerformanceGroup }, { "Voice", "glideMs", VariationGroup::VoiceGroup },
        { "Other", "fxSendDb", VariationGroup::EffectsGroup },        { "Output / Finish", "finishDrive", VariationGroup::ExcludedGroup },
        { "Engine", "qualityMode", VariationGroup::ExcludedGroup },   { "Other", "envelopeThing", VariationGroup::ModulationGroup },
        { "OSC1", "x", VariationGroup::ExcludedGroup },
    };
    for (const auto& g : groups)
        EXPECT_EQ (kvane::classifyParameterGroup (g.section, g.id), g.group) << g.id;

    // Eligibility is a separate question from the group: performanceTempoBpm belongs to the
    // performance group and still may not vary. Among the stepped rows the mute with two steps and
    // the type with one are refused, while the modes and waves with three or more pass. A value
    // that is not a number or an empty id is refused as well.
    const struct
    {
        VariationCandidate candidate;
        bool variable;
    } cases[] = {
        { continuous (0, "osc1Level", "OSC 1", 0.5f), true },
        { continuous (0, "masterGain", "Amp", 0.5f), false },
        { continuous (0, "performanceTempoBpm", "Performance / Clock", 0.5f), false },
        { continuous (0, "arpCCTarget", "Performance / Arpeggiator", 0.5f), false },
        { continuous (0, "fxSlot1HoldCc", "FX / Slot Rack", 0.5f), true },
        { continuous (0, "mod1SynthTargetCode", "Modulation Matrix", 0.5f), false },
        { continuous (0, "osc1Level", "OSC 1", std::nanf ("")), false },
        { continuous (0, "", "OSC 1", 0.5f), false },
        { stepped (0, "osc1WarpMode", "OSC 1", 0.0f, 4), true },
        { stepped (0, "osc1Mute", "OSC 1", 0.0f, 2), false },
        { stepped (0, "lfo2Wave", "LFO 2", 0.0f, 5), true },
        { stepped (0, "filter2Model", "Filter 2", 0.0f, 6), true },
        { stepped (0, "filterType", "Filter 1", 0.0f, 1), false },
        { stepped (0, "subWaveform", "Sub / Noise", 0.0f, 3), true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (kvane::isVariableParameter (c.candidate), c.variable) << c.candidate.parameterId;
}

TEST (ControlledVariation, PlannerRules)
{
    // Six candidates, of which four can be changed: index 4 is in an excluded group and index 5
    // has no finite value. Their order matters, because the draws are handed out along the list.
    const std::vector<VariationCandidate> candidates = {
        continuous (0, "osc1Level", "OSC 1", 0.3f),
        stepped (1, "osc1WarpMode", "OSC 1", 1.0f, 2),
        continuous (2, "filterCutoffHz", "Filter 1", 0.6f),
        stepped (3, "lfo1Wave", "LFO 1", 0.0f, 2),
        continuous (4, "finishDrive", "Output / Finish", 0.5f),
        continuous (5, "attackMs", "Amp", std::nanf ("")),
    };

    // Amount 0 (or less, or NaN) plans nothing.
    for (float amount : { 0.0f, -1.0f, std::nanf ("") })
        for (bool randomize : { true, false })
            EXPECT_TRUE (kvane::planControlledVariation (candidates, request (7, amount, randomize)).empty());

    // Seed 0 is the same generator as 2654435769.
    const auto zero = kvane::planControlledVariation (candidates, request (0, 0.8f, false));
    const auto golden = kvane::planControlledVariation (candidates, request (2654435769u, 0.8f, false));
    // Asserted, not just expected, so that the loop cannot read past the end of the second plan.
    ASSERT_EQ (zero.size(), golden.size());
    for (size_t i = 0; i < zero.size(); ++i)
        EXPECT_EQ (zero[i].value, golden[i].value);

    // Amount 1, Randomize: continuous values become the first draw; two-choice
    // parameters always flip; excluded and non-finite candidates draw nothing.
    const auto plan = kvane::planControlledVariation (candidates, request (12345, 1.0f, true));
    // Repeats the planner's generator from the same seed. The factor is 2^-32, which maps a 32-bit
    // state onto 0 to 1: a state of 2147483648 gives 0.5.
    std::uint32_t s = 12345;
    const auto unit = [&s] { s = kvane::oscillatorslots::nextRandomState (s); return (float) s * 2.3283064365386963e-10f; };
    const float first = unit();
    ASSERT_EQ (plan.size(), 4u);
    EXPECT_EQ (plan[0].catalogueIndex, 0u);
    EXPECT_NEAR (plan[0].value, first, 1e-6);
    EXPECT_EQ (plan[1].catalogueIndex, 1u);
    // The warp mode stood at 1 and goes to 0; the LFO wave below stood at 0 and goes to 1.
    EXPECT_EQ (plan[1].value, 0.0f);
    EXPECT_EQ (plan[3].catalogueIndex, 3u);
    EXPECT_EQ (plan[3].value, 1.0f);

    // Locks skip whole groups.
    auto locked = request (12345, 1.0f, true);
    // Lock 0 is the oscillator group, which holds candidates 0 and 1, so the changes that remain
    // start at index 2.
    locked.locks[0] = true;
    const auto withoutOsc = kvane::planControlledVariation (candidates, locked);
    for (const auto& change : withoutOsc)
        EXPECT_GE (change.catalogueIndex, 2u);
}

TEST (ControlledVariation, MutateStaysWithinItsBound)
{
    // All start at 0.5, far enough from 0 and 1 that the range limits cannot hide a step that is
    // too large.
    std::vector<VariationCandidate> candidates;
    for (std::uint64_t i = 0; i < 200; ++i)
        candidates.push_back (continuous (i, "osc1Level", "OSC 1", 0.5f));
    for (float amount : { 0.1f, 0.5f, 1.0f })
    {
        for (std::uint32_t seed = 1; seed < 40; ++seed)
        {
            const auto plan = kvane::planControlledVariation (candidates, request (seed, amount, false));
            // The largest step grows with the amount: at 0.5 it is 0.11, so values stay between
            // 0.39 and 0.61. The small extra allows for float rounding.
            for (const auto& change : plan)
                ASSERT_LE (std::abs (change.value - 0.5f), 0.22f * amount + 1e-6f);
            // The amount also governs how many candidates change: at 0.1 fewer than 100 of the 200
            // may.
            if (amount < 0.2f)
                EXPECT_LT (plan.size(), candidates.size() / 2);
        }
    }
}

TEST_F (PresetLibraryFixture, VariationIsOneUndoStepAndCountsOnlyChangesMade)
{
    // With no randomizer set, the status texts below count 0 wavetable selections.
    processor->getPresetLibrary().wavetableRandomizer = nullptr;
    // One lock per variation group, true meaning locked; index 0 is the oscillators and index 3
    // the effects.
    const bool none[6] = {};
    const bool all[6] = { true, true, true, true, true, true };

    EXPECT_EQ (library().applyControlledVariation (1, 0.0f, true, none), 0);
    EXPECT_EQ (library().getStatusText(), "Controlled mutation made no changes.");
    EXPECT_EQ (library().applyControlledVariation (1, 100.0f, false, all), 0);
    EXPECT_EQ (library().getStatusText(), "Controlled mutation made no changes.");

    const float master = value ("masterGain");
    const float cutoff = value ("filterCutoffHz");
    // Pending parameter values go into the tree before the new transaction starts, so the undo at
    // the end takes back the variation alone.
    tree().copyState();
    processor->getUndoManager().beginNewTransaction();

    tree().state.setProperty ("lockFx", true, nullptr);
    // False at index 3 leaves just the effects open, and the lockFx property closes those. The
    // status then reports 0 controls instead of "made no changes", the text for an amount of 0 or
    // with all groups locked.
    const bool onlyFx[6] = { true, true, true, false, true, true };
    EXPECT_EQ (library().applyControlledVariation (9, 100.0f, true, onlyFx), 0);
    EXPECT_EQ (library().getStatusText(), "Randomized 0 sound controls and 0 wavetable selections (seed 9).");
    tree().state.setProperty ("lockFx", false, nullptr);

    // An amount above 100 is accepted, and the status names the seed as it was passed in, 0, not
    // the number that stands in for it in the generator.
    const int changed = library().applyControlledVariation (0, 250.0f, true, none);
    EXPECT_GT (changed, 100);
    EXPECT_EQ (library().getStatusText(),
               "Randomized " + juce::String (changed) + " sound controls and 0 wavetable selections (seed 0).");
    // masterGain is not eligible, so it has to be exactly unchanged, with no tolerance.
    EXPECT_EQ (value ("masterGain"), master);
    EXPECT_NE (value ("filterCutoffHz"), cutoff);
    EXPECT_EQ (processor->getUndoManager().getUndoDescription(), "Controlled Random");
    ASSERT_TRUE (processor->getUndoManager().undo());
    EXPECT_NEAR (value ("filterCutoffHz"), cutoff, 1e-6);
}
