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
    HomePreviewButton preview;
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
    juce::ComboBox source;
    juce::TextButton pin;
    std::array<juce::TextButton, 7> quick;
    std::array<KorvaneDial, 6> dials;
    juce::ComboBox wave, trigger, rateMode, syncRate;
    juce::TextButton matrix, loop;
    KorvaneFixedVelocityControl fixedVelocity;
};

struct HomeVectorControls
{
    std::array<juce::TextButton, 6> views; // SURFACE, ORBIT, WAVE, SHAPE, SCOPE, VIZER
    juce::TextButton motion, surfaceCycle, dreamWave;
    juce::Label sculptLabel;
    juce::ComboBox sculptMode;
    juce::Slider sculptAmount;
    std::unique_ptr<kvane::ui::ParameterBinding> sculptModeBinding, sculptAmountBinding;
    std::array<juce::TextButton, 3> atmosphere; // MIST, HALOS, PLASMA
    juce::Label coordinates, weights, status;
    KorvaneDial morph;
    // The live source / output views of SURFACE and the logo menu's game,
    // both over the vector field.
    std::unique_ptr<kvane::ui::SurfaceLiveTest> liveSurface;
    KorvaneVectorBreakPanel vectorBreak;
    juce::TextButton details;
    juce::ComboBox bank, powerXy;
    juce::TextButton scenes, midiXy;
};

struct HomePerformanceControls
{
    std::array<KorvaneDial, 3> dna; // MASS, GRAIN, MOTION
    juce::TextButton evolve;
    juce::ToggleButton keepLow;
    std::unique_ptr<kvane::ui::ParameterBinding> keepLowAttachment;
    juce::TextButton nebula, subNoise;
    std::unique_ptr<KorvaneNebulaPanel> nebulaPanel;
    std::unique_ptr<KorvaneSubNoisePanel> subNoisePanel;
    std::array<juce::TextButton, 2> tabs; // MACROS, FX
    std::array<KorvaneDial, 8> macros;
    juce::Viewport fxViewport;
    juce::Component fxRows;
    std::array<juce::TextButton, 16> fxPower, fxRow;
    std::array<int, 16> fxRowSlots {}; // stable slot per row, -1 none, -2 the legacy chain row
    int fxRowCount = 0;
    juce::TextButton addEffect, rack;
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
    juce::TextButton open, close, capture;
    juce::ComboBox starter;
    juce::TextButton ownXy, resetPoints, goTo;
    juce::Label name;
    juce::TextButton options;
    std::array<juce::TextButton, 4> corners;
    std::array<KorvaneDial, 4> cornerDials;
    juce::Label hint;
    std::array<HomeSceneLane, 8> lanes;
    juce::String boundKey; // bank ":" corner of the last point dial binding
};
