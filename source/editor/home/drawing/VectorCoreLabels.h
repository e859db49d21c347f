#pragma once

#include "editor/home/VectorView.h"

#include <juce_core/juce_core.h>

#include <array>

// What the VECTOR CORE card says in words: the legend caption beside the
// filled dot, and its three readouts (position, gains, status) for each view.
// Plain values in, translated texts out, so every view's wording is checked
// without painting.
namespace kvane::home
{
struct VectorCoreReadout
{
    VectorView viewMode = VectorView::surface;
    int surfaceMode = 0;   // SURFACE's sub-view: 0 the surface, 1 live source, 2 live output
    int visualQuality = 2; // 0-4
    bool liveFlag = false; // the engine's live state is fresh
    bool live = false;     // ... and a voice is playing
    int activeVoices = 0;
    float outputPeak = 0.0f; // linear
    float baseX = 0.5f, baseY = 0.5f;       // the stored position, 0-1
    float displayX = 0.5f, displayY = 0.5f; // where the marker is drawn, 0-1
    bool motion = false;
    int motionShape = 0; // 0 ORBIT, 1 FIGURE 8, 2 DIAMOND, 3 RANDOM
    bool motionSync = false;
    float motionPhase = 0.0f;          // 0-1
    std::array<float, 4> gains {};     // what the corner boxes show
    float morph = 0.0f;                // 0-1
    bool sceneLayered = false;
    std::array<float, 4> bankDepths {}; // percent, for OSC MIX, TONE, FX and CUSTOM
};

struct VectorCoreTexts
{
    juce::String legend, coordinates, weights, status;
};

VectorCoreTexts vectorCoreTexts (const VectorCoreReadout&);

// The output level shown under SCOPE and VIZER: 20 log10 (peak) in dB, never
// below -80, and -80 when the live state is stale or silent.
float vectorReadoutLevelDb (bool liveFlag, float outputPeak) noexcept;
} // namespace kvane::home
