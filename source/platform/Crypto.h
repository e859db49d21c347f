#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kvane::platform
{
using Sha256Digest = std::array<std::uint8_t, 32>;

// Incremental SHA-256, so large files can be hashed in chunks and the caller
// can stop between them.
class Sha256Hasher
{
public:
    Sha256Hasher();
    ~Sha256Hasher();

    // False when the hash could not be started or updated.
    bool update (const void* data, std::size_t size);
    // False when any step failed; the digest is then meaningless.
    bool finish (Sha256Digest& digest);

private:
    struct State;
    std::unique_ptr<State> state;
    bool ok = false;
};

bool computeSha256 (const void* data, std::size_t size, Sha256Digest& digest);

// Verifies an ECDSA P-256 signature (r then s, 32 bytes each, big-endian)
// over the SHA-256 digest of message. The public key is X then Y, 32 bytes
// each, big-endian. Any library failure counts as "not verified".
bool verifySignature (const void* message, std::size_t messageSize,
                      const std::uint8_t (&signature)[64],
                      const std::uint8_t (&publicKey)[64]);
} // namespace kvane::platform
