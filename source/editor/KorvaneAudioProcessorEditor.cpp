// Construction of the editor window, in the order the later steps rely on:
// the pages need their members, the navigation needs the tabs, the
// re-parenting needs every child, and theme, scale, text size and language
// passes need the finished tree. Also the HOME page's callbacks.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/NavigationTabs.h"

#include "editor/ControlUndoSteps.h"
#include "editor/EffectiveValues.h"
#include "editor/StandaloneWindowFit.h"
#include "processor/EditorFactory.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/diagnostics/DiagnosticService.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"
#include "ui/LiteralTexts.h"
#include "ui/TextSizePreference.h"
#include "ui/Translate.h"
#include "ui/ThemePalette.h"
#include "ui/UiScale.h"

#include <cmath>

namespace
{
using kvane::ui::translatable;

// The pages in tab order, as the tabs and the logo menu's page selector name them.
const char* const pageNames[] { translatable ("HOME"),      translatable ("WAVETABLE"),   translatable ("SYNTH"),
                                translatable ("MODULATION"), translatable ("MSEG"),        translatable ("ROUTING"),
                                translatable ("CHARACTER"),  translatable ("FX"),          translatable ("PERFORMANCE"),
                                translatable ("ARP / SEQ"),  translatable ("OUTPUT") };
// The navigation bar's short names, in its own order (navigationOrder).
const char* const navigationLabels[] { translatable ("HOME"), translatable ("SYNTH"),  translatable ("WAVE"),
                                       translatable ("MOD"),  translatable ("TONE"),   translatable ("FX"),
                                       translatable ("OUTPUT"), translatable ("MSEG"), translatable ("ROUTING"),
                                       translatable ("MACROS"), translatable ("ARP") };
// The CHARACTER page's three views.
const char* const characterViewTexts[] { translatable ("FILTERS / WARP"), translatable ("OSC ENGINES"),
                                         translatable ("FM OPERATORS") };
// The scale selector's choices, one for each of kvane::ui::uiScales.
const char* const scaleNames[] { translatable ("75%"), translatable ("90%"), translatable ("100%"),
                                 translatable ("125%"), translatable ("150%") };
} // namespace

KorvaneAudioProcessorEditor::KorvaneAudioProcessorEditor (KorvaneAudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      korvaneProcessor (p),
      effectiveValues (std::make_unique<EffectiveValues> (p, enablement)),
      synth (p.getKeyboardState(), p.getKeyboardLatch())
{
    // 1. Member details.
    kvane::editor::installControlUndoSteps();
    outputMeter.setComponentID ("chrome.outputMeter");
    outputMeter.setTitle ("Stereo output sample peak meter");
    outputMeter.setDescription ("Left and right output after Master. Click to clear overload indicators.");
    outputMeter.setWantsKeyboardFocus (true);
    display.setComponentID ("chrome.oled");
    display.setInterceptsMouseClicks (false, false);
    display.setAccessible (false);
    synth.keyboard.setComponentID ("synth.keyboard");

    // 2-3. Language first (pages are built with English texts, translated at
    // drawing and by the pass of step 26), then the stored theme.
    (void) kvane::ui::currentLanguage();
    uiSkinIndex = kvane::ui::clampThemeIndex (korvaneProcessor.getUiSkin());
    lookAndFeel.setTheme (uiSkinIndex);
    setLookAndFeel (&lookAndFeel);

    setupPresetToolbar();

    // 4-8. The owned pages.
    dashboard = std::make_unique<KorvaneDashboard> (korvaneProcessor, uiSkinIndex);
    wavetableBrowser = std::make_unique<KorvaneWavetableBrowser> (korvaneProcessor);
    msegEditor = std::make_unique<KorvaneMsegEditor> (korvaneProcessor);
    outputFinishPanel = std::make_unique<KorvaneOutputFinishPanel> (korvaneProcessor);

    // 9-11. The page builders.
    setupMainPage();
    setupModPage();
    setupRoutingPage();
    setupCharacterPage();
    setupFxPage();
    setupPerformancePage();
    setupArpSeqPage();
    setupModuleVisuals();

    // 12-15. The CHARACTER page's source lab and views.
    oscillatorLabPanel = std::make_unique<KorvaneOscillatorLabPanel> (korvaneProcessor);
    characterPage.addChildComponent (*oscillatorLabPanel);
    const char* const viewIds[] { "tone.view.filters", "tone.view.engines", "tone.view.fm" };
    for (int i = 0; i < 3; ++i)
    {
        auto& button = characterViewButtons[(size_t) i];
        button.setComponentID (viewIds[i]);
        button.setButtonText (characterViewTexts[i]);
        button.setToggleable (true); // the view shown is on, for a screen reader too
        button.onClick = [this, i] { setCharacterView (i); };
        characterPage.addAndMakeVisible (button);
    }
    sourceEnginesButton.setComponentID ("synth.sourceEngines");
    sourceEnginesButton.setTooltip ("Choose the independent A-D source engines and edit four FM operators on TONE.");
    sourceEnginesButton.onClick = [this] {
        setCharacterView (1);
        showPage (characterPageIndex);
    };
    synthPage.addAndMakeVisible (sourceEnginesButton);
    applyCharacterView();

    // 16. The tabs: no bar of their own; the first tab added is current, so the
    // editor opens on HOME.
    pageTabs.setTabBarDepth (0);
    pageTabs.setOutline (0);
    pageTabs.getTabbedButtonBar().setVisible (false);
    const auto tabColour = lookAndFeel.getPalette().panelLow;
    juce::Component* const pages[] { dashboard.get(), wavetableBrowser.get(), &synthPage, &modulationPage, msegEditor.get(),
                                     &routingPage, &characterPage, &fxPage, &performancePage, &arpSeqPage };
    for (int i = 0; i < 10; ++i)
        pageTabs.addTab (pageNames[i], tabColour, pages[i], false);
    addAndMakeVisible (pageTabs);
    pageTabs.addTab (pageNames[10], tabColour, outputFinishPanel.get(), false);

    // 17-19. Chrome, navigation and the HOME callbacks.
    setupChrome();
    setupDetailNavigation();
    installHomeCallbacks();
    setupPresetDrawers();
    setupPresetBrowserDrawer();
    setupModulationInteraction();
    character.choices[0].setComponentID ("detail.filter1.model");
    character.choices[6].setComponentID ("detail.filter2.model");
    routing.choices[8].setComponentID ("detail.vector.motion");

    // 20-21. Everything into the scaled content; the tooltip window stays outside.
    reparentIntoContent();
    tooltipWindow = std::make_unique<kvane::ui::KorvaneTooltipWindow> (this, 550);

    // 22-26. Theme, scale, text size and language over the finished tree.
    treeComplete = true;
    applyTheme (uiSkinIndex);
    const auto& state = korvaneProcessor.getParameterTree().state;
    float requested = (float) (double) state.getProperty ("uiScale", (double) defaultUiScale);
    if (korvaneProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone && ! state.hasProperty ("uiScale"))
    {
        // The stand-alone's first open chooses the largest scale whose window
        // fits the screen (75 % when none does; the window is then fitted
        // below it). A host keeps the default.
        requested = kvane::editor::fitStandaloneWindow (*this, kvane::ui::uiScales.back()).scale;
    }
    applyUiScale (requested);
    applyDefaultTypeSizes (*this);
    for (int i = 0; i < pageTabs.getNumTabs(); ++i)
        if (auto* page = pageTabs.getTabContentComponent (i))
            applyDefaultTypeSizes (*page);
    appliedTextSizeRevision = kvane::ui::textSizePreference().revision;
    kvane::ui::applyTextSizeToTextEditors (*this);
    appliedLanguageRevision = kvane::ui::languageRevision();
    kvane::ui::localiseComponentTree (*this);

    // 27-28. The refresh rate of the visual quality, and a first refresh.
    applyVisualQualityRate();

    juce::StringArray ruling { "fixedVelocityEnabled", "filterSplitMode", "filterRouting", "midiInputMode", "unisonVoices",
                               "voiceMode", "fm4ModSource", "filterMode", "filter2Mode" };
    for (int n = 1; n <= 4; ++n)
        for (const auto* suffix : { "Engine", "WarpMode" })
            ruling.add ("osc" + juce::String (n) + suffix);
    for (int n = 1; n <= 4; ++n)
        ruling.add ("lfo" + juce::String (n) + "TempoSync");
    for (int n = 1; n <= 2; ++n)
        for (const auto* suffix : { "Model", "ModelV2", "ResponseV2", "SlopeV2" })
            ruling.add ("filter" + juce::String (n) + suffix);
    enablementWatch = std::make_unique<kvane::editor::ParameterWatch> (korvaneProcessor.getParameterTree(), ruling,
                                                                       [this] { applyEnablementRules(); });
    applyEnablementRules();
}

void KorvaneAudioProcessorEditor::setupChrome()
{
    logoButton.setComponentID ("chrome.logo");
    addAndMakeVisible (logoButton);
    addAndMakeVisible (display);
    masterDial.bind (korvaneProcessor.getParameterTree(), "masterGain", "MASTER", "dB", 0);
    addAndMakeVisible (masterDial);
    addAndMakeVisible (outputMeter);

    pageSelector.setComponentID ("nav.editors");
    for (int i = 0; i < numPages; ++i)
        pageSelector.addItem (pageNames[i], i + 1);
    pageSelector.onChange = [this] { showPage (pageSelector.getSelectedId() - 1); };
    addChildComponent (pageSelector); // the navigation bar shows the pages; the selector serves the logo menu

    scaleSelector.setComponentID ("chrome.scale");
    // The stand-alone's window must fit the screen: there a larger scale gives way.
    const bool standalone = korvaneProcessor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
    scaleSelector.setTooltip (standalone ? translatable ("UI scale, apart from the system's display scaling. A scale whose window "
                                                         "would not fit the screen gives way to the largest that fits.")
                                         : translatable ("UI scale, apart from the system's and the host's display scaling"));
    for (int i = 0; i < (int) kvane::ui::uiScales.size(); ++i)
        scaleSelector.addItem (scaleNames[i], i + 1);
    scaleSelector.onChange = [this] {
        const int index = juce::jlimit (0, 4, scaleSelector.getSelectedId() - 1);
        const float chosen = kvane::ui::uiScales[(size_t) index];
        applyUiScale (chosen);
        // Said, not only shown: the box names the scale in force, not the one asked for.
        if (uiScale < chosen)
            showTransientStatus (kvane::ui::translateWithArgs ("UI SCALE %1 does not fit this screen: the window would be "
                                                               "larger than the screen, so %2 is used.",
                                                               { juce::String (juce::roundToInt (chosen * 100.0f)) + "%",
                                                                 juce::String (juce::roundToInt (uiScale * 100.0f)) + "%" }),
                                 true);
    };
    addAndMakeVisible (scaleSelector);

    dspButton.setComponentID ("performance.open");
    addAndMakeVisible (dspButton);

    performanceOptionsPanel = std::make_unique<KorvanePerformanceOptionsPanel> (korvaneProcessor);
    addChildComponent (*performanceOptionsPanel);
    midiXyPanel = std::make_unique<KorvaneMidiXYPanel> (korvaneProcessor);
    addChildComponent (*midiXyPanel);
    setupServicePanels();

    // What only an open editor needs of the processor.
    korvaneProcessor.outputPeaks[0].exchange (0.0f);
    korvaneProcessor.outputPeaks[1].exchange (0.0f);
    korvaneProcessor.peakMeteringEnabled.store (true);
    korvaneProcessor.getUpdateService();
    korvaneProcessor.logDiagnosticsEvent (kvane::services::diagnostics::DiagnosticEventType::editorOpened);
    setupHeaderControls();
}

void KorvaneAudioProcessorEditor::setupDetailNavigation()
{
    addAndMakeVisible (navigationBar);
    // The preset drawers reach up under the tabs (y 78 against the bar's 67-93):
    // the bar stays above whatever opens later, so every tab keeps its whole area.
    navigationBar.setAlwaysOnTop (true);
    navigationBar.addAndMakeVisible (previousPageButton);
    navigationBar.addAndMakeVisible (nextPageButton);
    previousPageButton.setComponentID ("nav.previousPage");
    nextPageButton.setComponentID ("nav.nextPage");
    previousPageButton.setBounds (0, 0, 28, 26);
    nextPageButton.setBounds (780, 0, 28, 26);
    previousPageButton.setTooltip ("Previous editor page");
    nextPageButton.setTooltip ("Next editor page");
    previousPageButton.onClick = [this] { stepPage (-1); };
    nextPageButton.onClick = [this] { stepPage (1); };

    for (int i = 0; i < numPages; ++i)
    {
        auto& button = pageButtons[(size_t) i];
        const int page = navigationOrder[(size_t) i];
        button.setButtonText (navigationLabels[i]);
        button.setComponentID ("nav.detail." + juce::String (page));
        button.setToggleable (true); // the page shown is on, for a screen reader too
        button.setBounds (34 + 68 * i, 0, 60, 26);
        button.onClick = [this, page] { showPage (page); };
        navigationBar.addAndMakeVisible (button);
    }
    refreshNavigationTexts();
    refreshPageNavigation();
}

void KorvaneAudioProcessorEditor::refreshNavigationTexts()
{
    // The page name sits inside these texts, so they are translated here, and
    // again after a language change.
    for (auto& button : pageButtons)
    {
        const auto label = kvane::ui::translate (button.getButtonText()); // catalogue: navigationLabels, marked above
        button.setTitle (kvane::ui::translateWithArgs ("%1 editor page", { label }));
        button.setTooltip (kvane::ui::translateWithArgs ("Open %1 editor", { label }));
    }
    kvane::editor::layoutNavigationTabs (pageButtons.data(), numPages, 34, 740, 8); // each tab as wide as its name needs
}

void KorvaneAudioProcessorEditor::installHomeCallbacks()
{
    // Page requests go through the page selector, so selector, navigation and
    // page always agree.
    const auto selectPage = [this] (int page) { pageSelector.setSelectedId (page + 1, juce::sendNotificationSync); };

    dashboard->onNavigate = [this, selectPage] (int code) {
        if (code >= 10 && code <= 13)
        {
            if (wavetableBrowser != nullptr)
                wavetableBrowser->setTargetOscillator (code - 10);
            selectPage (wavetablePageIndex);
        }
        else if (code == 1)
            selectPage (synthPageIndex);
        else if (code == 2)
        {
            selectPage (modulationPageIndex);
            setModulationView (2);
        }
        else if (code == 3)
            selectPage (routingPageIndex);
        else if (code == 5)
            selectPage (fxPageIndex);
        else
            selectPage (homePage);
    };
    dashboard->onOpenFxSlot = [this, selectPage] (int slot) {
        if (fx.rackMode.getSelectedId() != 2)
            fx.rackMode.setSelectedId (2, juce::sendNotificationSync);
        selectFxSlot (slot);
        selectPage (fxPageIndex);
    };
    dashboard->onOpenFilterCharacter = [this] (int filter) {
        setCharacterView (0);
        showPage (characterPageIndex);
        auto& model = character.choices[filter == 0 ? 0 : 6];
        if (model.isShowing())
            model.grabKeyboardFocus();
    };
    dashboard->onOpenVectorMotion = [this] {
        showPage (routingPageIndex);
        if (routing.choices[8].isShowing())
            routing.choices[8].grabKeyboardFocus();
    };
    dashboard->onToggleMidiXY = [this] {
        if (midiXyPanel == nullptr)
            return;
        midiXyPanel->refreshControls();
        midiXyPanel->setVisible (! midiXyPanel->isVisible());
        midiXyPanel->toFront (midiXyPanel->isShowing());
    };
}

void KorvaneAudioProcessorEditor::reparentIntoContent()
{
    // Children keep the visibility they had: a component hidden by its setup
    // stays hidden inside the content.
    const auto children = getChildren();
    for (auto* child : children)
    {
        const bool visible = child->isVisible();
        content.addChildComponent (child);
        child->setVisible (visible);
    }
    content.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (content);
}

juce::AudioProcessorEditor* kvane::createProcessorEditor (KorvaneAudioProcessor& processor)
{
    return new KorvaneAudioProcessorEditor (processor);
}
