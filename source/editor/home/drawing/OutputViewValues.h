#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The numbers behind HOME's output views (the scope and the colour organ of
// the VECTOR CORE card), the FX card's slot count, the ZUZAR IRU strip and the
// oscillator preview's state label: plain values in, plain values out, so the
// painters only stroke and fill what these give.
namespace kvane::home
{
// --- Output scope ------------------------------------------------------------
// The 128 scope points in r: samples divided by max(peak, 0.02) (so near
// silence is not blown up to full height), clipped to +-1 and placed at most
// 0.44 of r's height from the centre line y = r.y + r.height / 2 (integer).
std::array<juce::Point<float>, 128> outputScopePoints (const std::array<float, 128>& scope, float peak,
                                                       juce::Rectangle<int> r) noexcept;

// The message the scope shows instead of a trace, or nullptr when it draws one.
const char* outputScopeMessage (int visualQuality, bool live) noexcept;

// --- Colour organ ------------------------------------------------------------
struct ColourOrganLayout
{
    float bandWidth = 0.0f;                // b
    float innerHeight = 0.0f;              // H
    std::array<float, 3> centreX {};       // X_i of LOW, MID, HIGH
    float orbY = 0.0f;                     // Y
    float meterTop = 0.0f;                 // T
    float meterHeight = 0.0f;              // 0.19 H
    float segmentHeight = 0.0f;            // at least 2 px
    int labelTop = 0;
};
ColourOrganLayout colourOrganLayout (juce::Rectangle<int> r) noexcept;

// How lit meter segment j (0 = bottom .. 11) is at energy e: 12 e - j in 0..1.
float organSegmentLit (float energy, int segment) noexcept;
// The segment's alpha: 0.07 unlit up to 0.89 fully lit.
float organSegmentAlpha (float energy, int segment) noexcept;
// The segment's rectangle in a band centred at x.
juce::Rectangle<float> organSegmentBounds (const ColourOrganLayout&, float centreX, int segment) noexcept;
// The orb radius (0.17 e + 0.16) b.
float organOrbRadius (float energy, float bandWidth) noexcept;
// The energy a band shows: none with visuals off.
inline float organShownEnergy (float energy, int visualQuality) noexcept { return visualQuality > 0 ? energy : 0.0f; }
// The hue of band 0-2 (LOW, MID, HIGH).
float organBandHue (int band) noexcept;

// --- FX card -----------------------------------------------------------------
// "LEGACY" (untranslated) with no active slot, else "n/16".
juce::String fxSlotCountText (int activeSlots);
// The count is dimmed while the legacy chain is selected ("fxRackMode" below 0.5).
inline bool fxSlotCountDimmed (float rackMode) noexcept { return ! (rackMode >= 0.5f); }

// --- ZUZAR IRU strip ---------------------------------------------------------
// The largest absolute scope sample.
float scopeMagnitude (const std::array<float, 128>& scope) noexcept;
// The strip shows the output, scaled, while live output is there.
inline bool soundDnaAutoScale (bool live, float magnitude) noexcept { return live && magnitude > 1.0e-6f; }
// "OUTPUT / AUTO SCALE", "DNA PREVIEW / VISUALS OFF" or "DNA PREVIEW / PLAY A NOTE".
const char* soundDnaCaption (bool autoScale, int visualQuality) noexcept;
// The value (-1..1) of point i (0-127) of the scaled output, peak at 1/1.15.
float soundDnaOutputValue (float sample, float magnitude) noexcept;
// The value of point i of the synthetic curve shaped by mass, grain and motion (0-100 each).
float soundDnaCurveValue (int index, float mass, float grain, float motion) noexcept;

// --- Oscillator preview label --------------------------------------------------
enum class PreviewLabel
{
    none,
    paused,   // "PAUSED" in the primary text colour
    oneFrame  // "1 FRAME" in the secondary text colour
};
// Only a Wavetable oscillator (engine 0 or below) carries the label; pausing
// wins over a one-frame bank.
PreviewLabel oscillatorPreviewLabel (int engine, bool paused, int frameCount) noexcept;
const char* previewLabelText (PreviewLabel) noexcept;
} // namespace kvane::home
