#pragma once

#include "editor/ControlEnablement.h"
#include "editor/ParameterWatch.h"
#include "editor/EditorVisibility.h"
#include "editor/chrome/KorvaneDiagnosticsPanel.h"
#include "editor/chrome/KorvaneUpdateNotice.h"
#include "editor/chrome/KorvaneUpdatesPanel.h"
#include "editor/chrome/CreativePresetDrawer.h"
#include "editor/chrome/SavePresetDrawer.h"
#include "editor/chrome/PresetToolbar.h"
#include "editor/chrome/StatusLine.h"
#include "editor/chrome/PresetBrowserDrawer.h"
#include "editor/home/KorvaneDashboard.h"
#include "editor/pages/EditorPages.h"
#include "editor/quickmod/QuickModulationControls.h"
#include "editor/panels/EditorPanels.h"
#include "ui/ChromeWidgets.h"
#include "ui/KorvaneDial.h"
#include "ui/KorvaneLookAndFeel.h"
#include "ui/KorvanePageBackground.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KorvaneAudioProcessor;

// The plug-in's editor window. The whole interface is designed in a space of
// 1600 x 1000 units inside one content component that is scaled as a picture
// by the UI scale. Eleven pages live in a tab container whose own tab bar is
// hidden; the editor's navigation switches them. Nothing listens to the
// engine: one timer pulls meters, live values and settings.
//
// Its member functions are split by subject: construction and the HOME
// callbacks (KorvaneAudioProcessorEditor.cpp), teardown, page switching and the
// background, layout and UI scale, theme application, the periodic refresh,
// and one file per page.
//
// While it is open the processor measures output peaks and publishes the
// engine's live state for it; closing it switches all of that off again and
// releases latched keyboard notes.
class KorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::DragAndDropContainer,
                                    private juce::Timer
{
public:
    class EffectiveValues;

    explicit KorvaneAudioProcessorEditor (KorvaneAudioProcessor& processorToEdit);
    ~KorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The whole interface is designed in this space and scaled as one picture.
    static constexpr int designWidth = 1600;
    static constexpr int designHeight = 1000;
    static constexpr float defaultUiScale = 0.9f;

    // Pages by index: the tab index, and the page selector's item id - 1.
    enum Page : int
    {
        homePage = 0,
        wavetablePageIndex,
        synthPageIndex,
        modulationPageIndex,
        msegPageIndex,
        routingPageIndex,
        characterPageIndex,
        fxPageIndex,
        performancePageIndex,
        arpSeqPageIndex,
        outputPageIndex,
        numPages
    };
    // The navigation bar's order: sound pages first, detail pages after.
    static constexpr std::array<int, numPages> navigationOrder { 0, 2, 1, 3, 6, 7, 10, 4, 5, 8, 9 };

    // Page switching. Indices outside 0-10 change nothing.
    void showPage (int pageIndex);
    int getCurrentPage() const;
    void stepPage (int direction);
    void refreshPageNavigation();
    void setCharacterView (int view);
    void applyCharacterView();
    int getCharacterView() const noexcept { return characterView; }
    void setModulationView (int view);
    void selectFxSlot (int slot);

    // The FX RACK page (pages/FxPage.cpp, pages/fx/).
    void rebuildFxSlotEditor();
    void moveFxSlot (int slotIndex, int targetPosition);
    void handleFxRowDrop (int sourceSlot, int targetSlot, bool insertAfter);
    void toggleFxSlotPower (int slotIndex);
    void showFxStatus (const juce::String& text, bool isError);
    void changeFxRouting (int topology);
    void changeFxSlotBranch (int slotIndex, int branch);
    void runFxCommand (int command);
    void showFxReplaceMenu (int slotIndex);
    void showFxAddEffectMenu();
    void handleFxReplaceResult (int slotIndex, int itemId);
    void handleFxAddEffectResult (int itemId);
    void bindFxSlotControls();
    void bindFxParameterControl (int k, const juce::String& caption, const juce::String& suffix, const juce::String& parameterName);
    void updateFxTempoSyncControls();
    void refreshFxTelemetry();
    FxPageControls& getFxPage() noexcept { return fx; }
    // The MODULATION page, its matrix (pages/ModulationPage.cpp) and the
    // knobs' modulation ranges (QuickModulation.cpp).
    void refreshLfoControls();
    void showRouteStatus (const juce::String& text, int kind);
    // Shows the MATRIX view at the bank holding route 0-63.
    void selectMatrixRoute (int route);
    void refreshModulationRangeIndicators();
    ModulationPageControls& getModulationControls() noexcept { return modulation; }
    // Quick modulation (QuickModulation.cpp). Knobs are found by their
    // binding; a page registers any other control with registerModulationTarget.
    KorvaneModulationTargetOverlay* registerModulationTarget (juce::Slider& slider, int destination, const juce::String& name, int fxTarget);
    void assignModulationRoute (int source, int destination, int fxTarget);
    void updateModulationArmButton (bool armed);
    void refreshModulationTargetHighlights();
    QuickModulationControls& getQuickModulation() noexcept { return quickModulation; }
    // Finds new bound knobs and follows rebinding (every slow refresh).
    void discoverModulationTargets();
    // After a page rebound its knobs (SYNTH's oscillator pair or filter, the
    // FX slot editor's slot or kind): targets, ranges and highlights at once.
    void retargetQuickModulation();
    void bindSelectedOscillatorControls();
    // The SYNTH filter section's summary and enablement, and the ROUTING
    // page's filter 2 cutoff; run by the slow refresh.
    void updateFilterModeControls();

    // Layout and scale. The requested scale is snapped to 0.75-1.5 and kept
    // in the state as the chosen one. In the stand-alone the scale in force
    // may be smaller, so that the window fits its screen's work area, and the
    // window is placed inside that area.
    void applyUiScale (float requestedScale);
    // The scale in force.
    float getUiScale() const noexcept { return uiScale; }
    // The scale the user chose (the state's "uiScale", snapped).
    float getChosenUiScale() const;
    // The stand-alone's window keeps the editor's size: the picture is laid
    // out for it and is neither cut off nor framed by bare margins. A window
    // resized from outside (by the window manager) takes it back; run by the
    // slow refresh.
    void keepStandaloneWindowSize();

    // Themes 0-12 (clamped).
    void applyTheme (int themeIndex);
    void syncThemeFromProcessor();
    void resetThemedComponentColours (juce::Component& component);
    // Labels and text editors still at JUCE's 15 px default take the theme's
    // body and field sizes (before the text-size pass records nominal heights).
    static void applyDefaultTypeSizes (juce::Component& component);
    int getThemeIndex() const noexcept { return uiSkinIndex; }

    // The periodic refresh.
    void applyVisualQualityRate();
    void refreshStatusStrip();
    // The ROUTING page's QUALITY selector, its caption and help.
    void refreshQualityControl();
    int getVisualQualityLevel() const noexcept { return visualQualityLevel; }
    // One timer tick, as the timer runs it.
    void runRefreshTick() { timerCallback(); }

    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    // What tests and the gallery look at.
    juce::Component& getContent() noexcept { return content; }
    KorvaneDashboard* getDashboard() noexcept { return dashboard.get(); }
    KorvaneWavetableBrowser* getWavetableBrowser() noexcept { return wavetableBrowser.get(); }
    KorvaneStereoOutputMeter& getOutputMeter() noexcept { return outputMeter; }
    EffectiveValues& getEffectiveValues() noexcept { return *effectiveValues; }
    ControlEnablement& getEnablement() noexcept { return enablement; }
    juce::ComboBox& getPageSelector() noexcept { return pageSelector; }
    juce::ComboBox& getScaleSelector() noexcept { return scaleSelector; }
    juce::TabbedComponent& getPageTabs() noexcept { return pageTabs; }
    juce::Slider& getSynthDial (int position) { return synth.dials[(size_t) position]; }
    juce::Label& getSynthCaption (int position) { return synth.captions[(size_t) position]; }
    KorvaneLatchKeyboard& getKeyboard() noexcept { return synth.keyboard; }
    WavetableDisplay& getWavetableDisplay (int side) { return *synth.wavetableDisplays[(size_t) side]; }
    juce::TextButton& getPageButton (int position) { return pageButtons[(size_t) position]; }
    juce::ComboBox& getFxRackModeChoice() noexcept { return fx.rackMode; }
    int getSelectedFxSlot() const noexcept { return fx.selectedFxSlot; }
    int getModulationView() const noexcept { return modulation.modulationView; }
    bool isTimerRunningAt (int hz) const { return isTimerRunning() && getTimerInterval() == 1000 / hz; }
    const std::array<KorvanePageBackground, 7>& getPageBackgrounds() const noexcept { return pageBackgrounds; }

    // The PERFORMANCE page (pages/PerformancePage.cpp, pages/performance/).
    void updateMacroEditMode();
    void refreshMacroLearnControls();
    void refreshMacroAssignments (bool rebuildRouteList);
    void refreshMacroRouteList();
    void refreshPerformancePage();
    juce::Colour getMacroDisplayColour (int colourIndex) const;
    PerformancePageControls& getPerformanceControls() noexcept { return performance; }
    CharacterPageControls& getCharacterControls() noexcept { return character; }
    // The ARP / SEQ page (pages/ArpSeqPage.cpp, pages/arpseq/).
    void refreshSequencerStepEditor();
    void refreshPatternBankButtons();
    void refreshArpSeqPage();
    ArpSeqPageControls& getArpSeqControls() noexcept { return arpSeq; }

    // The service panels (EditorServicePanels.cpp): UPDATES and its notice,
    // HELP / DIAGNOSTICS. The openers refresh a panel before showing it.
    void showUpdatesPanel();
    void toggleUpdatesPanel();
    void showDiagnosticsPanel();
    KorvaneUpdatesPanel* getUpdatesPanel() noexcept { return updatesPanel.get(); }
    KorvaneUpdateNotice* getUpdateNotice() noexcept { return updateNotice.get(); }
    KorvaneDiagnosticsPanel* getDiagnosticsPanel() noexcept { return diagnosticsPanel.get(); }
    // The slow pass's part: the version / updates button, visible panels and
    // the update notice.
    void refreshServicePanels();
    void refreshUpdateButton();

    // The save / manage and creative drawers (chrome/EditorPresetDrawers.cpp).
    void setSaveDrawerVisible (bool show);
    void manageUserPreset (const juce::String& id);
    void setCreativeDrawerVisible (bool show);
    KorvaneSavePresetDrawer& getSaveDrawer() noexcept { return *saveDrawer; }
    KorvaneCreativePresetDrawer& getCreativeDrawer() noexcept { return *creativeDrawer; }

    // Preset toolbar and status line (chrome/). Every action that changes
    // presets, history or preferences ends with updateStatusLine.
    void showTransientStatus (const juce::String& message, bool isError);
    void updateStatusLine (bool keepTransient);
    void refreshPresetList();
    void syncPresetSelection();
    void loadSelectedListPreset();
    // The chrome's clock in milliseconds: the status line's expiry and the
    // update notice's quiet time (the high-resolution counter unless a test
    // hands in its own). Handing one in starts the quiet time afresh.
    void setStatusClock (std::function<double()> clock)
    {
        statusClock = std::move (clock);
        lastBusyMs = statusNowMs();
    }
    double statusNowMs() const { return statusClock ? statusClock() : juce::Time::getMillisecondCounterHiRes(); }
    PresetToolbarControls& getPresetToolbar() noexcept { return toolbar; }
    HeaderControls& getHeader() noexcept { return header; }

    // The drawers the header opens.
    void setPresetBrowserVisible (bool show);
    bool isPresetBrowserVisible() const;
    // The preset field and BROWSE: opens the browser when hidden, else closes it.
    void togglePresetBrowser() { setPresetBrowserVisible (! isPresetBrowserVisible()); }
    void stepPresetBrowserSelection (int direction);
    // What the header says under the preset's name while "<" and ">" step
    // through a narrowed browser list ("Filtered: 12 of 600"); empty while
    // they step through the whole library.
    const juce::String& getPresetStepScope() const noexcept { return presetStepScope; }

    // The OPTIONS and logo menus: shown asynchronously, answered here.
    void showToolsMenu();
    void handleToolsMenuResult (int id);
    void toggleMidiXyPanel();
    void showLogoMenu();
    void handleLogoMenuResult (int id);
    // Shows a menu and hands its answer on: JUCE's asynchronous popup unless a
    // test answers in the user's place (possibly after the editor closed).
    using MenuPresenter = std::function<void (const juce::PopupMenu&, const juce::PopupMenu::Options&, std::function<void (int)>)>;
    void setMenuPresenter (MenuPresenter presenter) { menuPresenter = std::move (presenter); }
    KorvanePerformanceOptionsPanel* getPerformanceOptionsPanel() noexcept { return performanceOptionsPanel.get(); }
    KorvaneMidiXYPanel* getMidiXyPanel() noexcept { return midiXyPanel.get(); }

    // Preset browser drawer (chrome/EditorPresetBrowser.cpp). Callers that
    // toggle it pass true while it is hidden and false while it shows.
    KorvanePresetBrowserDrawer* getPresetBrowserDrawer() noexcept { return presetBrowserDrawer.get(); }

private:
    void timerCallback() override;

    // Construction steps and the pages' builders (one file per page).
    void setupChrome();
    void setupPresetToolbar();
    void setupHeaderControls();
    void layoutPresetToolbar();
    void setupDetailNavigation();
    void refreshNavigationTexts();
    void setupMainPage();
    void setupModPage();
    void setupModulationViews();
    void lfoRateChanged (int lfo);
    void refreshModulationPage();
    void setupModulationInteraction();
    // The quick-modulation source's item of source 1-33 ("Mod Wheel  [G]"),
    // and all of them again after a language change.
    juce::String quickModulationSourceItem (int source) const;
    void refreshQuickModulationSourceNames();
    void layoutQuickModulation();
    void refreshQuickModulation();
    void setupRoutingPage();
    void setupCharacterPage();
    void setupFxPage();
    void setupFxSlotEditorControls();
    void releaseFxSlotControls();
    void hideFxSlotEditorControls();
    double fxStatusNow() const;
    void setupPerformancePage();
    void setupArpSeqPage();
    void setupModuleVisuals();
    void setupServicePanels();
    void layoutServicePanels();
    bool isUserOrEngineBusy() const;
    void installHomeCallbacks();
    void reparentIntoContent();

    // Layout of the frame and of each page.
    void layoutChrome();
    void layoutSynthPage();
    void layoutModulationPage();
    void layoutRoutingPage();
    void layoutCharacterPage();
    void layoutFxPage();
    void layoutPerformancePage();
    void layoutArpSeqPage();
    void layoutModuleVisuals();
    void showCharacterFilterControls (bool show);

    // PERFORMANCE page handlers.
    void applyPerformanceColours();
    void learnMacroCc (int macro);
    void clearMacroCc (int macro);
    void learnModulationCc();
    void applyMacroRouteRange();
    void applyMacroRouteCurve();
    void applyMacroRouteCurveType (int curveType);
    void clearMacroAssignments (bool confirmed);
    void endClearAssignmentsArming();
    void applyArpSeqTexts();

    // Parts of the refresh.
    void applyEnablementRules();
    // The CHARACTER page's filter controls by the model each filter runs.
    void applyCharacterFilterRules();
    // Everything a new interface language changes, from the menu at once or
    // from the refresh when another editor of the process chose it.
    void applyLanguageChange();
    void refreshKeyboardStatus();
    void refreshRoutingFilterControls();

    //==============================================================================
    // Core
    KorvaneAudioProcessor& korvaneProcessor;
    ControlEnablement enablement;
    std::unique_ptr<EffectiveValues> effectiveValues;
    juce::Component content;
    float uiScale = defaultUiScale;
    // A size the window manager gave the stand-alone's window that was
    // already answered: a manager that insists is not asked again.
    juce::Point<int> answeredWindowSize;
    // Declared before every component so it outlives them all.
    KorvaneLookAndFeel lookAndFeel;
    kvane::ui::DefaultLookAndFeelScope defaultLookAndFeel { lookAndFeel };
    std::array<std::unique_ptr<KorvaneModuleVisual>, 19> moduleVisuals;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    // Header chrome and status band
    KorvaneLogoButton logoButton;
    KorvaneOledDisplay display;
    KorvaneDial masterDial;
    KorvaneStereoOutputMeter outputMeter;
    juce::ComboBox pageSelector;
    juce::ComboBox scaleSelector;
    juce::TextButton dspButton { "DSP / VOICES" };

    // Preset toolbar, the header around it and the status line's message
    PresetToolbarControls toolbar;
    HeaderControls header;
    kvane::editor::TransientStatus transientStatus;
    std::function<double()> statusClock;
    // The preset identity the toolbar's list last selected a row for.
    juce::String listedPresetIdentity;
    juce::String presetStepScope;
    MenuPresenter menuPresenter;
    void presentMenu (juce::PopupMenu menu, const juce::PopupMenu::Options& options, std::function<void (int)> answer);

    // Overlay panels
    std::unique_ptr<KorvanePerformanceOptionsPanel> performanceOptionsPanel;
    std::unique_ptr<KorvaneMidiXYPanel> midiXyPanel;
    std::unique_ptr<KorvaneUpdatesPanel> updatesPanel;
    std::unique_ptr<KorvaneUpdateNotice> updateNotice;
    std::unique_ptr<KorvaneDiagnosticsPanel> diagnosticsPanel;
    double lastBusyMs = 0.0;             // the last time the user or the engine was busy (update notice)
    int servicePanelsLanguageRevision = 0;

    // Page set
    std::unique_ptr<KorvaneDashboard> dashboard;
    std::unique_ptr<KorvaneWavetableBrowser> wavetableBrowser;
    std::unique_ptr<KorvaneMsegEditor> msegEditor;
    std::unique_ptr<KorvaneOutputFinishPanel> outputFinishPanel;
    std::unique_ptr<KorvaneOscillatorLabPanel> oscillatorLabPanel;
    std::array<juce::TextButton, 3> characterViewButtons;
    juce::TextButton sourceEnginesButton { "ENGINES / FM" };
    int characterView = 0;
    int uiSkinIndex = 0;
    juce::TabbedComponent pageTabs { juce::TabbedButtonBar::TabsAtTop };
    juce::Component synthPage, modulationPage, routingPage, characterPage, fxPage, performancePage, arpSeqPage;
    std::array<KorvanePageBackground, 7> pageBackgrounds;

    // Navigation bar
    juce::Component navigationBar;
    std::array<juce::TextButton, numPages> pageButtons;
    juce::TextButton previousPageButton { "<" };
    juce::TextButton nextPageButton { ">" };

    // The pages' controls
    int selectedOscillatorPair = 0;
    int selectedFilter = 0;
    SynthPageControls synth;
    ModulationPageControls modulation;
    RoutingPageControls routing;
    CharacterPageControls character;
    FxPageControls fx;
    PerformancePageControls performance;
    ArpSeqPageControls arpSeq;
    QuickModulationControls quickModulation;

    // The layout pass runs once the tree is complete (construction step 23);
    // the builders' own calls before that have nothing to lay out yet.
    bool treeComplete = false;

    // Refresh state
    int visualQualityLevel = -1;
    double lastSlowRefreshMs = 0.0;
    // Whether the window shows, followed from its changes; asked of the
    // window itself once a second in case one went unreported.
    kvane::editor::ShowingWatch showingWatch { *this };
    double lastShowingCheckMs = 0.0;
    int appliedTextSizeRevision = 0;
    int appliedLanguageRevision = 0;
    int snapshotSequenceSeen = 0;
    double snapshotChangedAtMs = 0.0;
    float meterGlow = 0.0f;
    double lastGlowSeconds = -1.0;

    // The save / manage and creative drawers (chrome/EditorPresetDrawers.cpp).
    void setupPresetDrawers();
    void setupCreativePresetDrawer();
    void layoutPresetDrawers();
    void closePresetDrawers();
    std::unique_ptr<KorvaneSavePresetDrawer> saveDrawer;
    std::unique_ptr<KorvaneCreativePresetDrawer> creativeDrawer;

    // Preset browser drawer (chrome/EditorPresetBrowser.cpp)
    void setupPresetBrowserDrawer();
    std::unique_ptr<KorvanePresetBrowserDrawer> presetBrowserDrawer;

    // The switches the enablement rules read, followed as they move (made
    // last, so it goes first, before the controls it greys out).
    std::unique_ptr<kvane::editor::ParameterWatch> enablementWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessorEditor)
};
