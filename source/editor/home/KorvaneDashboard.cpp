#include "editor/home/KorvaneDashboard.h"

#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/ThemePalette.h"

#include <algorithm>

KorvaneDashboard::KorvaneDashboard (KorvaneAudioProcessor& p, int theme) : processor (p)
{
    setComponentID ("home.dashboard");
    background.setHeading ("HOME", {});
    addAndMakeVisible (background);
    setTheme (theme);
}

KorvaneDashboard::~KorvaneDashboard()
{
    stopTimer();
}

void KorvaneDashboard::setTheme (int index)
{
    themeIndex = kvane::ui::clampThemeIndex (index);
    sendLookAndFeelChange();
    repaint();
}

void KorvaneDashboard::openVectorBreak()
{
    toFront (false);
    repaint();
}

int KorvaneDashboard::getActiveSceneBank() const { return kvane::getActiveSceneBank (processor.getParameterTree()); }

std::array<kvane::ScenePoint, 4> KorvaneDashboard::getScenePoints() const
{
    return kvane::getActiveScenePoints (processor.getParameterTree());
}

float KorvaneDashboard::getSceneTargetCurrentValue (int row) const
{
    return kvane::getSceneTargetCurrentValue (processor.getParameterTree(), row);
}

juce::String KorvaneDashboard::formatSceneTargetValue (int row, float value) const
{
    return kvane::formatSceneTargetValue (row, value);
}

juce::String KorvaneDashboard::formatSceneTargetPosition (int row, float position) const
{
    return kvane::formatSceneTargetValue (row, kvane::sceneCustomTargetValue (row, position));
}

std::array<float, 4> KorvaneDashboard::getBlendedSceneValues (int bank) const
{
    return kvane::getBlendedSceneValues (processor.getParameterTree(), bank);
}

void KorvaneDashboard::resized() { background.setBounds (getLocalBounds()); }

void KorvaneDashboard::visibilityChanged()
{
    if (isVisible())
        startTimerHz (20);
    else
        stopTimer();
}
