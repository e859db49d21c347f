// The FX RACK page.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int fxBackground = 4;
} // namespace

void KorvaneAudioProcessorEditor::setupFxPage()
{
    pageBackgrounds[fxBackground].setHeading ("FX RACK", {});
    fxPage.addAndMakeVisible (pageBackgrounds[fxBackground]);

    fx.rackMode.setComponentID ("fx.rackMode");
    fx.rackMode.addItem ("LEGACY FIXED", 1);
    fx.rackMode.addItem ("16 SLOT RACK", 2);
    fx.rackModeBinding = kvane::ui::attachComboBox (korvaneProcessor.getParameterTree(), "fxRackMode", fx.rackMode);
    fxPage.addAndMakeVisible (fx.rackMode);

    fx.telemetry = std::make_unique<KorvaneFxTelemetryPanel>();
    fxPage.addAndMakeVisible (*fx.telemetry);
    fx.signalFlow = std::make_unique<KorvaneModuleVisual> (korvaneProcessor, KorvaneModuleVisual::fxFlow, 0);
    fx.signalFlow->setComponentID ("fx.signalFlow");
    fxPage.addAndMakeVisible (*fx.signalFlow);
}

void KorvaneAudioProcessorEditor::selectFxSlot (int slot)
{
    fx.selectedSlot = juce::jlimit (0, 15, slot);
    resized();
}

void KorvaneAudioProcessorEditor::layoutFxPage()
{
    pageBackgrounds[fxBackground].setBounds (fxPage.getLocalBounds());
    fx.rackMode.setBounds (40, 112, 220, 28);
    fx.signalFlow->setBounds (40, 160, 1520, 200);
    fx.telemetry->setBounds (40, 380, 1520, 160);
}
