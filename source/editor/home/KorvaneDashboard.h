#pragma once

#include "editor/home/HomeControls.h"
#include "editor/home/HomeModel.h"
#include "editor/home/HomePageGrid.h"
#include "editor/home/HomeRefreshState.h"
#include "editor/home/VectorView.h"
#include "editor/home/drawing/HomeCardPictures.h"
#include "editor/home/drawing/ShownInputs.h"
#include "editor/home/drawing/PictureTraces.h"
#include "editor/home/drawing/SlidingPicture.h"
#include "editor/home/drawing/VectorCornerPicture.h"
#include "editor/home/drawing/VectorSurfaceMesh.h"
#include "editor/home/drawing/VectorCoreLabels.h"
#include "engine/live/SceneEvaluationState.h"
#include "ui/FilterResponseModel.h"
#include "ui/FilterType.h"
#include "ui/KorvanePageBackground.h"
#include "ui/OscillatorSpectrum.h"
#include "ui/ThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <unordered_map>

class KorvaneAudioProcessor;

namespace kvane
{
class WavetableBank;
}

// The HOME page: the dashboard a musician meets first. Eleven cards show the
// whole voice; the controls in them are built once and only shown, hidden and
// relabelled afterwards. It asks the editor for the other pages through the
// callbacks below, which stay empty until the editor sets them. What the page
// does to the sound lives in kvane::home::HomeModel; this class wires controls
// to it. Its timer runs only while the page shows.
class KorvaneDashboard : public juce::Component, private juce::Timer, private juce::ValueTree::Listener
{
public:
    // Which view the VECTOR CORE card shows, and what an XY drag moves: the
    // page's names for the types its model and drawing share.
    using VectorView = kvane::home::VectorView;
    using XyTarget = kvane::home::XyTarget;

    KorvaneDashboard (KorvaneAudioProcessor& processor, int themeIndex);
    ~KorvaneDashboard() override;

    // 1 synth voice, 2 modulation matrix, 3 routing, 5 FX, 10-13 wavetable of oscillator A-D.
    std::function<void (int code)> onNavigate;
    std::function<void (int slot)> onOpenFxSlot;
    std::function<void (int filter)> onOpenFilterCharacter;
    std::function<void()> onOpenVectorMotion;
    std::function<void()> onToggleMidiXY;

    // Theme 0-12 (clamped); recolours the page and its children.
    void setTheme (int index);
    int getThemeIndex() const noexcept { return themeIndex; }
    // Brings the Vector view forward with its break; the game itself comes
    // with the HOME drawing.
    void openVectorBreak();
    KorvaneVectorBreakPanel& getVectorBreak() noexcept { return vector.vectorBreakPanel; }
    kvane::ui::SurfaceLiveTest& getLiveSurface() noexcept { return *vector.surfaceLiveTest; }

    // Parameter access (kvane::home::readParameter / writeParameter) with a repaint.
    float getParameterValue (const juce::String& id, float fallback = 0.0f) const;
    void setParameterValue (const juce::String& id, float plainValue);

    // The scene reads the dashboard shows.
    int getActiveSceneBank() const;
    std::array<kvane::ScenePoint, 4> getScenePoints() const;
    float getSceneTargetCurrentValue (int row) const;
    juce::String formatSceneTargetValue (int row, float value) const;
    juce::String formatSceneTargetPosition (int row, float position) const;
    std::array<float, 4> getBlendedSceneValues (int bank) const;

    // Card switches.
    void showSubNoisePanel (bool show);
    void showNebulaPanel (bool show);
    void setScenesOpen (bool open);
    void setFxTabShown (bool fx);
    void updatePanelVisibility();
    bool isScenesOpen() const noexcept { return scenesOpen; }
    bool isFxTabShown() const noexcept { return fxTabShown; }

    // Actions the controls run (public so tests and the monkey can run them
    // as a click would).
    void evolve();
    void chooseFilterModel (int filter, int itemId);
    void chooseFilterResponse (int filter, int itemId);
    void selectModulationSource (int source);
    void pinModulationSource (int row, int source);
    void chooseLfoWave (int index);
    void chooseLfoTrigger (int index);
    void chooseRateMode (int index);
    void chooseTempoDivision (int index);
    void toggleEnvelopeLoop (bool on);
    void selectView (int button);
    void cycleSurfaceMode();
    // Shows the live source or output view in place of the mesh, or hides it.
    void updateLiveSurface();
    void switchDurovUver();
    void toggleAtmosphere (int bit);
    void toggleFxRowPower (int row);
    void openFxRow (int row);
    void toggleRack();
    // An ADD EFFECT menu result: 1-13 a kind, 1000 + 32 kind + mode an extended kind's mode.
    void addEffectFromMenu (int result);
    void toggleOscillatorPreviewPause (int oscillator);
    // An oscillator card's display values (drawing/HomeOscillatorDisplayValues.cpp):
    // positions 0-1 as set (TONE scene applied) and as heard, audibility 0.42-1.
    float getDisplayedWavetablePosition (int oscillator) const;
    float getEffectiveWavetablePosition (int oscillator) const;
    float getOscillatorAudibility (int oscillator) const;
    // The opacity 0-0.75 of the VECTOR CORE surface's brightening pass: the
    // voice level, weighed by how much of the four oscillators gets through.
    float getSurfaceBrightening() const;
    // The audibility the routing parameters give for filter transmissions o1, o2.
    float getRoutedAudibility (int oscillator, float o1, float o2) const;
    // How much of an oscillator filter 0-1 lets through (0-1): its gain at the
    // newest note's sixth harmonic, weighed by its mix with the mix's live
    // modulation. Worked out once a tick: a parameter moved since shows from
    // the next tick on, as the snapshot's values do.
    float getFilterBrightness (int filter) const;
    // The Vector Sculpt the previews and the surface show (Sharpen, Round,
    // Flatten, Invert, 0-1): the newest voice's while one sounds, else the
    // Sculpt settings with an active TONE scene's Sculpt blended in.
    kvane::ui::SculptWeights vectorSculptDisplay() const;
    // How much of each oscillator's Sculpt its corner takes (A-D): the bilinear
    // weights of the Vector position the editor shows, after scenes.
    std::array<float, 4> vectorCornerWeights() const;
    // Frozen while paused: 0-3 phase, 4-7 position offset, 8-11 level, 12-15 audibility.
    const std::array<float, 16>& getFrozenPreviewState() const noexcept { return frozenPreviewState; }
    void toggleFilterDisplayPause (int filter);
    void selectSceneCorner (int corner);
    void chooseSceneBank (int index);
    void choosePowerXy (int index);
    void chooseStartingPoint (int index);
    void showSceneOptions();
    void handleSceneOptionsResult (int result, int bank, int corner);

    // Updaters the refresh runs.
    void refreshSceneControls();
    void updateModulationControls();
    void updateFilterControls();
    void updateFxSummary();
    kvane::ui::EffectiveFilterType getFilterType (int filter) const;

    // One tick of the page's refresh, with the clock in ms (the timer passes
    // the high-resolution counter; tests pass their own).
    void refreshTick (double nowMs);
    // Asks the oscillator cards whose traces came to rest to draw them as a fresh paint would (HomeRefresh.cpp).
    void askForRestingTraces (double nowMs, bool mayHaveMoved);
    const kvane::home::HomeRefreshState& getRefreshState() const noexcept { return refresh; }
    bool isRefreshRunning() const noexcept { return isTimerRunning(); }

    // Pieces tests and the editor reach.
    kvane::home::HomeModel& getModel() noexcept { return model; }
    const kvane::ui::HomeLayout& getLayout() const noexcept { return layout; }
    juce::Rectangle<float> getSceneFieldBounds() const;
    // Where a card's title may go: its header up to the first control shown there (HomeCardTitleArea.cpp).
    juce::Rectangle<float> cardTitleArea (juce::Rectangle<int> card) const;
    VectorView getViewMode() const noexcept { return viewMode; }
    int getSurfaceMode() const noexcept { return surfaceMode; }
    const kvane::home::VectorSurfaceCache& getSurfaceCache() const noexcept { return surfaceCache; }
    kvane::home::HomeCardPictures& getCardPictures() noexcept { return cardPictures; }
    const kvane::home::SlidingPicture& getTracePicture (int oscillator) const noexcept { return tracePictures[(size_t) juce::jlimit (0, 3, oscillator)]; }
    // VECTOR CORE corner 0-3's still layers: 0 under its halo arcs, 1 over them.
    const kvane::home::VectorCornerPicture& getCornerPicture (int corner, int layer) const noexcept
    {
        return cornerPictures[(size_t) juce::jlimit (0, 3, corner)][layer == 0 ? 0u : 1u];
    }
    int getSelectedModulationSource() const noexcept { return selectedModulationSource; }
    const std::array<int, 7>& getQuickSourceSlots() const noexcept { return quickSourceSlots; }
    KorvaneDial& getSubNoiseDial (int which);
    HomeOscillatorControls& getOscillatorControls (int n) { return oscillators[(size_t) juce::jlimit (0, 3, n)]; }
    HomeFilterControls& getFilterControls (int f) { return filters[f == 0 ? 0u : 1u]; }
    HomeModulationControls& getModulationControls() noexcept { return modulation; }
    HomeVectorControls& getVectorControls() noexcept { return vector; }
    HomePerformanceControls& getPerformanceControls() noexcept { return performance; }
    HomeSceneControls& getSceneControls() noexcept { return scenes; }
    // The effective values the cards draw from were published anew (the
    // editor's refresh follows a preset load or a host's move on a timer of
    // its own): the next tick updates and repaints the page as for a change
    // of the state.
    void noteEffectiveValuesChanged() noexcept { stateRevision.fetch_add (1, std::memory_order_release); }
    // Values the moving views read (the vector, the oscillators' positions
    // and levels, the filters' curves) moved while no voice sounds, by less
    // than redoes the page: the next tick asks for the views they moved by a
    // visible step.
    void noteEffectiveValuesDrifted() noexcept { driftRevision.fetch_add (1, std::memory_order_release); }
    bool isPreviewPaused (int n) const noexcept { return previewPaused[(size_t) juce::jlimit (0, 3, n)]; }
    bool isGraphPaused (int f) const noexcept { return graphPaused[f == 0 ? 0u : 1u]; }
    // One sample of oscillator 0-3's waveform for the previews and the Vector
    // drawing: the wavetable itself for the wavetable engine, else the
    // oscillator's cached cycle (kept by the refresh when its settings change).
    float sampleOscillatorShape (int oscillator, const kvane::WavetableBank* frames, int mipLevel, double phase, float position) const;
    void updateOscillatorShapes();
    // The random number EVOLVE uses; tests put in their own.
    std::function<std::uint32_t()> randomNumber;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override; // ends the paint's measured time
    void resized() override;

private:
    void timerCallback() override;
    // Any change of the state tree outside the parameters moves stateRevision.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void noteStateChange (const juce::ValueTree&) noexcept;

    void setup();
    void setupHeader();
    void setupOscillators();
    void setupFilters();
    void setupModulation();
    void setupVector();
    void setupHomePerformance();
    void setupFxRows();
    void setupScenes();
    void setupLanes();
    void readModulationPins();
    // getFilterBrightness worked out from the snapshot and the parameters as they are now.
    float filterBrightnessNow (int filter) const;

    void layoutCards();
    void layoutModulationHeader();
    void layoutFxRows();
    void layoutScenes();
    void closeLaneEditors();
    // A CUSTOM lane's result label: the target's base and effective values.
    juce::String laneResultText (int row, float blend) const;
    // Whether the effective values the lane results read moved since the last
    // call (modulation moves them without a parameter changing).
    bool customLaneInputsMoved();
    void nameSliderSteps (juce::Slider&, const juce::String& fixedParameterId = {});
    void nameAllSteps();
    void showFxAddMenu();
    // A card's frame and title, copied from its picture (drawing/HomeCardPictures.h); paintCardFrame draws them.
    void drawCard (juce::Graphics&, juce::Rectangle<int>, const juce::String& title, juce::Colour accent, bool selected) const;
    void paintCardFrame (juce::Graphics&, juce::Rectangle<int>, const juce::String& title, juce::Colour accent, bool selected) const;
    // A filter card with its response plot (HomeFilterCardDrawing.cpp).
    void drawFilterCard (juce::Graphics&, int filter);
    // An oscillator card with its moving preview (drawing/HomeOscillatorCardDrawing.cpp).
    void drawOscillatorCard (juce::Graphics&, int oscillator);
    bool isSounding() const noexcept;
    // What an oscillator card's traces are drawn from now, paused or live
    // (drawing/HomeOscillatorDisplayValues.cpp); the Vector Sculpt only for
    // the wavetable engine (engine 0 or below).
    struct PreviewValues
    {
        bool paused = false;
        float position = 0.0f, audibility = 1.0f, level = 0.0f;
        double phase = 0.0;
        int quality = 0;
        kvane::ui::SculptWeights sculpt {};
        float cornerWeight = 0.0f;
    };
    PreviewValues previewValues (int oscillator, int engine) const;
    // What a filter card's curves are drawn from now: the response inputs with
    // the resonance, both channels' cutoffs, paused and live (HomeFilterCardDrawing.cpp).
    struct FilterCurveValues
    {
        kvane::ui::FilterResponseInputs inputs;
        kvane::ui::StereoCutoffs cutoffs { 18000.0, 18000.0 };
        bool paused = false, live = false;
    };
    FilterCurveValues filterCurveValues (int filter) const;
    // The ZUZAR IRU strip's curve (-1..1 at 128 points): the scaled output
    // while it plays, else the DNA shape (drawing/HomeOutputDrawing.cpp).
    struct SoundDnaCurve
    {
        bool autoScale = false;
        std::array<float, 128> values {};
    };
    SoundDnaCurve soundDnaCurve() const;
    static constexpr float soundDnaHeight = 62.0f * 0.42f; // px from the centre line at a value of 1
    // What each moving view the refresh repaints is drawn from, in steps the
    // eye can tell apart (drawing/HomeShownInputs.cpp): an oscillator's
    // traces, a filter's curves, the modulation envelope's stage, the
    // ZUZAR IRU curve, a VECTOR CORE corner's turning halo.
    kvane::home::VisibleInputs previewInputs (int oscillator) const;
    // Every value a wavetable card's traces are drawn from, compared exactly.
    kvane::home::VisibleInputs exactPreviewInputs (int oscillator, const PreviewValues&) const;
    kvane::home::VisibleInputs graphInputs (int filter) const;
    kvane::home::VisibleInputs modulationStageInputs() const;
    kvane::home::VisibleInputs soundDnaInputs() const;
    kvane::home::VisibleInputs cornerInputs (juce::Point<float> corner) const;
    // The animation clock the halos' arcs are drawn at: on the step of half a
    // device pixel on their ring that the corners are repainted for, so a
    // corner painted in part shows what the whole plot painted then would.
    double haloClock() const;
    // A device pixel in the page's units: where the page is drawn larger, a
    // smaller move shows.
    float devicePixel() const;
    // The performance card's FX tab and the ZUZAR IRU strip (drawing/HomeOutputDrawing.cpp).
    void drawFxCard (juce::Graphics&);
    void drawSoundDna (juce::Graphics&);
    int paintVisualQuality() const;

public:
    // The VECTOR CORE card's SCOPE and VIZER views in its plot rectangle (drawing/HomeOutputDrawing.cpp).
    void drawOutputScope (juce::Graphics&, juce::Rectangle<int>);
    void drawColourOrgan (juce::Graphics&, juce::Rectangle<int>);
    // The four oscillators' waves summed as the Vector mixes them, two cycles across the area.
    void drawVectorMixWave (juce::Graphics&, juce::Rectangle<int> area);

private:
    // The selected modulation source's shape (drawing/HomeModulationCardDrawing.cpp).
    void drawModulationShape (juce::Graphics&);
    // The scene editor's field, weights and value columns (drawing/HomeSceneEditorDrawing.cpp).
    void paintSceneEditor (juce::Graphics&);
    // Point A-D's colour: its chosen colour, else the fallback (the graphite theme always the theme's).
    juce::Colour getSceneColour (int corner, juce::Colour fallback) const;
    // The VECTOR CORE card and its cached surface (drawing/HomeVectorCoreDrawing.cpp).
    void drawVectorCore (juce::Graphics&);
    juce::Rectangle<int> vectorPlotArea() const;
    // The surface picture: drawn whole at once, or begun and drawn in parts by
    // the ticks (advanceVectorSurface), shown when whole (drawing/VectorSurfaceRender.cpp).
    void renderVectorSurface (int width, int height, bool movingValueOnly, double pageClockMs);
    void beginVectorSurface (int width, int height, bool movingValueOnly, double pageClockMs);
    bool drawVectorSurfaceParts (double deadlineMs, double pageClockMs);
    void finishVectorSurface (double pageClockMs);
    void updateDurovProfiles (const kvane::home::VectorSurfaceInputs&);
    void advanceVectorSurface (double pageClockMs);
    // The surface's two pictures: the mesh or terrain, and the mist canvas, as drawing steps.
    void renderVectorMesh (kvane::home::SurfacePen&, kvane::home::SurfacePen& mist, float width, float height, int quality,
                           const kvane::home::VectorSurfaceInputs&);
    void renderDreamWave (kvane::home::SurfacePen&, kvane::home::SurfacePen& mist, float width, float height, int quality,
                          const kvane::home::VectorSurfaceInputs&);
    void drawVectorSurfacePicture (juce::Graphics&, juce::Point<int> at, float mistOpacity, float brightening);
    void drawVectorSurfaceBrightening (juce::Graphics&, juce::Point<int> at, float brightening);
    // The corners A-D with their gains, the halos turning about them (drawing/VectorCornerDrawing.cpp).
    void drawVectorCorners (juce::Graphics&, juce::Rectangle<float> plot, juce::Point<float> base, const std::array<float, 4>& gains,
                            bool surfaceView, bool durovShown, bool halos);
    void drawVectorPlotOutline (juce::Graphics&, juce::Rectangle<float> plot);
    // HALOS and PLASMA (drawing/VectorAtmosphereDrawing.cpp); a glow's centre colour is kvane::home::haloGlowAlpha's.
    void drawVectorHaloGlow (juce::Graphics&, juce::Point<float> corner, juce::Colour, juce::Colour centre) const;
    void drawVectorHaloArcs (juce::Graphics&, juce::Point<float> corner, float radius, int cornerIndex, juce::Colour) const;
    void drawPlasma (juce::Graphics&, juce::Rectangle<int> clip, juce::Point<float> p);
    kvane::home::VectorSurfaceInputs currentSurfaceInputs (int plotWidth, int plotHeight) const;
    const kvane::WavetableBank& vectorBankOf (int oscillator) const;
    juce::Colour vectorCornerColour (int corner, bool durovShown) const;
    juce::Colour getSurfaceColour (float x) const;
    kvane::home::VectorCoreReadout vectorReadout (int quality) const;
    void drawVectorLegend (juce::Graphics&, juce::Rectangle<int> card, const juce::String& caption) const;
    void showVectorReadout (juce::Graphics&, const kvane::home::VectorCoreTexts&, juce::Rectangle<int> plot);
    void applyThemeColours();
    juce::Rectangle<int> previewArea (int oscillator) const;
    juce::Rectangle<int> graphArea (int filter) const;
    // The row under a filter graph that names its state and its range (2 + 12 px).
    static constexpr int graphStateRowHeight = 14;

    KorvaneAudioProcessor& processor;
    kvane::home::HomeModel model;
    int themeIndex = 0;
    kvane::ui::ThemePalette palette;
    kvane::ui::HomeLayout layout;
    KorvanePageBackground pageHeader;

    std::array<HomeOscillatorControls, 4> oscillators;
    std::array<HomeFilterControls, 2> filters;
    juce::TextButton routingButton;
    HomeModulationControls modulation;
    HomeVectorControls vector;
    HomePerformanceControls performance;
    HomeSceneControls scenes;

    bool scenesOpen = false, fxTabShown = false, detailsOpen = false, dreamWave = false;
    VectorView viewMode = VectorView::surface;
    int surfaceMode = 0, atmosphereMask = 7;
    int selectedModulationSource = 0;
    std::array<int, 7> quickSourceSlots { 0, 1, 2, 3, 4, 5, 6 };
    juce::String modulationBindingKey;
    std::array<bool, 4> previewPaused {};
    std::array<float, 16> frozenPreviewState {};
    std::array<bool, 2> graphPaused {};
    std::array<float, 6> frozenGraphValues {};
    std::array<int, 4> oscillatorEngineCache {};
    std::array<std::array<float, 256>, 4> oscillatorShapeCache {};
    bool dragOnSceneField = false;
    std::atomic<bool> pinsNeedReading { false };
    // Moves with every change of the state tree other than a parameter's own
    // value (the rack's order and branches, the scene points' names and
    // colours, their undo and redo); a host may restore off the message thread.
    std::atomic<std::uint32_t> stateRevision { 0 };
    std::atomic<std::uint32_t> driftRevision { 0 };

    kvane::home::HomeRefreshState refresh;
    // What the refresh last asked the moving views to show.
    kvane::home::ShownInputs shownInputs;
    // Each parameter's value by its name, resolved once (none: a name the tree lacks).
    struct NameHash
    {
        size_t operator() (const juce::String& s) const noexcept { return (size_t) s.hashCode64(); }
    };
    mutable std::unordered_map<juce::String, std::atomic<float>*, NameHash> parameterValues;
    kvane::home::VectorSurfaceCache surfaceCache;
    mutable kvane::home::HomeCardPictures cardPictures;
    // The oscillator cards' moving traces, slid from a picture while only their phase moves.
    std::array<kvane::home::SlidingPicture, 4> tracePictures;
    // What each of those pictures was drawn from.
    std::array<kvane::home::PictureTraces, 4> pictureTraces;
    // Whether each card's preview shows its traces as a fresh paint draws them
    // (in the card's picture), not slid from an older picture or stroked over
    // it as they moved, and the values it drew them from (exactPreviewInputs).
    // While what they are drawn from now differs (unsettled), the refresh
    // watches for the traces to rest (since when, in ms) and then asks once
    // for them to be drawn into the picture.
    std::array<bool, 4> tracesShownExactly { true, true, true, true };
    std::array<kvane::home::VisibleInputs, 4> tracesDrawnFrom {};
    std::array<bool, 4> tracesUnsettled {};
    std::array<double, 4> tracesRestingSinceMs {};
    std::array<bool, 4> exactTracesAsked {};
    // Each filter's brightness as worked out at the tick numbered
    // filterBrightnessTick: every card, the surface and its corners ask for it
    // several times a frame, and what it is worked out from moves only with
    // the snapshot a tick takes and the parameters a tick notices.
    mutable std::array<float, 2> filterBrightnessOfTick {};
    mutable int filterBrightnessTick = -1;
    // VECTOR CORE: each corner's still layers under and over its turning
    // arcs, and the plot's frame stroked once per size.
    std::array<std::array<kvane::home::VectorCornerPicture, 2>, 4> cornerPictures;
    struct PlotOutline
    {
        juce::Rectangle<float> area;
        float scale = 0.0f;
        juce::Path stroke;
    } plotOutline;
    // The scene points' chosen colours (HomeModel::getSceneColourIndex) as
    // read at a state revision with a bank shown.
    struct SceneColourChoices
    {
        std::array<int, 4> indices {};
        std::uint32_t revision = 0;
        int bank = -1;
        bool read = false;
    };
    mutable SceneColourChoices sceneColourChoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneDashboard)
};
