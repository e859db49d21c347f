#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// The VECTOR CORE surface picture's drawing as a list of steps: each strokes
// or fills one path with one colour or gradient, on the picture or on its
// mist canvas. Rendering the picture is then two parts: working out the paths
// (quick), and filling them (most of the cost), which can be spread over
// several ticks, a few steps at a time, into a picture that is shown only
// once it is whole. Drawn at once or in parts, the picture is the same.
namespace kvane::home
{
enum class SurfaceCanvas
{
    surface,
    mist
};

class SurfaceDrawSteps
{
public:
    void clear() noexcept { steps.clear(); }
    size_t size() const noexcept { return steps.size(); }
    bool empty() const noexcept { return steps.empty(); }

    void stroke (SurfaceCanvas, const juce::Path&, const juce::FillType&, const juce::PathStrokeType&);
    void fill (SurfaceCanvas, const juce::Path&, const juce::FillType&);

    // Draws the steps from `next` on, each into the graphics of its canvas,
    // while mayDraw (step) allows the next one (the first step of a call is
    // drawn in any case, so each call moves on); `next` moves past what was
    // drawn. Returns whether every step has been drawn.
    bool draw (juce::Graphics& surface, juce::Graphics& mist, size_t& next, const std::function<bool (size_t step)>& mayDraw);

    // What step i took when it was last drawn, in ms (0 if never). Pictures
    // drawn one after another have the same steps, so a step's last time
    // tells what it will take this time; clear() keeps the times.
    double lastCostMs (size_t step) const noexcept { return step < costs.size() ? costs[step] : 0.0; }

private:
    struct Step
    {
        SurfaceCanvas canvas = SurfaceCanvas::surface;
        juce::Path path;
        juce::FillType fill;
        juce::PathStrokeType stroke { 1.0f };
        bool filled = false;
    };
    std::vector<Step> steps;
    std::vector<double> costs;
};

// Draws rows [firstRow, endRow) of `destination` as `source` scaled to the
// whole of `destination`, as Image::rescaled draws it: each pixel depends only
// on the source, so an image scaled a band of rows at a time is the image
// scaled at once.
void drawRescaledRows (const juce::Image& source, juce::Image& destination, int firstRow, int endRow, juce::Graphics::ResamplingQuality);

// What the surface painters draw with: the calls of juce::Graphics they use,
// each appending a step for its canvas.
class SurfacePen
{
public:
    SurfacePen (SurfaceDrawSteps& list, SurfaceCanvas where) noexcept : steps (list), canvas (where) {}

    void setColour (juce::Colour colour) { current = juce::FillType (colour); }
    void setGradientFill (const juce::ColourGradient& gradient) { current = juce::FillType (gradient); }
    void strokePath (const juce::Path& path, const juce::PathStrokeType& type) { steps.stroke (canvas, path, current, type); }
    void fillPath (const juce::Path& path) { steps.fill (canvas, path, current); }

private:
    SurfaceDrawSteps& steps;
    SurfaceCanvas canvas;
    juce::FillType current;
};
} // namespace kvane::home
