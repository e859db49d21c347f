#pragma once

#include "effects/FxMeters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

// A passive strip on the FX page: the selected slot's input, output and gain
// reduction and the rack's branch and output levels as labelled horizontal
// meters. The editor's refresh hands it the rack's meter read-out (atomics
// the audio thread writes) and repaints it; it has no timer of its own.
class KorvaneFxTelemetryPanel : public juce::Component
{
public:
    struct Record
    {
        float a, b, c; // slots: input, output, gain reduction; record 16: branch A, branch B, rack out
    };

    KorvaneFxTelemetryPanel();

    // Takes a read-out; repaints only when something shown changed.
    void setData (const kvane::FxMeterReadout& readout, int selectedSlot, int slotKind, bool parallelRouting);

    std::array<Record, 17> levels {};
    int selectedSlot = 0;
    int slotKind = 0;
    bool parallelRouting = false;

    void paint (juce::Graphics& g) override;
};

namespace kvane::ui
{
// Whether a kind has a live gain-reduction meter.
bool fxKindHasGainReduction (int kind);

// One meter cell's value text and bar fraction.
juce::String telemetryValueText (float value, bool isGainReduction, bool active);
float telemetryFillFraction (float value, bool isGainReduction);

// The cells of the panel: where each meter goes and what it shows.
struct TelemetryCell
{
    juce::Rectangle<int> area;
    const char* label;
    float value;
    bool isGainReduction;
    bool active;
};
std::vector<TelemetryCell> layoutTelemetryCells (juce::Rectangle<int> bounds, const KorvaneFxTelemetryPanel& panel);

void drawTelemetryMeter (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& label, float value, bool isGainReduction,
                         juce::Colour accent, juce::Colour text, bool active);
} // namespace kvane::ui
