// The ROUTING page.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"

namespace
{
// This page's entry in the editor's page backgrounds.
constexpr int routingBackground = 2;
} // namespace

void KorvaneAudioProcessorEditor::setupRoutingPage()
{
    pageBackgrounds[routingBackground].setHeading ("VECTOR / ROUTING", {});
    routingPage.addAndMakeVisible (pageBackgrounds[routingBackground]);
    routing.sceneCutoff.setComponentID ("detail.routing.sceneCutoff");
    routingPage.addChildComponent (routing.sceneCutoff);
    routing.sceneCutoff.bind (korvaneProcessor, 0);
    routing.sceneCutoff.onSceneModeChanged = [this] { updateFilterModeControls(); };
    for (auto& choice : routing.choices)
        routingPage.addChildComponent (choice);
}

void KorvaneAudioProcessorEditor::layoutRoutingPage()
{
    pageBackgrounds[routingBackground].setBounds (routingPage.getLocalBounds());
    routing.sceneCutoff.setBounds (1460, 108, 100, 26);
}
