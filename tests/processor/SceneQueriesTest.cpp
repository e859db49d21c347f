/*
 * Checks the queries that work out from the parameter tree how the scene banks act on other
 * parameters: how deep a bank acts, which parameters it holds, where a filter cutoff ends up and
 * how corner values blend. Tests write plain parameter values and call the queries on the tree,
 * without rendering audio. Depth links most of the results: at 0 a bank does nothing, part way it
 * moves its targets, and at 100 an absolute bank holds them. The table tests build a new processor
 * per row, while the others keep adding settings to the fixture's tree, so the order of their
 * steps matters.
 */
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

#include "TestHelpers.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using Settings = std::vector<std::pair<const char*, float>>;

// GoogleTest constructs a new fixture for each test, so settings add up within a test but do not
// reach the next one.
struct SceneQueries : ::testing::Test
{
    KorvaneAudioProcessor processor;
    // Bound to the processor declared above it; members are initialised in declaration order, so
    // the two must not be swapped.
    juce::AudioProcessorValueTreeState& tree = processor.getParameterTree();

    // Writes the given parameters in list order and leaves the others as they were, so a later
    // call changes only what it names.
    void set (const Settings& settings)
    {
        for (const auto& [id, value] : settings)
            kvane::test::setPlainValue (tree, id, value);
    }
};

// TONE acting at full depth, absolute, filter 1 following: the common lock fixture.
const Settings toneFull { { "homeSceneBank", 1 }, { "vectorAmount", 100 }, { "sceneRelativeTone", 0 } };
} // namespace

// The active bank is homeSceneBank, or 3 in custom mode, and takes its depth from vectorAmount.
// Another bank takes its own sceneLayerDepth, and only while sceneLayered is on: a depth of 80 for
// bank 2 reads as 0 without layers and as 80 with them. A bank number outside 0 to 3 reads as 0.
TEST_F (SceneQueries, BankDepthFollowsTheActiveBankAndTheLayers)
{
    struct Case
    {
        const char* what;
        Settings settings;
        int bank;
        float depth;
    };
    const Case cases[] = {
        { "active HOME bank reads vectorAmount", { { "homeSceneBank", 2 }, { "vectorAmount", 40 } }, 2, 40.0f },
        { "custom mode makes bank 3 active", { { "sceneCustomEnabled", 1 }, { "vectorAmount", 70 } }, 3, 70.0f },
        { "custom mode leaves the HOME bank idle", { { "sceneCustomEnabled", 1 }, { "homeSceneBank", 1 }, { "vectorAmount", 70 } }, 1, 0.0f },
        { "another bank without layers", { { "homeSceneBank", 0 }, { "sceneLayerDepth2", 80 } }, 2, 0.0f },
        { "another bank with layers", { { "homeSceneBank", 0 }, { "sceneLayered", 1 }, { "sceneLayerDepth2", 80 } }, 2, 80.0f },
        { "bank outside 0-3", { { "vectorAmount", 50 } }, 4, 0.0f },
        { "negative bank", { { "vectorAmount", 50 } }, -1, 0.0f },
    };
    for (const auto& c : cases)
    {
        // The rows rely on defaults for what they do not set, so a shared tree would let custom
        // mode or layers from one row change the next.
        KorvaneAudioProcessor fresh;
        for (const auto& [id, value] : c.settings)
            kvane::test::setPlainValue (fresh.getParameterTree(), id, value);
        EXPECT_FLOAT_EQ (kvane::getSceneBankDepth (fresh.getParameterTree(), c.bank), c.depth) << c.what;
    }
}

// A parameter counts as locked when a bank that targets it acts at 100 and sets absolute values.
// The filter cutoff also needs its scene switch on, while the drive does not depend on that
// switch.
TEST_F (SceneQueries, LocksNeedFullDepthAnAbsoluteBankAndTheFilterSwitch)
{
    struct Case
    {
        const char* what;
        Settings settings;
        const char* id;
        bool locked;
    };
    // Rows that leave sceneRelativeTone out but still expect a lock rely on its default being
    // absolute. Lane target 6 is the FM amount, 4 the oscillator pans and 10 the cutoff of filter
    // 1. Slot kinds are raw TypeCode values here: 6 is a reverb, 4 a phaser and 2 a distortion,
    // and the FX bank holds a mix or drive only where the slot's kind suits.
    const Case cases[] = {
        { "TONE holds the drive", toneFull, "filterDriveDb", true },
        { "TONE holds every oscillator position", toneFull, "osc3WavetablePosition", true },
        { "TONE holds cutoff while the switch is on", toneFull, "filterCutoffHz", true },
        { "TONE leaves filter 2 alone", toneFull, "filter2CutoffHz", false },
        { "TONE leaves other parameters alone", toneFull, "fmAmount", false },
        { "switch off frees the cutoff", { { "homeSceneBank", 1 }, { "vectorAmount", 100 }, { "filter1SceneCutoffEnabled", 0 } }, "filterCutoffHz", false },
        { "switch off keeps the drive held", { { "homeSceneBank", 1 }, { "vectorAmount", 100 }, { "filter1SceneCutoffEnabled", 0 } }, "filterDriveDb", true },
        { "99.9 % holds nothing", { { "homeSceneBank", 1 }, { "vectorAmount", 99.9f } }, "filterDriveDb", false },
        { "relative TONE holds nothing", { { "homeSceneBank", 1 }, { "vectorAmount", 100 }, { "sceneRelativeTone", 1 } }, "filterDriveDb", false },
        { "CUSTOM lane on FM", { { "sceneCustomEnabled", 1 }, { "vectorAmount", 100 }, { "sceneCustom3Target", 6 } }, "fmAmount", true },
        { "relative CUSTOM holds nothing", { { "sceneCustomEnabled", 1 }, { "vectorAmount", 100 }, { "sceneCustom3Target", 6 }, { "sceneCustomRelativeControls", 1 } }, "fmAmount", false },
        { "CUSTOM All OSC pan holds oscillator 4's pan", { { "sceneCustomEnabled", 1 }, { "vectorAmount", 100 }, { "sceneCustom1Target", 4 } }, "osc4Pan", true },
        { "CUSTOM cutoff lane with the switch off", { { "sceneCustomEnabled", 1 }, { "vectorAmount", 100 }, { "sceneCustom1Target", 10 }, { "filter1SceneCutoffEnabled", 0 } }, "filterCutoffHz", false },
        { "layered non-active bank at 100", { { "homeSceneBank", 0 }, { "sceneLayered", 1 }, { "sceneLayerDepth1", 100 } }, "filterDriveDb", true },
        { "non-active bank at 100 without layers", { { "homeSceneBank", 0 }, { "sceneLayerDepth1", 100 } }, "filterDriveDb", false },
        { "FX holds the legacy delay mix", { { "homeSceneBank", 2 }, { "vectorAmount", 100 } }, "fxDelayMix", true },
        { "FX holds a reverb slot's mix", { { "homeSceneBank", 2 }, { "vectorAmount", 100 }, { "fxSlot5TypeCode", 6 } }, "fxSlot5Mix", true },
        { "FX leaves a phaser slot's mix", { { "homeSceneBank", 2 }, { "vectorAmount", 100 }, { "fxSlot5TypeCode", 4 } }, "fxSlot5Mix", false },
        { "FX holds a distortion slot's drive", { { "homeSceneBank", 2 }, { "vectorAmount", 100 }, { "fxSlot9TypeCode", 2 } }, "fxSlot9DistDriveDb", true },
        { "no parameter", toneFull, "", false },
    };
    for (const auto& c : cases)
    {
        KorvaneAudioProcessor fresh;
        for (const auto& [id, value] : c.settings)
            kvane::test::setPlainValue (fresh.getParameterTree(), id, value);
        // The last row passes an empty id, which has to give false as no parameter matches it.
        EXPECT_EQ (kvane::isParameterSceneLocked (fresh.getParameterTree(), c.id), c.locked) << c.what;
    }
}

TEST_F (SceneQueries, FilterFollowingAndCutoffLocks)
{
    set (toneFull);
    EXPECT_TRUE (kvane::ui::sceneDrivesFilterCutoff (tree, 0));
    EXPECT_FALSE (kvane::ui::sceneDrivesFilterCutoff (tree, 1)) << "TONE never moves filter 2";
    EXPECT_TRUE (kvane::isFilterFollowingScene (tree, 0));
    EXPECT_TRUE (kvane::isFilterCutoffSceneLocked (tree, 0));

    // The TONE settings from above stay in force, so the switch alone ends both the following and
    // the lock.
    set ({ { "filter1SceneCutoffEnabled", 0 } });
    EXPECT_FALSE (kvane::isFilterFollowingScene (tree, 0));
    EXPECT_FALSE (kvane::isFilterCutoffSceneLocked (tree, 0));

    // Custom mode makes bank 3 active, so the vectorAmount of 100 left from toneFull now drives
    // the custom lanes instead of TONE. Lane 2 with target 14 moves the cutoff of filter 2, whose
    // own switch is turned on here as well.
    set ({ { "sceneCustomEnabled", 1 }, { "sceneCustom2Target", 14 }, { "filter2SceneCutoffEnabled", 1 } });
    EXPECT_TRUE (kvane::ui::sceneDrivesFilterCutoff (tree, 1));
    EXPECT_TRUE (kvane::isFilterCutoffSceneLocked (tree, 1));
    set ({ { "vectorAmount", 50 } });
    EXPECT_TRUE (kvane::isFilterFollowingScene (tree, 1));
    EXPECT_FALSE (kvane::isFilterCutoffSceneLocked (tree, 1)) << "half depth follows but does not hold";
    // At depth 0 the lane still targets filter 2 but no longer drives it.
    set ({ { "vectorAmount", 0 } });
    EXPECT_FALSE (kvane::ui::sceneDrivesFilterCutoff (tree, 1));
}

TEST_F (SceneQueries, CutoffUnderTheScenesIsTheEnginesOwnEvaluation)
{
    // The stored cutoff of 3000 lies between the corner values 1000 and 4000 and differs from each
    // result expected of a blend, so the checks can tell which source was used.
    set ({ { "filterCutoffHz", 3000 }, { "sceneToneA2", 1000 }, { "sceneToneB2", 4000 } });
    EXPECT_NEAR (kvane::evaluateSceneFilterCutoff (tree, 0, 0, 0), 3000.0f, 0.5f) << "no scene acting";

    // On point A (0, 100) at full depth the cutoff is point A's; half way to B
    // it is the geometric middle.
    set ({ { "homeSceneBank", 1 }, { "vectorAmount", 100 }, { "vectorX", 0 }, { "vectorY", 100 } });
    EXPECT_NEAR (kvane::evaluateSceneFilterCutoff (tree, 0, 0, 0), 1000.0f, 1.0f);
    set ({ { "vectorX", 50 } });
    // The middle is sqrt(1000 * 4000) = 2000 Hz; a linear blend would give 2500.
    EXPECT_NEAR (kvane::evaluateSceneFilterCutoff (tree, 0, 0, 0), 2000.0f, 2.0f);

    // Motion offsets move the position only while vector motion is on.
    EXPECT_NEAR (kvane::evaluateSceneFilterCutoff (tree, 0, 0.5f, 0), 2000.0f, 2.0f);
    set ({ { "vectorMotionEnabled", 1 } });
    // With motion on, the offset of 0.5 is added to the position of 0.5, which lands on point B at
    // 1.0 and gives its 4000 Hz. The same offset had no effect two steps earlier.
    EXPECT_NEAR (kvane::evaluateSceneFilterCutoff (tree, 0, 0.5f, 0), 4000.0f, 4.0f);

    set ({ { "filter1SceneCutoffEnabled", 0 } });
    EXPECT_NEAR (kvane::evaluateSceneFilterCutoff (tree, 0, 0, 0), 3000.0f, 0.5f) << "switch off: the stored cutoff";
}

TEST_F (SceneQueries, BlendsAndDashboardReads)
{
    // The corners are points A, B, C and D as x and y: A is top left, B top right, C bottom left
    // and D bottom right. The value rows follow the same order, with one column per target.
    const std::array<kvane::ScenePoint, 4> corners { { { 0, 1 }, { 1, 1 }, { 0, 0 }, { 1, 0 } } };
    const std::array<std::array<float, 4>, 4> values { { { 0, 200, 0, 0 }, { 1, 20000, 0, 0 }, { 0, 200, 0, 0 }, { 1, 20000, 0, 0 } } };
    // At the centre the four corners weigh the same. Column 1 blends logarithmically to sqrt(200 *
    // 20000) = 2000, while column 0, which holds zeros that have no logarithm, must stay linear
    // and give 0.5.
    const auto logBlend = kvane::blendSceneValues (values, 0.5f, 0.5f, true, corners);
    EXPECT_NEAR (logBlend[1], 2000.0f, 1.0f) << "not 10100";
    EXPECT_NEAR (logBlend[0], 0.5f, 1e-5f);
    EXPECT_NEAR (kvane::blendSceneValues (values, 0.5f, 0.5f, false, corners)[1], 10100.0f, 1.0f);

    // The row number picks the unit: 10 shows whole hertz, 1 semitones and 4 pan. A row outside
    // the known targets, such as 99, is shown as a percentage, so 0.35 becomes 35.0 %.
    struct Format
    {
        int row;
        float value;
        const char* text;
    };
    for (const auto& f : { Format { 10, 1234.6f, "1235 Hz" }, Format { 11, 0.5f, "50.0 %" }, Format { 1, -12.0f, "-12.0 st" },
                           Format { 4, -0.8f, "-0.8 pan" }, Format { 99, 0.35f, "35.0 %" } })
        EXPECT_EQ (kvane::formatSceneTargetValue (f.row, f.value), juce::String (f.text)) << f.row;

    set ({ { "pan", -100 }, { "osc2Pan", 0 }, { "osc3Pan", 0 }, { "osc4Pan", 100 } });
    // Row 4 covers the four oscillator pans together: -100, 0, 0 and 100 average to the centre,
    // which reads as 0.5 on a scale of 0 to 1. The first pan alone would read as 0.
    EXPECT_NEAR (kvane::getSceneTargetCurrentValue (tree, 4), 0.5f, 1e-6f);
    set ({ { "vectorSculptMode", 0 }, { "vectorSculptAmount", 80 } });
    // With vectorSculptMode at 0 the row reads 0, although the amount is stored as 80.
    EXPECT_EQ (kvane::getSceneTargetCurrentValue (tree, 18), 0.0f);
    EXPECT_EQ (kvane::getSceneTargetCurrentValue (tree, 1), 0.5f);

    // The TONE blend at point A is point A's values in engine units.
    set ({ { "homeSceneBank", 1 }, { "vectorX", 0 }, { "vectorY", 100 }, { "sceneToneA1", 40 }, { "sceneToneA2", 900 } });
    // Lane numbers in the parameter ids start at 1 and the result's index at 0, so sceneToneA1
    // arrives in tone[0] as 0.4, from 40 percent, and sceneToneA2 in tone[1], still in hertz.
    const auto tone = kvane::getBlendedSceneValues (tree, 1);
    EXPECT_NEAR (tone[0], 0.4f, 1e-4f);
    EXPECT_NEAR (tone[1], 900.0f, 0.5f);
}

TEST_F (SceneQueries, OwnPositionsAndMissingParameters)
{
    set ({ { "homeSceneBank", 1 }, { "sceneOwnXY", 1 }, { "scenePosition1X", 20 }, { "scenePosition1Y", 70 }, { "vectorX", 90 } });
    // With sceneOwnXY on, bank 1 uses its own stored position of 20 and 70; the shared vectorX of
    // 90 is set to show that it is not read.
    const auto position = kvane::getActiveScenePosition (tree);
    EXPECT_NEAR (position.x, 0.2f, 1e-5f);
    EXPECT_NEAR (position.y, 0.7f, 1e-5f);

    kvane::test::TreeHost host;
    // A tree with an empty layout has none of the parameters, so each query must fall back to 0 or
    // false instead of using a null pointer. The tree keeps a reference to its host, which is
    // declared first so that it outlives the tree.
    juce::AudioProcessorValueTreeState bare (host, nullptr, "bare", {});
    EXPECT_EQ (kvane::getSceneBankDepth (bare, 0), 0.0f);
    EXPECT_FALSE (kvane::isParameterSceneLocked (bare, "filterCutoffHz"));
    EXPECT_FALSE (kvane::isFilterFollowingScene (bare, 0));
    EXPECT_EQ (kvane::readParameterOrZero (bare, "vectorAmount"), 0.0f);
}
