// The layout pass and the UI scale. Every rectangle is in the 1600 x 1000
// design space; the content component scales the whole picture.

#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/StandaloneWindowFit.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/UiScale.h"

#include <algorithm>
#include <cmath>
#include <optional>

void KorvaneAudioProcessorEditor::applyUiScale (float requestedScale)
{
    const float chosen = kvane::ui::uiScales[(size_t) kvane::ui::nearestUiScaleIndex (requestedScale)];
    korvaneProcessor.getParameterTree().state.setProperty ("uiScale", (double) chosen, nullptr);

    // A host's window scrolls or clips what does not fit; the stand-alone's
    // cannot, so there the window is made to fit the screen's work area, the
    // interface scaled below the chosen scale where it must.
    std::optional<kvane::ui::WindowFit> fit;
    if (korvaneProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        fit = kvane::editor::fitStandaloneWindow (*this, chosen);
    uiScale = fit.has_value() ? fit->scale : chosen;

    // The choice names the scale in force; one below the choices is shown as
    // its percentage, without an item of its own.
    const auto* item = std::find (kvane::ui::uiScales.begin(), kvane::ui::uiScales.end(), uiScale);
    if (item != kvane::ui::uiScales.end())
        scaleSelector.setSelectedId ((int) (item - kvane::ui::uiScales.begin()) + 1, juce::dontSendNotification);
    else // catalogue: a percentage, the same in every language
        scaleSelector.setText (juce::String (juce::roundToInt (uiScale * 100.0f)) + "%", juce::dontSendNotification);

    setSize ((int) std::lround (designWidth * (double) uiScale), (int) std::lround (designHeight * (double) uiScale));
    answeredWindowSize = {};
    resized();
    repaint();
    if (fit.has_value())
        kvane::editor::placeStandaloneWindow (*this, fit->bounds);
}

void KorvaneAudioProcessorEditor::keepStandaloneWindowSize()
{
    // JUCE's stand-alone window gives the window manager no size hints on
    // Linux, so a window can be dragged to any size; a host sizes its own
    // window around the editor and is left alone.
    if (korvaneProcessor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;
    const juce::Point<int> wanted ((int) std::lround (designWidth * (double) uiScale),
                                   (int) std::lround (designHeight * (double) uiScale));
    const juce::Point<int> size (getWidth(), getHeight());
    if (size == wanted)
    {
        answeredWindowSize = {};
        return;
    }
    if (size == answeredWindowSize)
        return; // asked once and refused (a tiling window manager): no tug of war
    answeredWindowSize = size;
    // JUCE's window follows the editor's size.
    setSize (wanted.x, wanted.y);
}

float KorvaneAudioProcessorEditor::getChosenUiScale() const
{
    const auto stored = (float) (double) korvaneProcessor.getParameterTree().state.getProperty ("uiScale", (double) defaultUiScale);
    return kvane::ui::uiScales[(size_t) kvane::ui::nearestUiScaleIndex (stored)];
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
