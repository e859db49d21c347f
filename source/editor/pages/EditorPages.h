#pragma once

#include "editor/panels/EditorPanels.h"
#include "ui/KorvaneLatchKeyboard.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"
#include "ui/SceneCutoffButton.h"
#include "ui/WavetableDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The controls each sound page holds, one struct per page. Each page's file
// builds and lays out its own struct; the editor owns them and reaches every
// control by name. Each struct grows with its page.

struct SynthPageControls
{
    SynthPageControls (juce::MidiKeyboardState& state, kvane::KorvaneKeyboardLatch& latch) : keyboard (state, latch) {}

    // The page's 35 dials by position; 0 is the left "WT POS", 11 the right
    // "WT POS", 26 "VELOCITY" (component IDs "detail.synth.control." + position + 1).
    static constexpr int numDials = 35;
    static constexpr int leftPositionDial = 0, rightPositionDial = 11, velocityDial = 26;
    std::array<kvane::ui::ParameterSlider, numDials> dials;
    std::array<juce::Label, numDials> captions;
    std::array<std::unique_ptr<kvane::ui::ParameterBinding>, numDials> bindings;

    // The left and right oscillator of the selected pair; created by the
    // editor's construction with their position dials and bank sources.
    std::array<std::unique_ptr<WavetableDisplay>, 2> wavetableDisplays;

    juce::ComboBox oscillatorPair;
    juce::ComboBox filterChoice;
    KorvaneSceneCutoffButton sceneCutoff;

    KorvaneLatchKeyboard keyboard;
    juce::TextButton latch { "LATCH" };
    juce::TextButton release { "RELEASE" };
    juce::Label keyboardStatus;
};

struct ModulationPageControls
{
    std::array<juce::Component, 3> views; // LFO, ENV, MOD MATRIX
    std::array<juce::TextButton, 3> viewButtons;
    int modView = 0;
};

struct RoutingPageControls
{
    KorvaneSceneCutoffButton sceneCutoff;
    std::array<juce::ComboBox, 16> choices; // the ninth is the vector motion choice
};

struct CharacterPageControls
{
    std::array<juce::ComboBox, 16> choices; // the first and seventh are the filter model choices
};

struct FxPageControls
{
    juce::ComboBox rackMode; // "fxRackMode": "LEGACY FIXED" id 1, "16 SLOT RACK" id 2
    std::unique_ptr<kvane::ui::ParameterBinding> rackModeBinding;
    int selectedSlot = 0;
    std::unique_ptr<KorvaneFxTelemetryPanel> telemetry;
    std::unique_ptr<KorvaneModuleVisual> signalFlow;
};

struct PerformancePageControls
{
    juce::TextButton clearAssignments { "CLEAR ASSIGNMENTS" };
};

struct ArpSeqPageControls
{
};
