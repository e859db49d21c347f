/*
 * Makes signed update manifests for tests. A fresh key signs a payload's text, and the payload,
 * signature and key id are then wrapped in an outer JSON envelope. The payload must go into the
 * envelope as exactly the text that was signed, since any reformatting would break the signature.
 */
#include "services/TestSigning.h"

#include "platform/Crypto.h"
#include "services/distribution/SignedManifest.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>

namespace kvane::test
{
struct TestSigningKey::Key
{
    EVP_PKEY* pkey = nullptr;
    ~Key() { EVP_PKEY_free (pkey); }
};

TestSigningKey::TestSigningKey() : key (std::make_unique<Key>())
{
    key->pkey = EVP_EC_gen ("P-256");
    unsigned char point[65] {};
    size_t length = 0;
    EVP_PKEY_get_octet_string_param (key->pkey, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof (point), &length);
    // An uncompressed P-256 point is the byte 0x04, then 32 bytes each of X and Y; the hex below
    // leaves out that prefix.
    jassert (length == 65 && point[0] == 0x04);
    publicHex = juce::String::toHexString (point + 1, 64, 0).toLowerCase();
}

TestSigningKey::~TestSigningKey() = default;

// OpenSSL produces a DER signature of varying length, so it is taken apart and written again as
// two fixed 32-byte numbers.
juce::String TestSigningKey::sign (const juce::String& payload) const
{
    const auto bytes = payload.toStdString();
    unsigned char der[128];
    // Holds the buffer's capacity going in and the signature's real length coming out. A P-256
    // signature needs at most 72 bytes in DER.
    size_t derLength = sizeof (der);

    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestSignInit (context, nullptr, EVP_sha256(), nullptr, key->pkey);
    EVP_DigestSign (context, der, &derLength, reinterpret_cast<const unsigned char*> (bytes.data()), bytes.size());
    EVP_MD_CTX_free (context);

    const unsigned char* cursor = der;
    ECDSA_SIG* sig = d2i_ECDSA_SIG (nullptr, &cursor, static_cast<long> (derLength));
    unsigned char raw[64] {};
    // Padding keeps r and s at fixed offsets: a value of only 31 bytes gets one leading zero byte.
    BN_bn2binpad (ECDSA_SIG_get0_r (sig), raw, 32);
    BN_bn2binpad (ECDSA_SIG_get0_s (sig), raw + 32, 32);
    ECDSA_SIG_free (sig);
    return juce::Base64::toBase64 (raw, sizeof (raw));
}

juce::String makePayload (const PayloadFields& f, const juce::String& updateHost)
{
    // The juce::var made at the end takes over this reference-counted object, so nothing deletes
    // it here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", f.schema);
    object->setProperty ("product", f.product);
    object->setProperty ("platform", f.platform);
    object->setProperty ("channel", f.channel);
    object->setProperty ("version", f.version);
    object->setProperty ("installerUrl", f.installerUrl.isNotEmpty()
                                             ? f.installerUrl
                                             : services::distribution::installerUrlFor (updateHost, f.channel, f.version));
    object->setProperty ("sha256", f.sha256);
    object->setProperty ("size", f.size);
    object->setProperty ("notes", f.notes);
    return juce::JSON::toString (juce::var (object), true);
}

juce::String makeEnvelope (const juce::String& keyId, const juce::String& payload, const juce::String& signature)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", 1);
    object->setProperty ("keyId", keyId);
    // Added as a string, not as a nested object, so parsing the envelope gives back the signed
    // text unchanged.
    object->setProperty ("payload", payload);
    object->setProperty ("signature", signature);
    return juce::JSON::toString (juce::var (object), true);
}

juce::String sha256Hex (const juce::MemoryBlock& data)
{
    platform::Sha256Digest digest {};
    platform::computeSha256 (data.getData(), data.getSize(), digest);
    return juce::String::toHexString (digest.data(), 32, 0).toLowerCase();
}
} // namespace kvane::test
