#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace kvane::services::distribution
{
// A release that passed every test of the signed manifest.
struct UpdateRelease
{
    juce::String version;
    juce::String channel;
    juce::String installerUrl;
    juce::String sha256;
    juce::String notes;
    juce::int64 size = 0;
};

constexpr juce::int64 maxManifestBytes = 65536;
constexpr juce::int64 maxInstallerBytes = 1073741824;
constexpr int maxReleaseNotesCharacters = 8000;
constexpr int maxInstallerUrlCharacters = 512;

// updateHost is the HTTPS scheme and host, e.g. "https://updates.example.com".
juce::String manifestUrl (const juce::String& updateHost, const juce::String& channel);
juce::String installerUrlFor (const juce::String& updateHost, const juce::String& channel, const juce::String& version);
juce::String installerFileNameFor (const juce::String& version);

// Standard-alphabet Base64 with every padding rule enforced; nullopt on any
// deviation.
std::optional<std::vector<std::uint8_t>> decodeBase64Strict (const juce::String& text);

// The payload's UTF-8 bytes verified against the 64-byte r||s signature with
// the configured key.
bool verifyPayloadSignature (const juce::String& payload, const juce::String& signatureBase64,
                             const juce::String& keyId, const juce::String& publicKeyHex);

struct ManifestExpectations
{
    juce::String keyId;
    juce::String publicKeyHex;
    juce::String channel;
    juce::String updateHost;
};

// Checks envelope, signature, payload and release details in that order; on
// failure returns nullopt and sets error to the user-facing sentence.
std::optional<UpdateRelease> parseSignedManifest (const juce::String& text, const ManifestExpectations& expected,
                                                  juce::String& error);
} // namespace kvane::services::distribution
