#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class KorvaneAudioProcessor;

// Per-slot input, output and gain reduction of the FX rack, written by the editor's refresh.
class KorvaneFxTelemetryPanel : public juce::Component
{
public:
    KorvaneFxTelemetryPanel();
    std::array<float, 51> meters {};
    int selectedSlot = 0;
    int selectedKind = 0;
    bool parallel = false;
    void paint (juce::Graphics& g) override;
};
