#pragma once

// Run-time key material for the update tests: a P-256 signing key made fresh
// for each test process (no private key lives in the sources) and the
// manifests it signs.

#include <juce_core/juce_core.h>

#include <memory>

namespace kvane::test
{
class TestSigningKey
{
public:
    TestSigningKey();
    ~TestSigningKey();

    // X then Y, 128 lower-case hex digits.
    juce::String publicKeyHex() const { return publicHex; }
    // Base64 of the 64-byte r||s signature over the text's UTF-8 bytes.
    juce::String sign (const juce::String& payload) const;

private:
    struct Key;
    std::unique_ptr<Key> key;
    juce::String publicHex;
};

struct PayloadFields
{
    juce::var schema = 1;
    juce::String product = "Korvane";
    juce::String platform = "linux-x64";
    juce::String channel = "stable";
    juce::String version = "1.0.6";
    juce::String installerUrl; // derived from host, channel and version when empty
    juce::String sha256 = juce::String::repeatedString ("ab", 32);
    juce::var size = 1234;
    juce::String notes = "Fixes and improvements.";
};

juce::String makePayload (const PayloadFields& fields, const juce::String& updateHost);
juce::String makeEnvelope (const juce::String& keyId, const juce::String& payload, const juce::String& signature);

// SHA-256 of the bytes as 64 lower-case hex digits.
juce::String sha256Hex (const juce::MemoryBlock& data);
} // namespace kvane::test
