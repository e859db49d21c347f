// The stand-alone program's application: JUCE's plug-in window and settings,
// plus two additions. The window is fitted into its screen's work area (the
// editor scales itself down where it must). A program asked to end by SIGTERM
// (a desktop logout) or SIGINT quits as through its close button, on the
// message thread: the instance's state is saved and the services shut down,
// so no ".running" marker or empty crash report is left behind.

#include "editor/KorvaneAudioProcessorEditor.h"
#include "platform/QuitSignals.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/utility/juce_IncludeModuleHeaders.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <memory>

namespace
{
class KorvaneStandaloneApp final : public juce::JUCEApplication
{
public:
    KorvaneStandaloneApp()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = "~/.config";
        appProperties.setStorageParameters (options);
    }

    const juce::String getApplicationName() override { return juce::CharPointer_UTF8 (JucePlugin_Name); }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String&) override
    {
        // Watched before the window is made: a signal that comes while the
        // window and its audio devices start is handled once the loop runs.
        quitSignals = std::make_unique<kvane::platform::QuitSignalWatch> ([this] { systemRequestedQuit(); });

        mainWindow = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, juce::String(), nullptr,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>());
        // The editor sized itself for the main screen before its window was
        // built around it; now the window's own frame and screen are known,
        // and the window is fitted into that screen's work area.
        if (auto* processor = mainWindow->getAudioProcessor())
            if (auto* editor = dynamic_cast<KorvaneAudioProcessorEditor*> (processor->getActiveEditor()))
                editor->applyUiScale (editor->getChosenUiScale());
        mainWindow->setVisible (true);
    }

    void shutdown() override
    {
        quitSignals.reset();
        mainWindow = nullptr;
        appProperties.saveIfNeeded();
    }

    // The close button, the window manager and the quit signals all end here.
    void systemRequestedQuit() override
    {
        if (mainWindow != nullptr)
            mainWindow->pluginHolder->savePluginState();

        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
        {
            juce::Timer::callAfterDelay (100, []
                                         {
                                             if (auto* app = juce::JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        }
        else
        {
            quit();
        }
    }

private:
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<kvane::platform::QuitSignalWatch> quitSignals;
};
} // namespace

juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new KorvaneStandaloneApp();
}
