#pragma once

#include "editor/panels/KorvaneFxTelemetryPanel.h"
#include "editor/panels/KorvaneModuleVisual.h"
#include "ui/ParameterBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

// The controls of the page, built and laid out by FxPage.cpp; the editor owns them.
struct FxPageControls
{
    juce::ComboBox rackMode; // "fxRackMode": "LEGACY FIXED" id 1, "16 SLOT RACK" id 2
    std::unique_ptr<kvane::ui::ParameterBinding> rackModeBinding;
    int selectedSlot = 0;
    std::unique_ptr<KorvaneFxTelemetryPanel> telemetry;
    std::unique_ptr<KorvaneModuleVisual> signalFlow;
};
