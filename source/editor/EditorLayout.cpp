// The layout pass and the UI scale. Every rectangle is in the 1600 x 1000
// design space; the content component scales the whole picture.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "processor/KorvaneAudioProcessor.h"
#include "ui/UiScale.h"

#include <cmath>

void KorvaneAudioProcessorEditor::applyUiScale (float requestedScale)
{
    const int index = kvane::ui::nearestUiScaleIndex (requestedScale);
    uiScale = kvane::ui::uiScales[(size_t) index];
    scaleSelector.setSelectedId (index + 1, juce::dontSendNotification);
    korvaneProcessor.getParameterTree().state.setProperty ("uiScale", (double) uiScale, nullptr);
    setSize ((int) std::lround (designWidth * (double) uiScale), (int) std::lround (designHeight * (double) uiScale));
    resized();
    repaint();
}

void KorvaneAudioProcessorEditor::resized()
{
    if (! treeComplete)
        return;
    content.setBounds (0, 0, designWidth, designHeight);
    content.setTransform (juce::AffineTransform::scale (uiScale));

    layoutChrome();
    layoutQuickModulation();
    navigationBar.setBounds (326, 67, 808, 26);

    if (performanceOptionsPanel != nullptr)
        performanceOptionsPanel->setBounds (455, 95, 690, 435);
    if (midiXyPanel != nullptr)
        midiXyPanel->setBounds (480, 180, 640, 420);
    layoutServicePanels();
    layoutPresetDrawers();
    if (presetBrowserDrawer != nullptr)
        presetBrowserDrawer->setBounds (145, 78, 1310, 790);

    pageTabs.setBounds (0, 60, 1600, 915);
    if (wavetableBrowser != nullptr)
        wavetableBrowser->setSize (1600, 915);
    for (auto* page : { &synthPage, &modulationPage, &routingPage, &characterPage, &fxPage, &performancePage, &arpSeqPage })
        page->setSize (1600, 915);

    layoutSynthPage();
    layoutModulationPage();
    layoutRoutingPage();
    layoutCharacterPage();
    layoutFxPage();
    layoutPerformancePage();
    layoutArpSeqPage();
    layoutModuleVisuals();
    navigationBar.toFront (false);
}

void KorvaneAudioProcessorEditor::layoutChrome()
{
    logoButton.setBounds (14, 8, 188, 42);
    display.setBounds (214, 7, 336, 46);
    masterDial.setBounds (1344, 4, 43, 54);
    outputMeter.setBounds (1398, 7, 182, 46);

    dspButton.setBounds (625, 976, 318, 22);
    scaleSelector.setBounds (1510, 976, 70, 22);
    layoutPresetToolbar();
}
