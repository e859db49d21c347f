// The update notice waits for ten quiet seconds on the editor's clock: any
// busy moment (here an open preset browser) starts the wait again, and a
// release is announced once.

#include "UpdateServiceFixture.h"

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"

using UpdateNoticeTiming = UpdatesPanel;

TEST_F (UpdateNoticeTiming, ShowsAfterTenQuietSecondsOnlyOncePerRelease)
{
    serveRelease ("1.0.6");
    auto service = std::make_shared<kvane::services::distribution::UpdateService> (configuration());
    service->requestCheck (true);
    ASSERT_TRUE (service->waitUntilIdle (20000));
    ASSERT_TRUE (service->getStatus().hasRelease);

    KorvaneAudioProcessor processor;
    processor.useUpdateService (service);
    std::unique_ptr<KorvaneAudioProcessorEditor> editor (
        dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded()));
    ASSERT_NE (editor, nullptr);
    ASSERT_TRUE (service->waitUntilIdle (20000)); // the editor's own daily check
    editor->setVisible (true);

    double now = 1000.0;
    editor->setStatusClock ([&now] { return now; });
    auto* notice = editor->getUpdateNotice();
    ASSERT_NE (notice, nullptr);

    const struct
    {
        double at;
        bool browserOpen;
        bool shown;
    } steps[] = {
        { 1000.0 + 9999.0, false, false },  // not yet ten seconds
        { 1000.0 + 5000.0, true, false },   // the user is browsing: the wait starts again at 6,000
        { 6000.0 + 9999.0, false, false },
        { 6000.0 + 10000.0, false, true },
    };
    for (const auto& step : steps)
    {
        now = step.at;
        editor->setPresetBrowserVisible (step.browserOpen);
        editor->refreshServicePanels();
        EXPECT_EQ (notice->isVisible(), step.shown) << step.at;
    }
    EXPECT_TRUE ((notice->title.getText() + notice->message.getText()).contains ("1.0.6"));

    // Dismissed, it stays away however long the editor is quiet.
    notice->setVisible (false);
    now += 60000.0;
    editor->refreshServicePanels();
    EXPECT_FALSE (notice->isVisible());

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
