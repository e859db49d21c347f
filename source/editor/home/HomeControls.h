#pragma once

#include "editor/home/HomePanels.h"
#include "editor/home/game/KorvaneVectorBreakPanel.h"
#include "editor/home/graph/KorvaneFilterGraph.h"
#include "editor/home/live/SurfaceLiveTest.h"
#include "editor/home/panels/KorvaneSubNoisePanel.h"
#include "ui/KorvaneDial.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"
#include "ui/SceneCutoffButton.h"
#include "ui/SelectorControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The controls of HOME, one struct per card. The dashboard owns one of each
// and wires them; the structs only hold.

struct HomeOscillatorControls
{
    std::array<KorvaneDial, 6> dials; // WT POS, TUNE, LEVEL, UNISON, DETUNE, PAN
    juce::TextButton browser;
    OscillatorPreviewButton preview;
};

struct HomeFilterControls
{
    std::array<KorvaneDial, 4> dials; // CUTOFF, RESONANCE, DRIVE, KEYTRACK
    KorvaneDial spread, mix;
    juce::TextButton character, stereo;
    std::unique_ptr<kvane::ui::ParameterBinding> stereoAttachment;
    KorvaneSceneCutoffButton sceneCutoff;
    KorvaneFilterGraph graph;
    juce::ComboBox model, response;
};

struct HomeModulationControls
{
    juce::ComboBox modulationSourceSelector;
    juce::TextButton pinButton;
    std::array<juce::TextButton, 7> quickSourceButtons;
    std::array<KorvaneDial, 6> modulationDials;
    juce::ComboBox lfoWaveSelector, lfoTriggerSelector, rateModeSelector, syncRateSelector;
    juce::TextButton matrixButton, loopButton;
    KorvaneFixedVelocityControl fixedVelocityControl;
};

struct HomeVectorControls
{
    std::array<juce::TextButton, 6> viewButtons; // SURFACE, ORBIT, WAVE, SHAPE, SCOPE, VIZER
    juce::TextButton motionButton, surfaceCycleButton, dreamWaveButton;
    juce::Label sculptLabel;
    juce::ComboBox sculptModeSelector;
    juce::Slider sculptAmountSlider;
    std::unique_ptr<kvane::ui::ParameterBinding> sculptModeAttachment, sculptAmountAttachment;
    std::array<juce::TextButton, 3> atmosphereButtons; // MIST, HALOS, PLASMA
    juce::Label coordinatesLabel, weightsLabel, statusLabel;
    KorvaneDial morphDial;
    // The live source / output views of SURFACE and the logo menu's game,
    // both over the vector field.
    std::unique_ptr<kvane::ui::SurfaceLiveTest> surfaceLiveTest;
    KorvaneVectorBreakPanel vectorBreakPanel;
    juce::TextButton detailsButton;
    juce::ComboBox sceneBankSelector, powerXySelector;
    juce::TextButton vectorScenesButton, midiXyButton;
};

struct HomePerformanceControls
{
    std::array<KorvaneDial, 3> dnaDials; // MASS, GRAIN, MOTION
    juce::TextButton evolveButton;
    juce::ToggleButton keepLowToggle;
    std::unique_ptr<kvane::ui::ParameterBinding> keepLowAttachment;
    juce::TextButton nebulaButton, subNoiseButton;
    std::unique_ptr<KorvaneNebulaPanel> nebulaPanel;
    std::unique_ptr<KorvaneSubNoisePanel> subNoisePanel;
    std::array<juce::TextButton, 2> performanceTabButtons; // MACROS, FX
    std::array<KorvaneDial, 8> macroDials;
    juce::Viewport fxViewport;
    juce::Component fxRowsContent;
    std::array<juce::TextButton, 16> fxPowerButtons, fxRowButtons;
    std::array<int, 16> fxRowSlots {}; // stable slot per row, -1 none, -2 the legacy chain row
    int fxRowCount = 0;
    juce::TextButton addEffectButton, rackButton;
};

struct HomeSceneLane
{
    juce::ComboBox target;
    std::unique_ptr<kvane::ui::ParameterBinding> targetBinding;
    kvane::ui::ParameterSlider value;
    std::unique_ptr<kvane::ui::ParameterBinding> valueBinding;
    juce::String valueParameterId;
    juce::Label readout;
    juce::ComboBox curve;
    juce::Label result;
};

struct HomeSceneControls
{
    juce::TextButton scenesOpenButton, scenesCloseButton, captureButton;
    juce::ComboBox startingPointSelector;
    juce::TextButton ownXyButton, resetPointsButton, goToButton;
    juce::Label sceneNameLabel;
    juce::TextButton sceneOptionsButton;
    std::array<juce::TextButton, 4> cornerButtons;
    std::array<KorvaneDial, 4> cornerDials;
    juce::Label sceneHintLabel;
    std::array<HomeSceneLane, 8> lanes;
    juce::String sceneControlsKey; // bank ":" corner of the last point dial binding
};
