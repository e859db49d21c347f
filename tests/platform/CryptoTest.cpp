/*
 * Runs the platform's SHA-256 and P-256 signature check on small inputs. Digests are compared as
 * lowercase hex, both from one-shot calls and from a hasher fed in pieces. The signature test
 * signs with a test key, turns the Base64 signature and hex keys into raw 64-byte arrays, then
 * expects one success and a refusal for each single change to message, signature or key.
 */
#include "platform/Crypto.h"
#include "services/TestSigning.h"
#include "services/distribution/SignedManifest.h"

#include <gtest/gtest.h>

using namespace kvane::platform;

namespace
{
juce::String hex (const Sha256Digest& d)
{
    return juce::String::toHexString (d.data(), 32, 0).toLowerCase();
}

// Takes two hex digits per byte, so text must hold 128: characters 0 and 1 fill out[0], 126 and
// 127 fill out[63].
void hexToBytes (const juce::String& text, std::uint8_t (&out)[64])
{
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<std::uint8_t> (text.substring (i * 2, i * 2 + 2).getHexValue32());
}
} // namespace

TEST (Sha256, KnownDigestsWholeAndInChunks)
{
    Sha256Digest d {};
    ASSERT_TRUE (computeSha256 ("", 0, d));
    EXPECT_EQ (hex (d), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ASSERT_TRUE (computeSha256 ("abc", 3, d));
    EXPECT_EQ (hex (d), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    Sha256Hasher hasher;
    const std::string million (1000000, 'a');
    // The last piece is a short one: fifteen of 65536 bytes leave 16960 of the million.
    for (std::size_t at = 0; at < million.size(); at += 65536)
        ASSERT_TRUE (hasher.update (million.data() + at, std::min<std::size_t> (65536, million.size() - at)));
    ASSERT_TRUE (hasher.finish (d));
    EXPECT_EQ (hex (d), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST (EcdsaP256, VerifiesOnlyTheSignedMessageUnderItsKey)
{
    kvane::test::TestSigningKey key, other;
    const juce::String message = "{\"schema\":1}";
    const auto signature = kvane::services::distribution::decodeBase64Strict (key.sign (message));
    // Must stop the test here, since the copy below would overrun sig with a longer signature.
    ASSERT_TRUE (signature && signature->size() == 64);
    std::uint8_t sig[64];
    std::copy (signature->begin(), signature->end(), sig);

    std::uint8_t publicKey[64], otherKey[64];
    hexToBytes (key.publicKeyHex(), publicKey);
    hexToBytes (other.publicKeyHex(), otherKey);

    const auto bytes = message.toStdString();
    EXPECT_TRUE (verifySignature (bytes.data(), bytes.size(), sig, publicKey));
    EXPECT_FALSE (verifySignature (bytes.data(), bytes.size() - 1, sig, publicKey));
    EXPECT_FALSE (verifySignature (bytes.data(), bytes.size(), sig, otherKey));

    std::uint8_t flipped[64];
    std::copy (sig, sig + 64, flipped);
    // One bit in the second 32 bytes is enough to spoil the signature.
    flipped[40] ^= 1;
    EXPECT_FALSE (verifySignature (bytes.data(), bytes.size(), flipped, publicKey));

    // A point that is not on the curve is refused, not trusted.
    std::uint8_t offCurve[64];
    std::copy (publicKey, publicKey + 64, offCurve);
    offCurve[63] ^= 1;
    EXPECT_FALSE (verifySignature (bytes.data(), bytes.size(), sig, offCurve));
}
