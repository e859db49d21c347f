/*
 * Hashes data with SHA-256 and checks P-256 signatures through libcrypto. A hasher carries one
 * context and a success flag from construction through update to finish, and the one-shot hash
 * takes the same path. Verification turns the raw signature into DER and the raw key into a
 * checked key object before libcrypto hashes the message and decides.
 */
#include "platform/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

namespace kvane::platform
{
struct Sha256Hasher::State
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~State() { EVP_MD_CTX_free (context); }
};

Sha256Hasher::Sha256Hasher() : state (std::make_unique<State>())
{
    // Once false, ok stays false: update and finish then skip libcrypto, so a null or unstarted
    // context is never used.
    ok = state->context != nullptr && EVP_DigestInit_ex (state->context, EVP_sha256(), nullptr) == 1;
}

Sha256Hasher::~Sha256Hasher() = default;

bool Sha256Hasher::update (const void* data, std::size_t size)
{
    // An empty chunk succeeds without a library call, so data may be null when size is 0.
    ok = ok && (size == 0 || EVP_DigestUpdate (state->context, data, size) == 1);
    return ok;
}

bool Sha256Hasher::finish (Sha256Digest& digest)
{
    unsigned int length = 0;
    // Finalising ends the digest and nothing here restarts it, so one hasher serves one message.
    ok = ok && EVP_DigestFinal_ex (state->context, digest.data(), &length) == 1 && length == digest.size();
    return ok;
}

bool computeSha256 (const void* data, std::size_t size, Sha256Digest& digest)
{
    Sha256Hasher hasher;
    return hasher.update (data, size) && hasher.finish (digest);
}

namespace
{
EVP_PKEY* makeP256PublicKey (const std::uint8_t (&publicKey)[64])
{
    // Uncompressed point encoding: 0x04, X, Y.
    unsigned char point[65];
    point[0] = 0x04;
    std::copy (std::begin (publicKey), std::end (publicKey), point + 1);

    EVP_PKEY* key = nullptr;
    OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name (nullptr, "EC", nullptr);

    if (builder != nullptr && context != nullptr
        && OSSL_PARAM_BLD_push_utf8_string (builder, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0) == 1
        && OSSL_PARAM_BLD_push_octet_string (builder, OSSL_PKEY_PARAM_PUB_KEY, point, sizeof (point)) == 1
        && (params = OSSL_PARAM_BLD_to_param (builder)) != nullptr
        && EVP_PKEY_fromdata_init (context) == 1)
    {
        if (EVP_PKEY_fromdata (context, &key, EVP_PKEY_PUBLIC_KEY, params) != 1)
            key = nullptr;
    }

    // fromdata accepts any octets; a point off the curve must not verify anything.
    if (key != nullptr)
    {
        EVP_PKEY_CTX* check = EVP_PKEY_CTX_new_from_pkey (nullptr, key, nullptr);
        const bool valid = check != nullptr && EVP_PKEY_public_check (check) == 1;
        EVP_PKEY_CTX_free (check);
        if (! valid)
        {
            EVP_PKEY_free (key);
            key = nullptr;
        }
    }

    // These accept null, so one cleanup path serves every outcome above. The key goes to the
    // caller, who must free it.
    EVP_PKEY_CTX_free (context);
    OSSL_PARAM_free (params);
    OSSL_PARAM_BLD_free (builder);
    return key;
}

// The wire form is the fixed 64-byte r||s; libcrypto wants DER.
std::size_t rawSignatureToDer (const std::uint8_t (&signature)[64], unsigned char* out, std::size_t outSize)
{
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn (signature, 32, nullptr);
    BIGNUM* s = BN_bin2bn (signature + 32, 32, nullptr);
    std::size_t written = 0;

    if (sig != nullptr && r != nullptr && s != nullptr && ECDSA_SIG_set0 (sig, r, s) == 1)
    {
        r = s = nullptr; // owned by sig now
        // The null call only measures. A 32-byte integer with its top bit set takes 33 bytes plus
        // a 2-byte header, so the largest result is 2 * 35 + 2 = 72 bytes, within the caller's 80.
        if (i2d_ECDSA_SIG (sig, nullptr) <= static_cast<int> (outSize))
        {
            unsigned char* cursor = out;
            const int length = i2d_ECDSA_SIG (sig, &cursor);
            written = length > 0 ? static_cast<std::size_t> (length) : 0;
        }
    }

    // Null after a successful set0, which makes these no-ops; otherwise r and s are still ours to
    // free.
    BN_free (r);
    BN_free (s);
    ECDSA_SIG_free (sig);
    return written;
}
} // namespace

bool verifySignature (const void* message, std::size_t messageSize,
                      const std::uint8_t (&signature)[64],
                      const std::uint8_t (&publicKey)[64])
{
    unsigned char der[80];
    const auto derSize = rawSignatureToDer (signature, der, sizeof (der));
    if (derSize == 0)
        return false;

    EVP_PKEY* key = makeP256PublicKey (publicKey);
    if (key == nullptr)
        return false;

    bool verified = false;
    if (EVP_MD_CTX* context = EVP_MD_CTX_new())
    {
        // The message is hashed here, so callers pass it whole, not its digest. Comparing with 1
        // matters because libcrypto can report errors as negative values, which would convert to
        // true.
        verified = EVP_DigestVerifyInit (context, nullptr, EVP_sha256(), nullptr, key) == 1
                   && EVP_DigestVerify (context, der, derSize,
                                        static_cast<const unsigned char*> (message), messageSize) == 1;
        EVP_MD_CTX_free (context);
    }

    EVP_PKEY_free (key);
    return verified;
}
} // namespace kvane::platform
