// The service panels of the chrome: UPDATES with its notice, and HELP /
// DIAGNOSTICS. Created hidden with the chrome, shown by their openers (the
// version / updates button, the notice, the tools menu), kept current by the
// slow refresh pass while they are visible.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/EditorVisibility.h"

#include "editor/UpdateButtonLook.h"
#include "processor/KorvaneAudioProcessor.h"
#include "services/distribution/UpdateService.h"
#include "ui/InterfaceLanguage.h"
#include "ui/LanguageTypography.h"

namespace
{
// The notice waits until neither the user nor the engine has been busy for this long.
constexpr double noticeIdleMs = 10000.0;

// The drawers whose being open counts as the user working.
const char* const drawerIds[] { "preset.browser", "preset.save.drawer", "drawer.compare" };
} // namespace

void KorvaneAudioProcessorEditor::setupServicePanels()
{
    if (auto* service = korvaneProcessor.getUpdateService())
    {
        updatesPanel = std::make_unique<KorvaneUpdatesPanel> (*service);
        addChildComponent (*updatesPanel);
        updateNotice = std::make_unique<KorvaneUpdateNotice> (*service, [this] { showUpdatesPanel(); });
        addChildComponent (*updateNotice);
        // The service decides whether a daily check is due.
        service->requestCheck (false);
    }
    diagnosticsPanel = std::make_unique<KorvaneDiagnosticsPanel> (korvaneProcessor);
    addChildComponent (*diagnosticsPanel);
    lastBusyMs = statusNowMs();
    servicePanelsLanguageRevision = kvane::ui::languageRevision();
}

void KorvaneAudioProcessorEditor::layoutServicePanels()
{
    if (updatesPanel != nullptr)
        updatesPanel->setBounds (440, 160, 720, 500);
    if (updateNotice != nullptr)
        updateNotice->setBounds (510, 240, 580, 190);
    if (diagnosticsPanel != nullptr)
        diagnosticsPanel->setBounds (470, 150, 660, 450);
}

void KorvaneAudioProcessorEditor::showUpdatesPanel()
{
    if (updatesPanel == nullptr)
        return;
    updatesPanel->refresh();
    updatesPanel->setVisible (true);
    updatesPanel->toFront (false);
}

void KorvaneAudioProcessorEditor::toggleUpdatesPanel()
{
    if (updatesPanel == nullptr)
        return;
    if (updatesPanel->isVisible())
        updatesPanel->setVisible (false);
    else
        showUpdatesPanel();
}

void KorvaneAudioProcessorEditor::showDiagnosticsPanel()
{
    if (diagnosticsPanel == nullptr)
        return;
    diagnosticsPanel->refreshTexts();
    diagnosticsPanel->setVisible (true);
    diagnosticsPanel->toFront (true);
}

bool KorvaneAudioProcessorEditor::isUserOrEngineBusy() const
{
    if (korvaneProcessor.isHostTransportRunning() || korvaneProcessor.getDspActiveVoices() > 0)
        return true;
    if (juce::ModifierKeys::getCurrentModifiers().isAnyMouseButtonDown())
        return true;
    if (updatesPanel != nullptr && updatesPanel->isVisible())
        return true;
    for (const auto* id : drawerIds)
        if (const auto* drawer = content.findChildWithID (id); drawer != nullptr && drawer->isVisible())
            return true;
    return false;
}

void KorvaneAudioProcessorEditor::refreshUpdateButton()
{
    const auto* service = korvaneProcessor.getUpdateService();
    const auto status = service != nullptr ? service->getStatus() : kvane::services::distribution::UpdateStatus {};
    const auto look = kvane::editor::updateButtonLook (status.hasRelease, status.showNotice, status.release.version,
                                                       JucePlugin_VersionString);
    auto& button = header.versionButton;
    if (button.getButtonText() != look.text)
        button.setButtonText (look.text); // catalogue: "UPDATE" and "UPDATES" are catalogued, versions stay as they are
    const auto& palette = lookAndFeel.getPalette();
    const auto colour = look.highlighted ? palette.accent (0) : palette.textSecondary;
    // Compared with what the button would draw, so a theme change that cleared it is seen.
    if (button.findColour (juce::TextButton::textColourOffId) != colour)
        button.setColour (juce::TextButton::textColourOffId, colour);
}

void KorvaneAudioProcessorEditor::refreshServicePanels()
{
    refreshUpdateButton();
    if (const int revision = kvane::ui::languageRevision(); revision != servicePanelsLanguageRevision)
    {
        servicePanelsLanguageRevision = revision;
        if (diagnosticsPanel != nullptr && diagnosticsPanel->isVisible())
            diagnosticsPanel->applyLanguage();
    }
    if (updatesPanel != nullptr && updatesPanel->isVisible())
        updatesPanel->refresh();

    // The notice: once per release version, and only after ten quiet seconds.
    auto* service = korvaneProcessor.getUpdateService();
    if (service == nullptr || updateNotice == nullptr)
        return;
    const double now = statusNowMs();
    if (isUserOrEngineBusy())
    {
        lastBusyMs = now;
        return;
    }
    if (! kvane::editor::isVisibleInHierarchy (*this) || updateNotice->isVisible() || now - lastBusyMs < noticeIdleMs)
        return;
    if (! service->claimNotice())
        return;
    const auto status = service->getStatus();
    updateNotice->announce (status.hasRelease ? status.release.version : juce::String());
    kvane::ui::localiseComponentTree (*updateNotice);
    updateNotice->setVisible (true);
    updateNotice->toFront (false);
}
