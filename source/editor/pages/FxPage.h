#pragma once

#include "editor/pages/fx/FxPresetsMenu.h"
#include "editor/pages/fx/KorvaneFxSlotRow.h"
#include "editor/panels/KorvaneFxTelemetryPanel.h"
#include "editor/panels/KorvaneModuleVisual.h"
#include "editor/panels/fx/FxPerformancePanel.h"
#include "ui/ParameterBinding.h"
#include "ui/ParameterSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// The controls of the FX RACK page, built and laid out by FxPage.cpp and
// the files under pages/fx; the editor owns them.
struct FxPageControls
{
    using Binding = std::unique_ptr<kvane::ui::ParameterBinding>;

    // The fixed legacy chain: six on / mode choices and 23 dials.
    static constexpr int numLegacyChoices = 6;
    static constexpr int numLegacyDials = 23;
    std::array<juce::ComboBox, numLegacyChoices> legacyChoices;
    std::array<juce::Label, numLegacyChoices> legacyChoiceCaptions;
    std::array<kvane::ui::ParameterSlider, numLegacyDials> legacyDials;
    std::array<juce::Label, numLegacyDials> legacyDialCaptions;
    std::array<Binding, numLegacyChoices + numLegacyDials> legacyBindings;

    // Rack level.
    juce::ComboBox rackMode; // "fxRackMode": "LEGACY FIXED" id 1, "16 SLOT RACK" id 2
    juce::Label rackModeCaption;
    Binding rackModeBinding;
    juce::ComboBox routing; // "fx.routing": topology + 1
    juce::Label routingCaption;
    std::array<kvane::ui::ParameterSlider, 3> levelDials; // SEND, RETURN, DRY
    std::array<juce::Label, 3> levelCaptions;
    std::array<Binding, 3> levelBindings;
    kvane::ui::ParameterSlider parallelMix;
    juce::Label parallelMixCaption;
    Binding parallelMixBinding;
    juce::Label summary;
    juce::Viewport chainViewport;
    juce::Component chainContent;

    // Per stable slot: its row (with power, branch and REPLACE) and its
    // INPUT / OUTPUT / MIX dials.
    std::array<std::unique_ptr<KorvaneFxSlotRow>, 16> rows;
    std::array<juce::TextButton, 16> powerButtons;
    std::array<juce::TextButton, 16> replaceButtons;
    std::array<juce::ComboBox, 16> branchChoices;
    std::array<juce::Label, 16> branchCaptions;
    std::array<kvane::ui::ParameterSlider, 48> slotDials;
    std::array<juce::Label, 48> slotDialCaptions;
    std::array<Binding, 48> slotDialBindings;

    // MOVE EARLIER, MOVE LATER, COPY, PASTE, RESET SLOT, REMOVE, + ADD EFFECT, IMPORT LEGACY, CLEAR RACK.
    enum Command { moveEarlier, moveLater, copy, paste, resetSlot, remove, addEffect, importLegacy, clearRack, numCommands };
    std::array<juce::TextButton, numCommands> commands;
    juce::TextButton signalFlowButton;
    juce::Label status;

    // The selected slot's kind-specific set: MODE, OPTION 1-3, PARAM 1-16.
    juce::ComboBox mode;
    juce::Label modeCaption;
    std::array<juce::ComboBox, 3> options;
    std::array<juce::Label, 3> optionCaptions;
    std::array<kvane::ui::ParameterSlider, 16> params;
    std::array<juce::Label, 16> paramCaptions;
    Binding modeBinding;
    std::array<Binding, 3> optionBindings;
    std::array<Binding, 16> paramBindings;
    int boundSlot = -1, boundKind = -1;
    int boundSlotInProgress = 0; // the slot a binding pass binds to

    int selectedFxSlot = 0;
    juce::String statusText;
    double statusExpiryMs = 0.0;
    bool statusIsError = false;
    juce::String layoutSignature;

    std::unique_ptr<KorvaneFxTelemetryPanel> telemetry;
    std::unique_ptr<KorvaneModuleVisual> signalFlow;
    std::unique_ptr<kvane::editor::fx::FxPresetsMenu> presets;
    std::unique_ptr<FxPerformancePanel> performance; // the selected slot's performance pad
};
