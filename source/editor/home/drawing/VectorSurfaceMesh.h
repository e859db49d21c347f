#pragma once

#include "editor/home/drawing/VectorDurovUver.h"
#include "editor/home/drawing/VectorSurfaceSteps.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace kvane
{
class WavetableBank;
}

// The VECTOR CORE surface as numbers: the wavetable mesh's rows, and what a
// cached surface picture was rendered from, so the painter can tell whether
// the picture still shows the current sound or must be drawn again.
namespace kvane::home
{
constexpr int vectorMeshRows = 32;
constexpr int vectorMeshPoints = 128;

// The display sample of oscillator 0-3 at a phase (cycles), already sculpted.
using VectorMeshSampler = std::function<float (int oscillator, double phase)>;

// Row 0-31 (0 at the back) of a mesh drawn into a plot of width x height:
// A and B blend left to right at the back, C and D at the front, three cycles
// across the row, the rows stacked in perspective.
std::array<juce::Point<float>, vectorMeshPoints> vectorMeshRow (int row, float width, float height, const VectorMeshSampler& sample);

// The level line a mesh row's wave swings about, and how far its swing is
// scaled at that depth: y = base - 0.17 H scale x blend.
float vectorMeshRowBase (int row, float height) noexcept;
float vectorMeshRowScale (int row) noexcept;

// Point i (0-160) of the Vector Motion path drawn in ORBIT, as a field
// position: shape 0 a circle, 1 a figure eight, 2 a diamond (other shapes
// name the nearest), about the base (bx, by) with depths ux, uy (0-1).
juce::Point<float> vectorMotionPathPoint (int shape, int i, float bx, float by, float ux, float uy) noexcept;

// How long a change of level alone may leave the mist as it was.
constexpr double mistRefreshMs = 250.0;
// Rows of the plot-size mist scaled in one piece of a picture drawn in parts:
// about half a millisecond of work at the plot's usual size.
constexpr int mistRowsPerPart = 96;

// Everything a surface picture depends on.
struct VectorSurfaceInputs
{
    int imageWidth = 0, imageHeight = 0;
    bool durovUver = false, mist = false;
    int sculptMode = 0;
    float sculptAmount = 0.0f;
    std::array<float, 4> sculptDisplay {};
    // The corners' weights the Sculpt preview shapes each oscillator by: from
    // the effective Vector X / Y (scenes, modulation, macros), as drawn.
    std::array<float, 4> cornerWeights {};
    std::array<float, 4> displayedPositions {};  // position parameters / 100
    std::array<float, 4> effectivePositions {};  // what plays (live) or the effective frame
    std::array<juce::String, 4> wavetableIds;
    std::array<const void*, 4> banks {};
    float levelPulse = 0.0f;
};

enum class SurfaceChange
{
    none,    // the picture is current
    content, // it shows another sound or size: draw it again now
    level    // only a moving value changed: draw again when the throttle allows
};

// A moving value counts as changed once it moves by more than tolerance; at 0
// any change counts (the picture drawn at rest shows the values exactly).
SurfaceChange surfaceChange (const VectorSurfaceInputs& cached, const VectorSurfaceInputs& now, float tolerance = 0.002f) noexcept;

// How long the inputs keep exactly still before a picture drawn from moving
// values (in parts, from values a step behind, or with an older mist) is
// drawn again whole from them: a few ticks, so values that move on some ticks
// only (the live values come a block at a time) are not drawn whole on each.
constexpr double surfaceRestMs = 150.0;

// The least time between two renders for level changes at visual quality 0-4;
// 0 at quality 0, whose renders follow changes only (the view never animates).
double surfaceThrottleMs (int visualQuality) noexcept;

// The picture's scale over the plot: 2 for a smooth mesh at qualities 1-2,
// 1 with Durov Uver, at 3-4 and (cheapest) with visuals off.
int surfaceImageScale (bool durovUver, int visualQuality) noexcept;

// What the Durov Uver's harmonic profiles were measured from.
struct DurovProfileKey
{
    std::array<float, 4> positions {};
    std::array<float, 4> sculpt {};
    std::array<float, 4> cornerWeights {};
    std::array<const void*, 4> banks {};
    std::array<juce::String, 4> wavetableIds;
    bool operator== (const DurovProfileKey& o) const noexcept
    {
        return positions == o.positions && sculpt == o.sculpt && cornerWeights == o.cornerWeights && banks == o.banks && wavetableIds == o.wavetableIds;
    }
};

// A surface picture under way: its steps, how far they are drawn, and the
// second picture and mist canvas they are drawn into (VectorSurfaceSchedule.h).
struct VectorSurfacePictureUnderWay
{
    // Its pieces of work in order: the Durov Uver's harmonic profiles, the
    // paths, the steps that fill them, the mist's blur, the blurred mist
    // scaled to the plot a band of rows at a time (the scaling alone takes
    // longer than a tick leaves), then the picture scaled to the plot and
    // shown. What each took last time is kept.
    enum class Stage
    {
        profiles,
        paths,
        steps,
        mist,
        mistScale,
        finish
    };
    Stage stage = Stage::profiles;
    std::array<double, 6> stageCostMs {};
    bool active = false;
    int quality = 0;
    VectorSurfaceInputs inputs;
    std::array<std::shared_ptr<const WavetableBank>, 4> banks {};
    SurfaceDrawSteps steps;
    size_t next = 0;
    juce::Image image, mistCanvas;
    juce::Image mist;        // the mist canvas blurred, at plot size
    juce::Image mistBlurred; // the mist canvas blurred, at canvas size
    int mistRow = 0;         // the rows of `mist` above it are scaled
    bool drawMistCanvas = false;
    int width = 0, height = 0; // the plot's
    double startMs = 0.0;      // on the page's clock (its ticks)
    int parts = 0;             // ticks that drew some of it
};

// The VECTOR CORE plot's body (fill, grid, mist and surface, and the
// brightening where the plot's edges fall between screen pixels) composed in
// one picture for a level step, so a frame copies it.
struct ComposedPlotBody
{
    juce::Image image;
    int key = -1;                // surfaceLayerKey of what it holds
    juce::Rectangle<int> pixels; // the screen pixels it covers, at
    float scale = 0.0f;          // this many per unit of the page
    std::uint32_t lastUsed = 0;  // the frame that last copied it
};
// The mist's opacity takes some ten steps of 1/64 over the voice level's
// range, and a playing sequence goes back and forth between a few of them:
// each is kept, rather than composed again every time the level returns.
inline constexpr size_t composedPlotBodies = 8;

// The cached surface picture and what it was drawn from.
struct VectorSurfaceCache
{
    juce::Image surfaceImage;
    juce::Image shown; // the picture at the plot's size on the screen, so a frame only copies it
    float shownScale = 1.0f; // its pixels per unit of the plot
    float pixelScale = 1.0f; // the screen's pixels per unit at the page's last paint
    juce::Image mist;  // the blurred MIST glow at plot size, empty without mist
    // The plot's body composed at the level steps it rested on lately, one
    // picture a step (emptied with a new surface picture).
    std::array<ComposedPlotBody, composedPlotBodies> composed {};
    std::uint32_t composedFrame = 0; // counts the frames that copied one
    int lastLayerKey = -1; // the level step of the last frame
    int lastBodyKey = -1;  // of it, what a composed body would hold
    bool drawMistCanvas = false; // this render draws the mist (else keeps the last)
    double lastMistMs = 0.0;
    VectorSurfaceInputs inputs;
    std::array<std::shared_ptr<const WavetableBank>, 4> banks {}; // kept alive while the keys point at them
    bool surfaceDirty = true;
    // The shown picture was drawn from its inputs alone: its mist drawn with
    // it (a moving value's picture may keep an older one).
    bool exact = false;
    VectorSurfaceInputs restingInputs; // the inputs of the last tick
    double inputsRestingSinceMs = 0.0; // since when they kept exactly still
    double lastRenderMs = 0.0; // when the shown picture was finished, on the page's clock
    int renders = 0;           // pictures finished
    int partRenders = 0;       // of them, drawn in parts over several ticks
    VectorSurfacePictureUnderWay next; // the next picture, while it is drawn in parts
    bool shownLastPaint = false;       // the card's last paint showed the surface
    double recentPaintMs = 0.0;        // what painting the page took lately (followPaintCost)
    double paintStartMs = -1.0;        // when the page's paint under way began
    std::vector<float> terrain; // the Durov Uver heights, rebuilt only when the row count changes
    int terrainRows = 0;
    DurovProfiles profiles; // kept across level-only renders
    DurovProfileKey profileKey;
    bool profilesValid = false;
};

// Makes the cache's shown picture from its surface picture for a plot of that
// size at a screen pixel scale: scaled once, smoothly, rather than resampled
// in every frame, and at the screen's scale, so it keeps the detail the
// surface picture has there.
void showSurfacePicture (VectorSurfaceCache& cache, int plotWidth, int plotHeight, float pixelScale);
} // namespace kvane::home
