/*
 * Hands a filter's cutoff between scene and manual control, working from the parameter tree alone.
 * refresh() derives visibility, toggle state and texts from the tree, and a click writes the tree
 * and then refreshes, so the button holds no mode of its own that could drift. bind() has to come
 * first: while processor is null, both methods return at once.
 */
#include "ui/SceneCutoffButton.h"

#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/SelectorControls.h"

#include <algorithm>

namespace
{
// Sends no gesture of its own, so the caller brackets it with begin and end.
void setPlain (juce::RangedAudioParameter& parameter, float plain)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
}
} // namespace

KorvaneSceneCutoffButton::KorvaneSceneCutoffButton()
{
    kvane::ui::setButtonRole (*this, 1);
    setToggleable (true); // on while the cutoff follows the scene
}

KorvaneSceneCutoffButton::~KorvaneSceneCutoffButton()
{
    onClick = nullptr;
}

void KorvaneSceneCutoffButton::bind (KorvaneAudioProcessor& processorToUse, int filter)
{
    processor = &processorToUse;
    filterIndex = std::clamp (filter, 0, 1);
    onClick = [this] { toggleSceneCutoff(); };
    refresh();
}

void KorvaneSceneCutoffButton::refresh()
{
    if (processor == nullptr)
        return;
    const auto& tree = processor->getParameterTree();
    const bool following = kvane::isFilterFollowingScene (tree, filterIndex);
    setVisible (kvane::ui::sceneDrivesFilterCutoff (tree, filterIndex));
    setToggleState (following, juce::dontSendNotification);
    setButtonText (following ? "SCENE" : "MANUAL");
    setTooltip (following ? "Cutoff follows the scene. Click for manual control."
                          : "Cutoff is manual. Click to follow the scene.");
}

void KorvaneSceneCutoffButton::toggleSceneCutoff()
{
    if (processor == nullptr)
        return;
    auto& tree = processor->getParameterTree();
    auto* switchParameter = tree.getParameter (filterIndex == 0 ? "filter1SceneCutoffEnabled" : "filter2SceneCutoffEnabled");
    auto* cutoffParameter = tree.getParameter (filterIndex == 0 ? "filterCutoffHz" : "filter2CutoffHz");
    if (switchParameter == nullptr || cutoffParameter == nullptr)
        return;

    // Read once before any write, because the switch written below would change the answer for the
    // later branches.
    const bool following = kvane::isFilterFollowingScene (tree, filterIndex);
    float heard = 0.0f;
    if (following)
    {
        // With vector motion off, the scene is evaluated with zeros in place of the live values.
        const bool moving = kvane::readParameterOrZero (tree, "vectorMotionEnabled") >= 0.5f;
        heard = kvane::evaluateSceneFilterCutoff (tree, filterIndex, moving ? processor->getLiveVector (2) : 0.0f,
                                                  moving ? processor->getLiveVector (3) : 0.0f);
    }

    // Flushing before the new transaction keeps earlier pending edits out of this undo step.
    auto* undo = tree.undoManager;
    (void) tree.copyState(); // writes pending parameter values into the state first
    if (undo != nullptr)
        undo->beginNewTransaction ("Edit filter response");

    switchParameter->beginChangeGesture();
    if (following)
    {
        // The cutoff goes first: with 400 Hz stored and 900 Hz heard, releasing the switch first
        // would expose 400 Hz for a moment.
        cutoffParameter->beginChangeGesture();
        setPlain (*cutoffParameter, std::clamp (heard, 20.0f, 20000.0f));
        setPlain (*switchParameter, 0.0f);
    }
    else
    {
        setPlain (*switchParameter, 1.0f);
    }

    (void) tree.copyState();
    if (following)
        cutoffParameter->endChangeGesture();
    switchParameter->endChangeGesture();
    // Opens an unnamed transaction, so the next edit does not join this step.
    if (undo != nullptr)
        undo->beginNewTransaction();

    refresh();
    if (onSceneModeChanged)
        onSceneModeChanged();
}
