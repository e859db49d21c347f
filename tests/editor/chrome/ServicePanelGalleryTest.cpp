// Pictures of the service panels for people to look at, written next to the
// editor's gallery (build/tests/editor-gallery): the UPDATES panel in each of
// its states (panel-updates-STATE-THEME-100.png), the update notice and the
// HELP / DIAGNOSTICS panel (also asking before it replaces a file), each in
// three themes where noted.

#include "GallerySupport.h"
#include "editor/KorvaneAudioProcessorEditor.h"
#include "editor/chrome/KorvaneDiagnosticsPanel.h"
#include "editor/chrome/KorvaneUpdateNotice.h"
#include "editor/chrome/UpdateServiceFixture.h"
#include "processor/KorvaneAudioProcessor.h"
#include "ui/KorvaneLookAndFeel.h"

using namespace kvane::services::distribution;
using namespace kvane::test::updates;

using kvane::test::galleryThemes;

namespace
{
// The panel on the theme's window background, with a margin, as the editor shows it over a page.
void writePicture (juce::Component& panel, int theme, const juce::String& what)
{
    KorvaneLookAndFeel lookAndFeel;
    lookAndFeel.setTheme (theme);
    panel.setLookAndFeel (&lookAndFeel);
    KorvaneAudioProcessorEditor::applyDefaultTypeSizes (panel);
    panel.sendLookAndFeelChange();
    // As the editor's theme pass does: text already in a text editor takes the theme's colour.
    for (auto* child : panel.getChildren())
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            editor->applyColourToAllText (lookAndFeel.findColour (juce::TextEditor::textColourId), true);

    constexpr int margin = 16;
    juce::Image image (juce::Image::ARGB, panel.getWidth() + 2 * margin, panel.getHeight() + 2 * margin, true);
    {
        juce::Graphics g (image);
        g.fillAll (lookAndFeel.getPalette().windowBackground);
        g.setOrigin (margin, margin);
        panel.paintEntireComponent (g, true);
    }
    panel.setLookAndFeel (nullptr);

    kvane::test::writeGalleryPng (image, kvane::test::galleryName (what, theme));
}
} // namespace

class ServicePanelGallery : public UpdatesPanel
{
};

TEST_F (ServicePanelGallery, UpdatesPanelInEveryState)
{
    UpdateService service (configuration());
    ASSERT_TRUE (service.waitUntilIdle (10000));
    KorvaneUpdatesPanel panel (service);
    panel.setBounds (0, 0, 720, 500);
    const auto picture = [&] (const char* state, bool everyTheme = false) {
        panel.refresh();
        for (const int theme : galleryThemes)
            if (everyTheme || theme == 0)
                writePicture (panel, theme, juce::String ("panel-updates-") + state);
    };

    TestRoute stalled { 200, std::string (4000, ' ') };
    stalled.stallAfterBytes = 10;
    server.setRoute (manifestPath, stalled);
    service.requestCheck (true);
    ASSERT_TRUE (waitFor ([&] { return service.getStatus().checking; }));
    picture ("checking");
    service.cancel();
    ASSERT_TRUE (service.waitUntilIdle (5000));

    serveRelease ("1.0.5");
    service.requestCheck (true);
    ASSERT_TRUE (service.waitUntilIdle (20000));
    picture ("up-to-date");

    serveRelease ("1.0.6", "Korvane 1.0.6\n\n- Two new filter models in the CHARACTER page.\n- Faster preset browser search.\n"
                           "- The output meter holds peaks for one second.\n- Fixes for MIDI learn and the arpeggiator.");
    service.requestCheck (true);
    ASSERT_TRUE (service.waitUntilIdle (20000));
    picture ("available", true);

    auto partial = installerRoute();
    partial.stallAfterBytes = static_cast<long long> (installer.getSize() * 429 / 1000);
    server.setRoute (installerPath, partial);
    service.requestDownload();
    ASSERT_TRUE (waitFor ([&] { return service.getStatus().progress >= 0.428f; }));
    picture ("downloading");
    service.cancel();
    ASSERT_TRUE (service.waitUntilIdle (5000));

    server.setRoute (installerPath, TestRoute { 404, "" });
    service.requestDownload();
    ASSERT_TRUE (service.waitUntilIdle (20000));
    picture ("failed");

    server.setRoute (installerPath, installerRoute());
    service.requestDownload();
    ASSERT_TRUE (service.waitUntilIdle (20000));
    picture ("verified");

    // The notice of the same release.
    KorvaneUpdateNotice notice (service, {});
    notice.setBounds (0, 0, 580, 190);
    notice.announce ("1.0.6");
    for (const int theme : galleryThemes)
        writePicture (notice, theme, "panel-update-notice");
}

TEST (ServicePanelGalleryDiagnostics, DiagnosticsPanelInThreeThemes)
{
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false));
    KorvaneAudioProcessor processor;
    KorvaneDiagnosticsPanel panel (processor);
    panel.setBounds (0, 0, 660, 450);
    panel.showExportResult (true, false);
    for (const int theme : galleryThemes)
        writePicture (panel, theme, "panel-diagnostics");

    // Asking before a typed name, once ".zip" is put in, replaces a file (a
    // temporary folder's, never the user's).
    const auto folder = juce::File::createTempFile ("korvane-gallery-replace");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("Korvane support notes for the studio.zip").replaceWithText ("kept"));
    panel.setTargetChooser ([&folder] (const juce::String&, const juce::File&, std::function<void (const juce::File&)> onChosen) {
        onChosen (folder.getChildFile ("Korvane support notes for the studio.txt"));
    });
    panel.exportReport();
    ASSERT_TRUE (panel.isAskingToReplace());
    for (const int theme : galleryThemes)
        writePicture (panel, theme, "panel-diagnostics-replace");
    folder.deleteRecursively();
}
