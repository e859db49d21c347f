/*
 * Fills the eight Custom scene lanes and the settings around them from ready-made starting points.
 * A menu item either maps to a numbered preset and goes through applySceneStartingPoint, which
 * also sets the mode, corner anchors, position and metadata, or rewrites the lanes with a smaller
 * set of switches. Both routes gather targets, curves and corners in fixed arrays and hand them to
 * writeLanes. Each route makes its edits inside a scoped undo step and calls refresh() once that
 * scope has closed.
 */
#include "editor/home/HomeModel.h"
#include "editor/home/HomeStartingPoints.h"

#include "editor/UndoSteps.h"
#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"

namespace kvane::home
{
namespace
{
juce::String digit (int n) { return juce::String (n); }
constexpr const char* cornerLetters[4] { "A", "B", "C", "D" };
constexpr const char* startingPointName = "Custom scene starting point";
} // namespace

// Array indices start at 0 but lane numbers in the ids start at 1, so index 2 fills
// sceneCustom3Target, sceneCustom3Curve and sceneCustom3A to sceneCustom3D. Corners arrive as
// fractions and are stored as percentages: 0.25 is written as 25.
void HomeModel::writeLanes (const std::array<int, 8>& targets, const std::array<int, 8>& curves,
                            const std::array<std::array<float, 4>, 8>& corners)
{
    for (int k = 1; k <= 8; ++k)
    {
        const auto lane = "sceneCustom" + digit (k);
        set (lane + "Target", (float) targets[(size_t) k - 1]);
        set (lane + "Curve", (float) curves[(size_t) k - 1]);
        for (int c = 0; c < 4; ++c)
            set (lane + cornerLetters[c], corners[(size_t) k - 1][(size_t) c] * 100.0f);
    }
}

void HomeModel::applySceneStartingPoint (int preset)
{
    // Declared in the outer scope, so it is still alive when the undo step ends and while
    // refresh() runs.
    HardwareXyPause batch (processor);
    endXyGesture();
    closeEditors();
    auto& history = processor.getUndoManager();
    {
        editor::UndoStep step (treeRef, history, startingPointName);
        setSceneMode (3, false); // the switch to CUSTOM joins this step
        set ("sceneLayered", 1.0f);

        std::array<float, 59> current {};
        // Row 0 is skipped and keeps 0. The second bound protects the 59-element array if the
        // target list grows. The values are read before writeLanes changes anything.
        for (int row = 1; row < numSceneCustomTargets && row < 59; ++row)
            current[(size_t) row] = getSceneTargetCurrentValue (treeRef, row);
        const auto point = makeSceneStartingPoint (preset, current);

        // Switches are stored as floats, so 0.5 divides off from on.
        if (get ("sceneOwnXY") < 0.5f)
            setOwnSceneXY (true);
        for (const auto* id : { "sceneCustomEnabled", "sceneCustomRelativeControls", "sceneGlobalSculpt",
                                "filter1SceneCutoffEnabled", "filter2SceneCutoffEnabled" })
            set (id, 1.0f);
        set ("vectorAmount", 100.0f);

        std::array<int, 8> targets {}, curves {};
        std::array<std::array<float, 4>, 8> corners {};
        for (size_t i = 0; i < 8; ++i)
        {
            targets[i] = point.lanes[i].target;
            curves[i] = point.lanes[i].curve;
            corners[i] = point.lanes[i].corners;
        }
        writeLanes (targets, curves, corners);

        for (int c = 0; c < 4; ++c)
        {
            set ("sceneAnchor3" + digit (c) + "X", defaultSceneAnchors[(size_t) c].x * 100.0f);
            set ("sceneAnchor3" + digit (c) + "Y", defaultSceneAnchors[(size_t) c].y * 100.0f);
        }
        set ("scenePosition3X", 0.0f); // the sound starts where it was: on point A
        set ("scenePosition3Y", 100.0f);
        selectedCorner = 0;

        auto metadata = treeRef.state.getOrCreateChildWithName ("SceneMetadata", &history);
        metadata.setProperty ("powerScene", juce::jlimit (0, 5, preset), &history);
    }
    refresh();
}

void HomeModel::applyStartingPointMenuItem (int item)
{
    // Indexed by menu item: item 2 gives preset 3 and item 7 gives preset 2. The -1 entries, items
    // 0 and 4, fall through to the lane-only branch.
    static constexpr int presetOfItem[8] { -1, 1, 3, 4, -1, 0, 5, 2 };
    if (item < 0 || item > 7)
        return;
    if (presetOfItem[item] >= 0)
    {
        applySceneStartingPoint (presetOfItem[item]);
        return;
    }
    // INIT / EMPTY and COSMIC CHAOS rewrite the lanes only: the mode, the
    // points, the base position and the selected point stay as they are.
    const bool chaos = item == 4;
    {
        editor::UndoStep step (treeRef, processor.getUndoManager(), startingPointName);
        if (get ("sceneOwnXY") < 0.5f)
            setOwnSceneXY (true);
        set ("sceneCustomEnabled", 1.0f);
        set ("sceneCustomRelativeControls", 0.0f);
        set ("sceneGlobalSculpt", 0.0f);
        set ("vectorAmount", chaos ? 100.0f : 0.0f);

        // Curves stay 0 in both cases. For the empty case the targets stay 0 too, and the four
        // corners of a lane share one value, so moving between them changes nothing.
        std::array<int, 8> targets {}, curves {};
        std::array<std::array<float, 4>, 8> corners {};
        if (chaos)
        {
            const auto point = makeCosmicChaosStartingPoint();
            for (size_t i = 0; i < 8; ++i)
            {
                targets[i] = point.lanes[i].target;
                corners[i] = point.lanes[i].corners;
            }
        }
        else
            for (auto& lane : corners)
                lane.fill (getSceneTargetCurrentValue (treeRef, 0));
        writeLanes (targets, curves, corners);
    }
    refresh();
}
} // namespace kvane::home
