#include "editor/home/KorvaneDashboard.h"

#include "editor/EditorVisibility.h"
#include "editor/home/HomeFieldGeometry.h"
#include "editor/home/drawing/VectorSurfaceSchedule.h"
#include "engine/scene/SceneCustomTargets.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/SceneQueries.h"
#include "ui/DrawingHelpers.h"
#include "ui/OscillatorCardTraces.h"
#include "ui/Translate.h"

#include <algorithm>

KorvaneDashboard::KorvaneDashboard (KorvaneAudioProcessor& p, int theme)
    : processor (p), model (p), palette (kvane::ui::themePalette (0))
{
    model.closeLaneEditors = [this] { closeLaneEditors(); };
    model.refreshControls = [this] {
        refreshSceneControls();
        updatePanelVisibility();
        repaint();
    };
    randomNumber = [] { return (std::uint32_t) juce::Random::getSystemRandom().nextInt(); };

    setOpaque (true);
    setComponentID ("home.dashboard");
    setup();
    setTheme (theme);

    // A project loaded while the page is open brings its own quick-access pins,
    // and edits of the rack and the scene metadata (and their undo) change no
    // parameter: the refresh learns of both from this listener. It sits on the
    // tree's own state member: a restore assigns a new tree to it, which tells
    // exactly that member's listeners.
    processor.getParameterTree().state.addListener (this);
}

KorvaneDashboard::~KorvaneDashboard()
{
    processor.getParameterTree().state.removeListener (this);
    stopTimer();
    model.endXyGesture();
    model.closeLaneEditors = nullptr;
    model.refreshControls = nullptr;
    for (auto& lane : scenes.lanes)
    {
        lane.readout.onTextChange = nullptr;
        lane.readout.hideEditor (true);
    }
}

void KorvaneDashboard::setTheme (int index)
{
    themeIndex = kvane::ui::clampThemeIndex (index);
    palette = kvane::ui::themePalette (themeIndex);
    surfaceCache.surfaceDirty = true; // the surface is drawn in the theme's colours
    applyThemeColours();
    sendLookAndFeelChange();
    repaint();
}

void KorvaneDashboard::applyThemeColours()
{
    vector.coordinatesLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    vector.weightsLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    vector.statusLabel.setColour (juce::Label::textColourId, palette.accent0);
    scenes.sceneHintLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    scenes.sceneNameLabel.setColour (juce::Label::textColourId, palette.textPrimary);
    vector.sculptLabel.setColour (juce::Label::textColourId, palette.textSecondary);
    for (auto& lane : scenes.lanes)
    {
        lane.readout.setColour (juce::Label::textColourId, palette.textSecondary);
        lane.result.setColour (juce::Label::textColourId, palette.accent0);
    }
}

void KorvaneDashboard::openVectorBreak()
{
    model.endXyGesture();
    toFront (false);
    auto& game = vector.vectorBreakPanel;
    game.setVisible (true);
    game.toFront (false);
    game.pause();
    if (isShowing())
        game.grabKeyboardFocus();
    repaint (layout.vectorCoreCard());
}

float KorvaneDashboard::getParameterValue (const juce::String& id, float fallback) const
{
    // The painters and the refresh read dozens of values by name every frame:
    // each name is looked up in the tree once, then found by its hash. A
    // name that may stand for a scene's own goes through readParameter.
    if (kvane::home::mayStandForScene (id))
        return kvane::home::readParameter (processor.getParameterTree(), id, fallback);
    auto found = parameterValues.find (id);
    if (found == parameterValues.end())
        found = parameterValues.emplace (id, processor.getParameterTree().getRawParameterValue (id)).first;
    return found->second != nullptr ? found->second->load (std::memory_order_relaxed) : fallback;
}

void KorvaneDashboard::setParameterValue (const juce::String& id, float plainValue)
{
    if (model.set (id, plainValue) || processor.getParameterTree().getParameter (id) == nullptr)
        repaint(); // a missing parameter only repaints; an equal value sends nothing and paints nothing
}

int KorvaneDashboard::getActiveSceneBank() const { return model.activeBank(); }

std::array<kvane::ScenePoint, 4> KorvaneDashboard::getScenePoints() const { return model.points(); }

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

KorvaneDial& KorvaneDashboard::getSubNoiseDial (int which)
{
    return which == 0 ? performance.subNoisePanel->subLevel : performance.subNoisePanel->noiseLevel;
}

//==============================================================================
void KorvaneDashboard::showSubNoisePanel (bool show)
{
    auto& p = performance;
    if (p.nebulaPanel != nullptr)
        p.nebulaPanel->setVisible (false);
    p.nebulaButton.setVisible (! show);
    if (p.subNoisePanel != nullptr)
        p.subNoisePanel->setVisible (show);
    p.subNoiseButton.setVisible (! show);
    p.subNoiseButton.setToggleState (show, juce::dontSendNotification);
    for (auto& dial : p.dnaDials)
        dial.setVisible (! show);
    p.evolveButton.setVisible (! show);
    p.keepLowToggle.setVisible (! show);
    repaint (layout.soundDnaCard());
}

void KorvaneDashboard::showNebulaPanel (bool show)
{
    showSubNoisePanel (false);
    auto& p = performance;
    if (p.nebulaPanel != nullptr)
        p.nebulaPanel->setVisible (show);
    for (juce::Component* c : { (juce::Component*) &p.nebulaButton, (juce::Component*) &p.subNoiseButton, (juce::Component*) &p.evolveButton,
                                (juce::Component*) &p.keepLowToggle })
        c->setVisible (! show);
    for (auto& dial : p.dnaDials)
        dial.setVisible (! show);
    if (show && p.nebulaPanel != nullptr)
        p.nebulaPanel->toFront (false);
    repaint (layout.soundDnaCard());
}

void KorvaneDashboard::setScenesOpen (bool open)
{
    scenesOpen = open;
    updateModulationControls();
    refreshSceneControls();
    layoutScenes();
    repaint (layout.modulationCard());
}

void KorvaneDashboard::setFxTabShown (bool fx)
{
    fxTabShown = fx;
    updatePanelVisibility();
    repaint (layout.performanceCard());
}

void KorvaneDashboard::updatePanelVisibility()
{
    auto& p = performance;
    p.nebulaButton.setToggleState (getParameterValue ("nebulaAmount") > 0.0f, juce::dontSendNotification);
    for (auto& dial : p.macroDials)
        dial.setVisible (! fxTabShown);
    p.performanceTabButtons[0].setToggleState (! fxTabShown, juce::dontSendNotification);
    p.performanceTabButtons[1].setToggleState (fxTabShown, juce::dontSendNotification);
    p.addEffectButton.setVisible (fxTabShown);
    p.rackButton.setVisible (fxTabShown);
    p.fxViewport.setVisible (fxTabShown);
    updateFxSummary();

    vector.detailsButton.setToggleState (detailsOpen, juce::dontSendNotification);
    for (juce::Component* c : { (juce::Component*) &vector.sculptLabel, (juce::Component*) &vector.sculptModeSelector,
                                (juce::Component*) &vector.sculptAmountSlider })
        c->setVisible (detailsOpen);
    for (auto& button : vector.atmosphereButtons)
        button.setVisible (detailsOpen);
    // The Vector painter shows these where it has room for them.
    vector.coordinatesLabel.setVisible (false);
    vector.weightsLabel.setVisible (false);
    refreshSceneControls();
}

//==============================================================================
juce::Rectangle<int> KorvaneDashboard::previewArea (int n) const { return kvane::ui::oscillatorPreviewArea (layout.oscillator (n)); }

juce::Rectangle<int> KorvaneDashboard::graphArea (int f) const
{
    const auto& c = layout.filter (f);
    return { c.getX() + 16, c.getY() + 72, (2 * c.getWidth() - 80) / 3, c.getHeight() - 168 };
}

juce::Rectangle<float> KorvaneDashboard::getSceneFieldBounds() const { return kvane::ui::sceneField (layout.modulationCard()).bounds; }

void KorvaneDashboard::drawCard (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, juce::Colour accent,
                                 bool selected) const
{
    // The frame and title change only with their inputs: drawn once, then copied.
    auto key = kvane::home::cardPictureKey (palette);
    key.add (title).add (accent).add (selected).add (cardTitleArea (r).toNearestInt());
    cardPictures.draw (g, r, palette.windowBackground, key, [&] (juce::Graphics& pg) { paintCardFrame (pg, r, title, accent, selected); });
}

void KorvaneDashboard::paintCardFrame (juce::Graphics& g, juce::Rectangle<int> r, const juce::String& title, juce::Colour accent,
                                       bool selected) const
{
    const juce::Rectangle<float> card ((float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) std::max (r.getWidth() - 1, 0),
                                       (float) std::max (r.getHeight() - 1, 0));
    kvane::ui::drawPanelCard (g, card, palette, accent, selected, true);
    kvane::ui::drawSectionMarker (g, cardTitleArea (r), palette, accent, title, {}, selected); // catalogue: card titles, translated by the caller
}

void KorvaneDashboard::paint (juce::Graphics& g)
{
    using kvane::ui::translate;
    // What painting takes, with the controls over the cards, leaves the rest
    // of a tick to a surface picture drawn in parts (paintOverChildren).
    surfaceCache.paintStartMs = juce::Time::getMillisecondCounterHiRes();
    const auto clip = g.getClipBounds();
    const bool panelOpen = (performance.subNoisePanel != nullptr && performance.subNoisePanel->isVisible())
                           || (performance.nebulaPanel != nullptr && performance.nebulaPanel->isVisible());
    // A card is drawn, from its picture, wherever it or its shadow rows meet the clip.
    const auto withShadow = [] (juce::Rectangle<int> r) {
        return r.isEmpty() ? r : r.withHeight (r.getHeight() + kvane::home::HomeCardPictures::shadowRows);
    };
    const auto shows = [&] (juce::Rectangle<int> r) { return withShadow (r).intersects (clip); };
    {
        // Those cards cover their own page background.
        const juce::Graphics::ScopedSaveState state (g);
        for (int n = 0; n < 4; ++n)
            g.excludeClipRegion (withShadow (layout.oscillator (n)));
        for (int f = 0; f < 2; ++f)
            g.excludeClipRegion (withShadow (layout.filter (f)));
        if (! panelOpen)
            g.excludeClipRegion (withShadow (layout.soundDnaCard()));
        g.excludeClipRegion (withShadow (layout.modulationCard()));
        g.excludeClipRegion (withShadow (layout.performanceCard()));
        g.excludeClipRegion (withShadow (layout.vectorCoreCard()));
        g.fillAll (palette.windowBackground);
    }
    // Each card is drawn within its own area: the region a frame repaints is
    // a list of many small rectangles, and every shape filled is cut to the
    // whole list unless the list is first cut down to the card's few.
    const auto within = [&g, &withShadow] (juce::Rectangle<int> card, auto&& drawCardNow) {
        const juce::Graphics::ScopedSaveState state (g);
        if (g.reduceClipRegion (withShadow (card).expanded (8)))
            drawCardNow();
    };
    for (int n = 0; n < 4; ++n)
        if (shows (layout.oscillator (n)))
            within (layout.oscillator (n), [&] { drawOscillatorCard (g, n); });
    if (shows (layout.vectorCoreCard()))
        within (layout.vectorCoreCard(), [&] { drawVectorCore (g); });
    for (int f = 0; f < 2; ++f)
        if (shows (layout.filter (f)))
            within (layout.filter (f), [&] { drawFilterCard (g, f); });
    if (! panelOpen && shows (layout.soundDnaCard()))
        within (layout.soundDnaCard(), [&] { drawSoundDna (g); });
    if (shows (layout.modulationCard()))
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (withShadow (layout.modulationCard()).expanded (8));
        if (scenesOpen)
        {
            drawCard (g, layout.modulationCard(), translate ("SCENES"), palette.accent1, true);
            paintSceneEditor (g);
        }
        else
            drawModulationShape (g); // with its card, titled MODULATION
    }
    if (shows (layout.performanceCard()))
    {
        const juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (withShadow (layout.performanceCard()).expanded (8));
        if (fxTabShown)
            drawFxCard (g);
        else
            drawCard (g, layout.performanceCard(), {}, palette.accent0, true); // the MACROS and FX tabs are its title
    }
}

void KorvaneDashboard::paintOverChildren (juce::Graphics&)
{
    auto& c = surfaceCache;
    if (c.paintStartMs >= 0.0)
        c.recentPaintMs = kvane::home::followPaintCost (c.recentPaintMs, juce::Time::getMillisecondCounterHiRes() - c.paintStartMs);
    c.paintStartMs = -1.0;
}

void KorvaneDashboard::visibilityChanged()
{
    if (isVisible())
    {
        if (pinsNeedReading.exchange (false))
            readModulationPins();
        if (! isTimerRunning())
            startTimer (kvane::home::refreshIntervalMs (processor.getUiVisualQuality()));
        return;
    }
    stopTimer(); // a hidden page costs nothing; its live surface's ticks do nothing
    model.endXyGesture();
    // The game does not hear its page go: it holds where it is, reading PLAY,
    // until Space or a click back on HOME.
    vector.vectorBreakPanel.pause();
    if (performance.subNoisePanel != nullptr)
        showSubNoisePanel (false);
}

void KorvaneDashboard::timerCallback() { refreshTick (juce::Time::getMillisecondCounterHiRes()); }

void KorvaneDashboard::noteStateChange (const juce::ValueTree& tree) noexcept
{
    // Parameter values are mirrored into "PARAM" children with a delay; the
    // refresh already compares the values themselves.
    static const juce::Identifier parameterType ("PARAM");
    if (! tree.hasType (parameterType))
        stateRevision.fetch_add (1, std::memory_order_release);
}

void KorvaneDashboard::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) { noteStateChange (tree); }

void KorvaneDashboard::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child) { noteStateChange (child); }

void KorvaneDashboard::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int) { noteStateChange (child); }

void KorvaneDashboard::valueTreeChildOrderChanged (juce::ValueTree& parent, int, int) { noteStateChange (parent); }

void KorvaneDashboard::valueTreeRedirected (juce::ValueTree&)
{
    stateRevision.fetch_add (1, std::memory_order_release);
    // The host restored a project: its pins replace the ones on screen. A host
    // may restore off the message thread; then the next tick or showing reads them.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstance()->isThisTheMessageThread())
        readModulationPins();
    else
        pinsNeedReading = true;
}
