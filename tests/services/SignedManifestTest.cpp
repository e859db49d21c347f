/*
 * Checks how a signed update manifest is accepted or refused. Test fields become a payload text,
 * the text is signed, and both go into an envelope that parseSignedManifest() compares with the
 * expected key, channel and host. Each refusal has its own error text, so a test proves not only
 * that a manifest is refused but at which stage: envelope, signature, target or release details.
 * Faulty payloads are signed with the right key, so they get past the signature and reach the
 * later checks.
 */
#include "services/TestSigning.h"
#include "services/distribution/SignedManifest.h"

#include <gtest/gtest.h>

using namespace kvane::services::distribution;
using kvane::test::PayloadFields;

namespace
{
constexpr const char* host = "https://updates.example.test";
constexpr const char* keyId = "korvane-test-key-0001";

// Made on first use and then shared, so the expected public key and the signatures always belong
// to the same pair.
kvane::test::TestSigningKey& signingKey()
{
    static kvane::test::TestSigningKey key;
    return key;
}

ManifestExpectations expectations()
{
    return { keyId, signingKey().publicKeyHex(), "stable", host };
}

// The signature covers the exact payload text, so the very same string has to go into the
// envelope.
juce::String signedManifest (const PayloadFields& fields)
{
    const auto payload = kvane::test::makePayload (fields, host);
    return kvane::test::makeEnvelope (keyId, payload, signingKey().sign (payload));
}

// Returns the error text, empty for an accepted manifest. It also checks on every call that a
// release comes back exactly when there is no error.
juce::String errorFor (const juce::String& manifest)
{
    juce::String error;
    const auto release = parseSignedManifest (manifest, expectations(), error);
    EXPECT_EQ (release.has_value(), error.isEmpty());
    return error;
}

const juce::String invalidDetails = "Update information contains invalid release details.";
const juce::String wrongTarget = "This update is for a different product, platform or release channel.";
const juce::String badSignature = "Update signature could not be verified. Nothing was downloaded.";
const juce::String unrecognised = "Unrecognised update information.";
} // namespace

TEST (SignedManifest, GoodManifestGivesTheRelease)
{
    PayloadFields fields;
    // 1 GiB, the largest size accepted; the field tests below show that one byte more is refused.
    fields.size = juce::int64 (1073741824);
    // Starts with old text to show that a successful parse clears it.
    juce::String error = "stale";
    const auto release = parseSignedManifest (signedManifest (fields), expectations(), error);
    ASSERT_TRUE (release.has_value()) << error;
    EXPECT_TRUE (error.isEmpty());
    EXPECT_EQ (release->version, "1.0.6");
    EXPECT_EQ (release->channel, "stable");
    EXPECT_EQ (release->installerUrl, juce::String (host) + "/korvane/releases/stable/1.0.6/Korvane-1.0.6-Linux-x64.tar.gz");
    EXPECT_EQ (release->sha256, fields.sha256);
    EXPECT_EQ (release->size, 1073741824);
    EXPECT_EQ (release->notes, "Fixes and improvements.");
}

TEST (SignedManifest, EnvelopeAndSignatureFailures)
{
    const auto payload = kvane::test::makePayload ({}, host);
    const auto signature = signingKey().sign (payload);
    kvane::test::TestSigningKey otherKey;

    // One changed character of the payload breaks the signature.
    auto tampered = payload.replace ("Fixes", "Fixed");
    // Makes sure the replacement found its word; otherwise the unchanged payload would carry a
    // valid signature.
    ASSERT_NE (tampered, payload);

    EXPECT_EQ (errorFor (kvane::test::makeEnvelope (keyId, tampered, signature)), badSignature);
    EXPECT_EQ (errorFor (kvane::test::makeEnvelope (keyId, payload, otherKey.sign (payload))), badSignature);
    // Payload and signature are good here, so the error shows that an unknown key id is refused as
    // such and not reported as a bad signature.
    EXPECT_EQ (errorFor (kvane::test::makeEnvelope ("another-key", payload, signature)), unrecognised);
    EXPECT_EQ (errorFor ("not json"), unrecognised);
    EXPECT_EQ (errorFor ("[1]"), unrecognised);
    EXPECT_EQ (errorFor (kvane::test::makeEnvelope (keyId, payload, signature).replace ("\"schema\": 1", "\"schema\": 2")),
               unrecognised);
    // The payload is a JSON object instead of a string. The signature is made over text, so there
    // would be no exact bytes to verify.
    EXPECT_EQ (errorFor ("{\"schema\":1,\"keyId\":\"" + juce::String (keyId) + "\",\"payload\":{},\"signature\":\""
                         + signature + "\"}"),
               unrecognised);

    juce::String error;
    auto huge = kvane::test::makeEnvelope (keyId, payload, signature);
    // Pads to 65537 characters, one more than 64 KiB. Trailing spaces leave the JSON valid, so the
    // length is the only thing wrong.
    huge << juce::String::repeatedString (" ", 65537 - huge.length());
    EXPECT_FALSE (parseSignedManifest (huge, expectations(), error).has_value());
    EXPECT_EQ (error, "Update information is too large.");
}

TEST (SignedManifest, PayloadMustBeForThisProductPlatformAndChannel)
{
    auto forBeta = PayloadFields {};
    forBeta.channel = "beta";
    auto otherProduct = PayloadFields {};
    otherProduct.product = "Other";
    auto windows = PayloadFields {};
    windows.platform = "windows-x64";
    auto schema2 = PayloadFields {};
    schema2.schema = 2;

    // Each variant differs from the default fields in one value and is properly signed, so that
    // value alone causes the refusal.
    for (const auto& fields : { forBeta, otherProduct, windows, schema2 })
        EXPECT_EQ (errorFor (signedManifest (fields)), wrongTarget);
}

TEST (SignedManifest, ReleaseDetailsAreCheckedFieldByField)
{
    // Ends with a slash, so the "double slash" case gets its second one from its own text. The
    // "dot dot" case would resolve to the right folder and is still refused.
    const juce::String base = juce::String (host) + "/korvane/releases/stable/1.0.6/";
    const struct
    {
        const char* what;
        // Changes one thing in otherwise good fields. The "invalid version" case also adapts the
        // URL, so that the two agree and only the version's form is wrong. The upper-case hash has
        // the right 64 digits, while the short one has 62.
        std::function<void (PayloadFields&)> change;
    } cases[] = {
        { "other path", [&] (PayloadFields& f) { f.installerUrl = juce::String (host) + "/other/Korvane-1.0.6-Linux-x64.tar.gz"; } },
        { "other version", [&] (PayloadFields& f) { f.installerUrl = juce::String (host) + "/korvane/releases/stable/1.0.7/Korvane-1.0.7-Linux-x64.tar.gz"; } },
        { "dot dot", [&] (PayloadFields& f) { f.installerUrl = base + "../1.0.6/Korvane-1.0.6-Linux-x64.tar.gz"; } },
        { "query", [&] (PayloadFields& f) { f.installerUrl = base + "Korvane-1.0.6-Linux-x64.tar.gz?x=1"; } },
        { "double slash", [&] (PayloadFields& f) { f.installerUrl = base + "/Korvane-1.0.6-Linux-x64.tar.gz"; } },
        { "other host", [&] (PayloadFields& f) { f.installerUrl = "https://evil.test/korvane/releases/stable/1.0.6/Korvane-1.0.6-Linux-x64.tar.gz"; } },
        { "upper-case sha", [] (PayloadFields& f) { f.sha256 = juce::String::repeatedString ("AB", 32); } },
        { "short sha", [] (PayloadFields& f) { f.sha256 = juce::String::repeatedString ("ab", 31); } },
        { "size zero", [] (PayloadFields& f) { f.size = 0; } },
        { "size too large", [] (PayloadFields& f) { f.size = juce::int64 (1073741825); } },
        { "size as text", [] (PayloadFields& f) { f.size = "1234"; } },
        { "size as fraction", [] (PayloadFields& f) { f.size = 12.5; } },
        { "invalid version", [] (PayloadFields& f) { f.version = "1.0"; f.installerUrl = "https://updates.example.test/korvane/releases/stable/1.0/Korvane-1.0-Linux-x64.tar.gz"; } },
        { "long notes", [] (PayloadFields& f) { f.notes = juce::String::repeatedString ("n", 8001); } },
    };
    for (const auto& c : cases)
    {
        // Fresh fields for each case, so no change carries over into the next one.
        PayloadFields fields;
        c.change (fields);
        EXPECT_EQ (errorFor (signedManifest (fields)), invalidDetails) << c.what;
    }
}

TEST (SignedManifest, Base64IsDecodedStrictly)
{
    // Four characters carry 24 bits, or three bytes; each "=" at the end takes one byte away.
    EXPECT_EQ (decodeBase64Strict ("TWFu")->size(), 3u);
    EXPECT_EQ (decodeBase64Strict ("TWE=")->size(), 2u);
    EXPECT_EQ (decodeBase64Strict ("TQ==")->size(), 1u);
    const auto decoded = decodeBase64Strict ("+/+/");
    ASSERT_TRUE (decoded.has_value());
    // "+" is 62 and "/" is 63, so the bits begin 111110 111111 and the first eight are 11111011,
    // which is 0xfb.
    EXPECT_EQ ((*decoded)[0], 0xfb);

    // On leftover bits: in "TR==" the R is 17, or 010001, and its low four bits belong to no byte,
    // so they must be zero as in "TQ==". In "TWF=" the F is 5, or 000101, and its low two bits
    // must be zero.
    const char* refused[] = {
        "",          // empty
        "TWF",       // not a multiple of 4
        "TW=u",      // "=" inside a group
        "TQ=a",      // "=" in third place needs one in fourth
        "TQ==TWFu",  // padding before the last group
        "TR==",      // leftover bits before "=="
        "TWF=",      // leftover bits before "="
        "TWF-",      // URL alphabet
        "TW u",      // space
        "====",
    };
    for (const auto* text : refused)
        EXPECT_FALSE (decodeBase64Strict (text).has_value()) << text;
}

TEST (SignedManifest, SignatureTextMustBeCanonicalEvenWhenItsBytesWouldVerify)
{
    const auto payload = kvane::test::makePayload ({}, host);
    const auto signature = signingKey().sign (payload); // 64 bytes: 88 characters ending in "=="
    ASSERT_TRUE (signature.endsWith ("=="));

    // Setting the ignored low bits of the last data character keeps the bytes
    // but breaks the canonical form.
    const juce::String alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // The character before "==" holds two real bits and four ignored ones. In canonical text its
    // value is therefore 0, 16, 32 or 48, and setting the lowest bit always gives a different
    // character, such as Q (16) becoming R (17).
    const int last = alphabet.indexOfChar (signature[signature.length() - 3]);
    const auto loose = signature.substring (0, signature.length() - 3) + juce::String::charToString (alphabet[last | 1])
                       + "==";
    ASSERT_NE (loose, signature);
    EXPECT_EQ (errorFor (kvane::test::makeEnvelope (keyId, payload, loose)), badSignature);
    // The counterpart: the same envelope with the untouched signature is accepted, so the changed
    // character alone caused the refusal above.
    EXPECT_EQ (errorFor (kvane::test::makeEnvelope (keyId, payload, signature)), "");

    // Payload and signature are good in all four calls, so each refusal comes from the key id or
    // the public key: an empty id, a key one byte short, and text that is not hex are among them.
    EXPECT_FALSE (verifyPayloadSignature (payload, signature, "", signingKey().publicKeyHex()));
    EXPECT_FALSE (verifyPayloadSignature (payload, signature, keyId, signingKey().publicKeyHex().substring (2)));
    EXPECT_FALSE (verifyPayloadSignature (payload, signature, keyId, juce::String::repeatedString ("zz", 64)));
    EXPECT_FALSE (verifyPayloadSignature (payload, signature, keyId, juce::String::repeatedString ("00", 64)));
}
