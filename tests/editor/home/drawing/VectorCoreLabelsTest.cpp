// The VECTOR CORE card's legend and readouts, view by view, as words.

#include "editor/home/drawing/VectorCoreLabels.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace kvane::home;

// The readout each case starts from. Base and display positions differ in both axes, so a text
// that shows the wrong pair, or swaps X and Y, cannot match by chance.
VectorCoreReadout base()
{
    VectorCoreReadout r;
    r.baseX = 0.25f;
    r.baseY = 0.75f;
    r.displayX = 0.375f;
    r.displayY = 0.5f;
    r.gains = { 1.0f, 0.7071f, 0.5f, 0.0f };
    r.morph = 0.6f;
    return r;
}

TEST (VectorCoreLabels, EveryViewSaysWhatItShows)
{
    struct Case
    {
        // A case changes only the fields it is about through set, then gives the four texts
        // expected; what it leaves alone keeps the values of base() or the struct's defaults.
        const char* what;
        std::function<void (VectorCoreReadout&)> set;
        const char *legend, *coordinates, *weights, *status;
    };
    // Shared by the views that show gains: 0.7071 is rounded to 0.71 and the morph of 0.6 becomes
    // 60%.
    const char* gains = "GAINS  A 1.00   B 0.71   C 0.50   D 0.00    MORPH 60%";
    const Case cases[] {
        { "SURFACE", [] (VectorCoreReadout&) {}, "BASE POSITION", "BASE X 25.0% / Y 75.0%", gains, "BASE POSITION | MOTION DISPLAY IN ORBIT" },
        { "WAVE ignores motion", [] (VectorCoreReadout& r) { r.viewMode = VectorView::wave; r.motion = true; }, "BASE POSITION",
          "BASE X 25.0% / Y 75.0%", gains, "BASE POSITION | MOTION DISPLAY IN ORBIT" },
        { "ORBIT, motion off", [] (VectorCoreReadout& r) { r.viewMode = VectorView::orbit; }, "BASE + MOTION", "BASE X 25.0% / Y 75.0%", gains,
          "MOTION OFF | DRAG TO SET BASE" },
        { "ORBIT, motion on",
          [] (VectorCoreReadout& r) {
              r.viewMode = VectorView::orbit;
              r.motion = true;
              r.motionShape = 1;
              r.motionSync = true;
              // The phase is a fraction of a turn: 0.25 * 360 = 90 deg.
              r.motionPhase = 0.25f;
          },
          "BASE + MOTION", "BASE X 25.0% / Y 75.0%    BASE + MOTION X 37.5% / Y 50.0%", gains, "MOTION FIGURE 8 | SYNC | 90 deg" },
        { "ORBIT, free, shape out of range names the nearest",
          [] (VectorCoreReadout& r) {
              r.viewMode = VectorView::orbit;
              r.motion = true;
              // Shape 9 lies past the end of the list and is held to its last name, RANDOM.
              r.motionShape = 9;
              // 0.999 * 360 = 359.64, which rounds up to 360 and is not wrapped round to 0.
              r.motionPhase = 0.999f;
          },
          "BASE + MOTION", "BASE X 25.0% / Y 75.0%    BASE + MOTION X 37.5% / Y 50.0%", gains, "MOTION RANDOM | FREE | 360 deg" },
        { "ORBIT, a voice playing without motion",
          [] (VectorCoreReadout& r) {
              r.viewMode = VectorView::orbit;
              // The same display position is now labelled LIVE, where motion would have labelled
              // it BASE + MOTION. The status still reports motion as off.
              r.live = r.liveFlag = true;
          },
          "LIVE VOICE", "BASE X 25.0% / Y 75.0%    LIVE X 37.5% / Y 50.0%", gains, "MOTION OFF | DRAG TO SET BASE" },
        { "layered scenes name the banks that act",
          [] (VectorCoreReadout& r) {
              r.viewMode = VectorView::orbit;
              r.motion = true;
              r.sceneLayered = true;
              // Banks at depth 0 are left out and the others joined by a plus, 37.4 being rounded
              // to 37. In a layered scene this list takes the place of the motion status, even
              // with motion on.
              r.bankDepths = { 0.0f, 100.0f, 0.0f, 37.4f };
          },
          "BASE + MOTION", "BASE X 25.0% / Y 75.0%    BASE + MOTION X 37.5% / Y 50.0%", gains, "TONE 100% + CUSTOM 37%" },
        { "live source sub-view", [] (VectorCoreReadout& r) { r.surfaceMode = 1; }, "BASE POSITION", "LIVE SOURCE / EFFECTIVE WT POS + PHASE",
          "SURFACE VIEW 2 / 3", "CLICK THE VIEW BUTTON TO CYCLE" },
        { "live output sub-view", [] (VectorCoreReadout& r) { r.surfaceMode = 2; }, "BASE POSITION", "LIVE OUTPUT / POST FILTER + FX",
          "SURFACE VIEW 3 / 3", "CLICK THE VIEW BUTTON TO CYCLE" },
        { "sub-views belong to SURFACE only", [] (VectorCoreReadout& r) { r.viewMode = VectorView::shape; r.surfaceMode = 2; }, "BASE POSITION",
          "BASE X 25.0% / Y 75.0%", gains, "BASE POSITION | MOTION DISPLAY IN ORBIT" },
        { "SCOPE playing",
          [] (VectorCoreReadout& r) {
              r.viewMode = VectorView::scope;
              r.live = r.liveFlag = true;
              r.activeVoices = 3;
              // 20 * log10 (0.5) is about -6.02, shown as -6.0 dB.
              r.outputPeak = 0.5f;
          },
          "BASE POSITION", "OUTPUT / POST FILTER + FX + MASTER", "LEVEL -6.0 dB    VOICES 3", "LIVE OUTPUT" },
        { "VIZER silent", [] (VectorCoreReadout& r) { r.viewMode = VectorView::vizer; }, "BASE POSITION", "OUTPUT / POST FILTER + FX + MASTER",
          "LEVEL -80.0 dB    VOICES 0", "COLOUR ORGAN" },
        { "SCOPE with visuals off and a stale live state",
          [] (VectorCoreReadout& r) {
              r.viewMode = VectorView::scope;
              r.visualQuality = 0;
              r.activeVoices = 5;
              // A peak of 0.9 would read about -0.9 dB, but without the live state neither it nor
              // the five voices reach the text: the level shows its floor and the voices 0.
              r.outputPeak = 0.9f;
          },
          "BASE POSITION", "OUTPUT / POST FILTER + FX + MASTER", "LEVEL -80.0 dB    VOICES 0", "VISUALS OFF" },
    };
    for (const auto& c : cases)
    {
        // Built anew for each case, so no change carries over into the next.
        auto r = base();
        c.set (r);
        const auto t = vectorCoreTexts (r);
        EXPECT_EQ (t.legend, c.legend) << c.what;
        EXPECT_EQ (t.coordinates, c.coordinates) << c.what;
        EXPECT_EQ (t.weights, c.weights) << c.what;
        EXPECT_EQ (t.status, c.status) << c.what;
    }
}

TEST (VectorCoreLabels, LevelIsClampedAtMinus80)
{
    EXPECT_FLOAT_EQ (vectorReadoutLevelDb (true, 1.0f), 0.0f);
    // A peak of 1.0e-6 is -120 dB and is raised to the floor. A peak of 0 has no finite logarithm
    // and must land there too, and when not live even full scale reads -80.
    EXPECT_FLOAT_EQ (vectorReadoutLevelDb (true, 1.0e-6f), -80.0f);
    EXPECT_FLOAT_EQ (vectorReadoutLevelDb (true, 0.0f), -80.0f);
    EXPECT_FLOAT_EQ (vectorReadoutLevelDb (false, 1.0f), -80.0f);
}
} // namespace
