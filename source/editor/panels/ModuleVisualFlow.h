#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

// The SIGNAL FLOW and FX flow diagrams as plain values: which boxes stand where,
// which connectors join them and which texts the rows read, so that every
// filter routing and rack topology can be checked without pixels.
namespace kvane::ui::visuals
{
struct SignalFlowValues
{
    float filterRouting = 0.0f;     // 0 parallel, 1 serial 1 > 2, 2 serial 2 > 1
    float filterSplitMode = 0.0f;
    float filterStrictSerial = 0.0f;
    std::array<float, 4> oscillatorRoutes {}; // 0 filter 1, 1 filter 2, 2 both, 3 direct
    float finishEnabled = 1.0f;
};

enum class FlowNode : int
{
    filter1 = 0,
    filter2,
    amp,
    voiceSum,
    fxRack,
    finish,
    masterOut,
};

struct FlowConnector
{
    juce::Point<float> from, to;
    int accent = 0; // palette accent of the line
};

struct SignalFlowDiagram
{
    bool serial = false, reversed = false, split = false, finishActive = true;
    float centreLine = 0.0f;
    std::array<juce::Rectangle<float>, 7> nodes;
    std::array<juce::Point<float>, 4> oscillatorCentres;
    juce::Rectangle<float> extraSource; // SUB + NOISE + RING
    std::vector<FlowConnector> connectors;
    const char* modeText = "";
};

// The route a source is drawn with once split and strict serial had their say.
int effectiveSourceRoute (int route, const SignalFlowDiagram& diagram, float strictSerial) noexcept;

// The whole diagram in the inner area; titleHeight is min(h, 22).
SignalFlowDiagram layoutSignalFlow (const SignalFlowValues& values, juce::Rectangle<float> area);

// The source order colours: A accent 0, B accent 4, C accent 1, D accent 2.
int sourceAccent (int source) noexcept;

struct FxFlowEntry
{
    int branch = 0; // 0 A, 1 B, 2 POST
    bool enabled = true;
};

struct FxFlowRows
{
    juce::String title, sources, post;
};

// The three rows of the FX flow from the occupied slots in rack order.
FxFlowRows fxFlowRows (int topology, const std::vector<FxFlowEntry>& entries);
} // namespace kvane::ui::visuals
