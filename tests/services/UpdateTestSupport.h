#pragma once

// What the update service's tests share: the signing key made at run time,
// the manifest's place on the test's own HTTPS server on 127.0.0.1, and a
// configuration of an installed 1.0.5 on the stable channel against it.

#include "services/TestHttpsServer.h"
#include "services/TestSigning.h"
#include "services/distribution/UpdateService.h"

#include <string>

namespace kvane::test::updates
{
constexpr const char* keyId = "korvane-test-key-0001";
inline const std::string manifestPath = "/korvane/updates/stable/linux-x64.json";

inline kvane::test::TestSigningKey& signingKey()
{
    static kvane::test::TestSigningKey key;
    return key;
}

// Settings live in folder; the startup lock is waited for only briefly.
inline kvane::services::distribution::UpdateConfiguration testUpdateConfiguration (const kvane::test::TestHttpsServer& server,
                                                                                   const juce::File& folder)
{
    kvane::services::distribution::UpdateConfiguration c;
    c.installedVersion = "1.0.5";
    c.keyId = keyId;
    c.publicKeyHex = signingKey().publicKeyHex();
    c.channel = "stable";
    c.settingsFolder = folder;
    c.updateHost = server.baseUrl();
    c.limits.startupLockWaitMs = 200;
    return c;
}

// A 200 answer carrying the bytes (an installer).
inline kvane::test::TestRoute bytesRoute (const juce::MemoryBlock& bytes)
{
    return kvane::test::TestRoute { 200, std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()) };
}
} // namespace kvane::test::updates
