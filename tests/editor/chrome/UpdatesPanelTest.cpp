// The UPDATES panel and the update notice against the real update service,
// which talks to an HTTPS server this test starts on 127.0.0.1 (its own
// certificate, trusted only by this process while the test runs).

#include "editor/chrome/KorvaneUpdateNotice.h"
#include "editor/chrome/UpdateServiceFixture.h"
#include "editor/chrome/UpdateStatusText.h"
#include "services/distribution/UpdateService.h"
#include "services/distribution/UpdateStatusTexts.h"
#include "ui/InterfaceLanguage.h"
#include "ui/Translate.h"

#include <gtest/gtest.h>

using namespace kvane::services::distribution;
using namespace kvane::test::updates;

// One service and one panel go through all the steps, and the steps build on each other: the
// downloads fetch the release that the 1.0.6 check found, so they cannot move ahead of it. Buttons
// are pressed by calling onClick directly, and each state is read only once the service has
// reached it.
TEST_F (UpdatesPanel, FollowsTheServiceThroughEveryState)
{
    const juce::String failureEnding = statusTexts::failureSuffix;
    const juce::String placeholder = "Release notes will appear here when a newer verified release is available.";

    UpdateService service (configuration());
    ASSERT_TRUE (service.waitUntilIdle (10000));
    KorvaneUpdatesPanel panel (service);
    panel.setBounds (0, 0, 720, 500);
    EXPECT_EQ (panel.getComponentID(), "updates.panel");
    EXPECT_EQ (panel.versionLine.getText(), "Installed: 1.0.5  /  stable");
    EXPECT_EQ (panel.notes.getText(), placeholder);

    // Checking: a server that stops after a few bytes keeps the check running.
    TestRoute stalled { 200, std::string (4000, ' ') };
    stalled.stallAfterBytes = 10;
    server.setRoute (manifestPath, stalled);
    panel.checkButton.onClick();
    // waitUntilIdle() would not do here: the check has to be still running when the panel is read,
    // so the test polls for the flag instead.
    ASSERT_TRUE (waitFor ([&] { return service.getStatus().checking; }));
    {
        const auto s = shown (panel);
        EXPECT_EQ (s.status, "Checking for updates...");
        EXPECT_FALSE (s.checkEnabled);
        EXPECT_FALSE (s.downloadEnabled);
        EXPECT_TRUE (s.cancelVisible);
    }
    panel.cancelButton.onClick();
    ASSERT_TRUE (service.waitUntilIdle (5000));
    EXPECT_EQ (shown (panel).status, "Cancelled. Your installed version has not changed.");

    // Up to date: nothing to postpone or skip, the placeholder stays.
    serveRelease ("1.0.5");
    // serveRelease() has replaced the stalled manifest route, so this check can run to its end.
    panel.checkButton.onClick();
    ASSERT_TRUE (service.waitUntilIdle (20000));
    {
        const auto s = shown (panel);
        EXPECT_EQ (s.status, "You are up to date (1.0.5).");
        EXPECT_TRUE (s.checkEnabled);
        EXPECT_FALSE (s.downloadEnabled);
        EXPECT_TRUE (s.downloadVisible);
        EXPECT_FALSE (s.cancelVisible);
        EXPECT_FALSE (s.laterEnabled);
        EXPECT_FALSE (s.skipEnabled);
        EXPECT_EQ (panel.notes.getText(), placeholder);
    }

    // Update available, with the release's notes.
    serveRelease ("1.0.6", "New filters.\nFaster start.");
    panel.checkButton.onClick();
    ASSERT_TRUE (service.waitUntilIdle (20000));
    {
        const auto s = shown (panel);
        EXPECT_EQ (s.status, "A verified update is available.");
        EXPECT_EQ (panel.versionLine.getText(), "Installed: 1.0.5  /  stable    Available: 1.0.6");
        EXPECT_EQ (panel.notes.getText(), "New filters.\nFaster start.");
        EXPECT_TRUE (s.downloadEnabled);
        EXPECT_TRUE (s.laterEnabled);
        EXPECT_TRUE (s.skipEnabled);
    }

    // Downloading: the server stops at 42.9 % of the signed size.
    auto partial = installerRoute();
    // 200,000 * 429 / 1000 gives 85,800 bytes. The multiplication comes first because 429 / 1000
    // alone is 0 in integers.
    partial.stallAfterBytes = static_cast<long long> (installer.getSize() * 429 / 1000);
    server.setRoute (installerPath, partial);
    panel.downloadButton.onClick();
    // The server stops at 85,800 / 200,000 = 0.429, and the limit lies just below it, so that
    // float rounding cannot keep the wait from ending.
    ASSERT_TRUE (waitFor ([&] { return service.getStatus().progress >= 0.428f; }));
    {
        const auto s = shown (panel);
        // The percentage is cut, not rounded: 42.9 would round to 43.
        EXPECT_EQ (s.status, "Downloading installer. You can continue using Korvane.  42%");
        EXPECT_FALSE (s.checkEnabled);
        EXPECT_FALSE (s.downloadEnabled);
        EXPECT_TRUE (s.cancelVisible);
    }
    panel.cancelButton.onClick();
    ASSERT_TRUE (service.waitUntilIdle (5000));

    // Failed: the refusal shows as the service's sentence; the panel is usable again.
    server.setRoute (installerPath, TestRoute { 404, "" });
    // The cancelled download left the release known, so DOWNLOAD works again without a new check.
    panel.downloadButton.onClick();
    ASSERT_TRUE (service.waitUntilIdle (20000));
    {
        const auto s = shown (panel);
        // The ending comes from the service's own constant, so the test follows a change of its
        // wording.
        EXPECT_EQ (s.status, "Could not download the installer." + failureEnding);
        EXPECT_TRUE (s.checkEnabled);
        EXPECT_TRUE (s.downloadEnabled);
        EXPECT_FALSE (s.cancelVisible);
    }

    // Verified: SHOW INSTALLER takes DOWNLOAD INSTALLER's place.
    server.setRoute (installerPath, installerRoute());
    panel.downloadButton.onClick();
    ASSERT_TRUE (service.waitUntilIdle (20000));
    {
        const auto s = shown (panel);
        EXPECT_TRUE (s.status.startsWith ("Installer verified and saved.")) << s.status;
        EXPECT_TRUE (s.showInstallerVisible);
        EXPECT_FALSE (s.downloadVisible);
        // Both buttons share one rectangle, so showing one in place of the other moves nothing
        // else in the panel.
        EXPECT_EQ (panel.showInstallerButton.getBounds(), panel.downloadButton.getBounds());
    }
}

// The check ends while the interface is English and the language changes afterwards, so refresh()
// has to translate a status the service already holds. The German wording is not spelled out: the
// test asks that the English text is gone and that the version number is still there.
TEST_F (UpdatesPanel, StatusSentencesAreShownInTheInterfaceLanguage)
{
    serveRelease ("1.0.5");
    UpdateService service (configuration());
    service.requestCheck (true);
    ASSERT_TRUE (service.waitUntilIdle (20000));
    KorvaneUpdatesPanel panel (service);

    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    panel.refresh();
    const auto status = panel.statusLine.getText();
    const auto version = panel.versionLine.getText();
    // English is restored before the expectations, so a failing one cannot leave the tests that
    // follow in German.
    kvane::ui::setInterfaceLanguage ("en", false);

    EXPECT_NE (status, "You are up to date (1.0.5).");
    EXPECT_TRUE (status.contains ("1.0.5")) << status;
    EXPECT_FALSE (version.startsWith ("Installed:")) << version;
    EXPECT_TRUE (version.contains ("1.0.5  /  stable")) << version;
}

TEST_F (UpdatesPanel, UnconfiguredBuildOffersNoCheck)
{
    auto c = configuration();
    // Without its first hex digit the key is one character short. Nothing else in the
    // configuration changes, so the key alone makes the service count as not configured.
    c.publicKeyHex = c.publicKeyHex.substring (1);
    UpdateService service (c);
    ASSERT_TRUE (service.waitUntilIdle (5000));
    KorvaneUpdatesPanel panel (service);
    const auto s = shown (panel);
    EXPECT_FALSE (s.checkEnabled);
    EXPECT_FALSE (s.automaticEnabled);
    // Only the start is compared, because the sentence goes on with a web address.
    EXPECT_TRUE (s.status.startsWith ("Updates are not configured in this build. Visit ")) << s.status;
}

// The three buttons all hide the panel and stop the notice for this release, but each saves
// something different: LATER a time, SKIP VERSION the skipped version, CLOSE the version whose
// notice was seen. Each case also checks that the other two values stay unset.
TEST_F (UpdatesPanel, ClosingActionsRecordTheChoiceAndHideThePanel)
{
    // 24 hours in milliseconds: 24 * 3,600 * 1,000.
    constexpr juce::int64 day = 86400000;
    const struct
    {
        const char* what;
        // A pointer to member, so that one loop can press a different button on the new panel of
        // each round.
        juce::TextButton KorvaneUpdatesPanel::*button;
        juce::int64 remindFor; // 0: not postponed
        juce::String skipped, acknowledged;
    } cases[] = {
        { "LATER (24H)", &KorvaneUpdatesPanel::laterButton, day, {}, {} },
        { "SKIP VERSION", &KorvaneUpdatesPanel::skipButton, 0, "1.0.6", {} },
        { "CLOSE", &KorvaneUpdatesPanel::closeButton, 0, {}, "1.0.6" },
    };
    serveRelease ("1.0.6");
    for (const auto& c : cases)
    {
        // The choices are kept in this file. It goes before the service is created, or the last
        // round's choice would count in this one.
        folder.getChildFile ("settings.json").deleteFile();
        UpdateService service (configuration());
        service.requestCheck (true);
        ASSERT_TRUE (service.waitUntilIdle (20000)) << c.what;
        KorvaneUpdatesPanel panel (service);
        panel.setVisible (true);

        // Taken before the click, so the difference below is the postponement plus the short time
        // the click took; the tolerance of 60,000 ms covers that.
        const auto now = juce::Time::currentTimeMillis();
        (panel.*c.button).onClick();
        // The file is read from disk below, so the service has to finish its work first.
        ASSERT_TRUE (service.waitUntilIdle (5000));
        EXPECT_FALSE (panel.isVisible()) << c.what;

        const auto saved = juce::JSON::parse (folder.getChildFile ("settings.json"));
        // A property the file does not hold reads as a void var, which gives 0 here and an empty
        // string below, so an absent value passes as unset.
        const auto remindUntil = static_cast<juce::int64> (saved["remindUntil"]);
        if (c.remindFor > 0)
            EXPECT_NEAR ((double) (remindUntil - now), (double) c.remindFor, 60000.0) << c.what;
        else
            EXPECT_EQ (remindUntil, 0) << c.what;
        EXPECT_EQ (saved["skippedVersion"].toString(), c.skipped) << c.what;
        EXPECT_EQ (saved["noticeVersion"].toString(), c.acknowledged) << c.what;
        EXPECT_FALSE (service.claimNotice()) << c.what; // the notice does not come back for this release now
    }
}

// On the notice, LATER and CLOSE do the same thing: they postpone. This differs from the panel,
// whose CLOSE records the version as seen and sets no time. VIEW runs the callback and saves no
// postponement.
TEST_F (UpdatesPanel, NoticeCloseButtonPostponesLikeRemindLater)
{
    serveRelease ("1.0.6");
    for (const auto* which : { "later", "close", "view" })
    {
        folder.getChildFile ("settings.json").deleteFile();
        UpdateService service (configuration());
        service.requestCheck (true);
        ASSERT_TRUE (service.waitUntilIdle (20000));

        // Declared before the notice, whose callback holds a reference to it.
        int viewed = 0;
        KorvaneUpdateNotice notice (service, [&viewed] { ++viewed; });
        EXPECT_EQ (notice.getComponentID(), "updates.notice");
        notice.announce ("1.0.6");
        EXPECT_EQ (notice.title.getText(), "Korvane 1.0.6 is available");
        notice.setVisible (true);

        const auto now = juce::Time::currentTimeMillis();
        const juce::String button (which);
        (button == "later" ? notice.laterButton : button == "close" ? notice.closeButton : notice.viewButton).onClick();
        ASSERT_TRUE (service.waitUntilIdle (5000));
        EXPECT_FALSE (notice.isVisible()) << which;

        const auto saved = juce::JSON::parse (folder.getChildFile ("settings.json"));
        if (button == "view")
        {
            EXPECT_EQ (viewed, 1);
            // VIEW hides the notice but settles nothing, so the release still counts as one to
            // announce.
            EXPECT_TRUE (service.getStatus().showNotice);
        }
        else
        {
            EXPECT_EQ (viewed, 0) << which;
            // 604,800,000 ms is seven days (7 * 86,400,000), against the 24 hours of the panel's
            // LATER.
            EXPECT_NEAR ((double) (static_cast<juce::int64> (saved["remindUntil"]) - now), 604800000.0, 60000.0) << which;
            EXPECT_FALSE (service.getStatus().showNotice) << which;
        }
    }
}

// A plain TEST, since turning one text into another needs no server or folder. The fixture's
// SetUp() does not run here, so the test sets the language itself. It gathers every German result
// first and judges them after English is back.
TEST (UpdateStatusText, EverySentenceOfTheServiceIsTranslated)
{
    ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("de", false));
    // A sentence that comes back unchanged counts as untranslated; collecting them lets one
    // failure name them all.
    juce::StringArray untranslated;
    for (const auto& sentence : kvane::editor::knownUpdateSentences())
        if (kvane::editor::localiseUpdateStatus (sentence) == sentence)
            untranslated.add (sentence);
    // A failure: cause and ending each translated, joined by one space.
    const auto failure = kvane::editor::localiseUpdateStatus (
        juce::String ("Could not reach the update server.") + statusTexts::failureSuffix);
    // This sentence carries a version number, so it cannot be looked up whole: the text around
    // 1.0.5 is translated and the number is kept.
    const auto upToDate = kvane::editor::localiseUpdateStatus (statusTexts::upToDate ("1.0.5"));
    const auto unconfigured = kvane::editor::localiseUpdateStatus (statusTexts::notConfigured());
    // An unknown sentence has to pass through as it is, so that the user still reads something.
    const auto unknown = kvane::editor::localiseUpdateStatus ("Something the service never says.");
    const auto cause = kvane::ui::translate ("Could not reach the update server.");
    kvane::ui::setInterfaceLanguage ("en", false);

    EXPECT_TRUE (untranslated.isEmpty()) << untranslated.joinIntoString (" | ");
    EXPECT_TRUE (failure.startsWith (cause + " ")) << failure;
    // The cause is checked above; this shows that the ending did not stay English behind it.
    EXPECT_FALSE (failure.contains ("Try again later")) << failure;
    EXPECT_TRUE (upToDate.contains ("1.0.5") && ! upToDate.startsWith ("You are")) << upToDate;
    EXPECT_TRUE (unconfigured.contains (makerWebAddress) && ! unconfigured.startsWith ("Updates are")) << unconfigured;
    EXPECT_EQ (unknown, "Something the service never says.");

    // In English every sentence comes back exactly as the service wrote it.
    for (const juce::String& text : { juce::String (statusTexts::upToDate ("1.0.5")), statusTexts::notConfigured(),
                                      juce::String ("Update connection was interrupted.") + statusTexts::failureSuffix })
        EXPECT_EQ (kvane::editor::localiseUpdateStatus (text), text);
}
