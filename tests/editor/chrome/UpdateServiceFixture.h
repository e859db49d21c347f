/*
 * Publishes signed releases to a local server for the update tests and reads back what the panel
 * shows. The server, the folder and the installer bytes are members, so each test gets its own,
 * and configuration() builds a service's settings from the first two. A test calls serveRelease()
 * before it asks for a check, waits for the service, then reads the panel through shown().
 */
#pragma once

// The update service of the panel tests and pictures, against an HTTPS server
// the test starts on 127.0.0.1 (its own certificate, trusted only by this
// process while the test runs) and a signing key made at run time.

#include "editor/chrome/KorvaneUpdatesPanel.h"
#include "services/ServiceTestFolders.h"
#include "services/UpdateTestSupport.h"
#include "ui/InterfaceLanguage.h"

#include <gtest/gtest.h>

namespace kvane::test::updates
{
inline const std::string installerPath = "/korvane/releases/stable/1.0.6/Korvane-1.0.6-Linux-x64.tar.gz";

inline juce::MemoryBlock installerBytes()
{
    juce::MemoryBlock block (200 * 1000);
    // The fixed seed gives the same bytes on every run, so the size and hash in the payload do not
    // change either.
    juce::Random random (77);
    for (size_t i = 0; i < block.getSize(); ++i)
        static_cast<char*> (block.getData())[i] = static_cast<char> (random.nextInt (256));
    return block;
}

template <typename Condition>
inline bool waitFor (Condition&& condition, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 10)
    {
        if (condition())
            return true;
        juce::Thread::sleep (10);
    }
    // One more look after the last sleep; with a timeoutMs of 0 it is the only one.
    return condition();
}
} // namespace kvane::test::updates

using namespace kvane::test::updates;

class UpdatesPanel : public ::testing::Test
{
public:
    using TestRoute = kvane::test::TestRoute;
    using UpdateConfiguration = kvane::services::distribution::UpdateConfiguration;

protected:
    void SetUp() override { ASSERT_TRUE (kvane::ui::setInterfaceLanguage ("en", false)); }

    // Declared before trust, which asks it for the certificate: members are built in this order
    // and destroyed in reverse.
    kvane::test::TestHttpsServer server;
    kvane::test::ScopedTestTrust trust { server.certificateFile() };
    juce::File folder = kvane::test::makeServiceTestFolder ("updates-panel");
    juce::MemoryBlock installer = installerBytes();

    UpdateConfiguration configuration() const { return testUpdateConfiguration (server, folder); }

    void serveRelease (const juce::String& version, const juce::String& notes = "Fixes and improvements.")
    {
        kvane::test::PayloadFields fields;
        fields.version = version;
        fields.notes = notes;
        // Hash and size come from the bytes installerRoute() sends, so a complete download agrees
        // with the signed payload.
        fields.sha256 = kvane::test::sha256Hex (installer);
        fields.size = static_cast<juce::int64> (installer.getSize());
        const auto payload = kvane::test::makePayload (fields, server.baseUrl());
        const auto manifest = kvane::test::makeEnvelope (keyId, payload, signingKey().sign (payload));
        // Only the manifest is routed; a test that downloads sets installerPath itself.
        server.setRoute (manifestPath, TestRoute { 200, manifest.toStdString() });
    }

    TestRoute installerRoute() const { return bytesRoute (installer); }

    // What the panel shows, in one line per aspect the user sees.
    struct Shown
    {
        juce::String status;
        bool checkEnabled, downloadEnabled, downloadVisible, showInstallerVisible, cancelVisible, laterEnabled,
            skipEnabled, automaticEnabled;
    };

    static Shown shown (KorvaneUpdatesPanel& panel)
    {
        panel.refresh();
        // Filled by position: eight bools in a row would swap without a compile error if this
        // order left that of Shown's fields.
        return { panel.statusLine.getText(),
                 panel.checkButton.isEnabled(),
                 panel.downloadButton.isEnabled(),
                 panel.downloadButton.isVisible(),
                 panel.showInstallerButton.isVisible(),
                 panel.cancelButton.isVisible(),
                 panel.laterButton.isEnabled(),
                 panel.skipButton.isEnabled(),
                 panel.automaticToggle.isEnabled() };
    }
};

