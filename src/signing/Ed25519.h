#pragma once
// Ed25519 keys and signatures (RFC 8032) and SHA-256 digests, through libgcrypt.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using TqEd25519_Secret = std::array<uint8_t, 32>;     // the private key's seed
using TqEd25519_Public = std::array<uint8_t, 32>;
using TqEd25519_Signature = std::array<uint8_t, 64>;  // R then S
using TqSha256_Digest = std::array<uint8_t, 32>;

// A new key pair from the system's strong random source.
bool Ed25519_Generate(TqEd25519_Secret& secret, TqEd25519_Public& public_key);
bool Ed25519_Sign(const TqEd25519_Secret& secret, std::string_view message, TqEd25519_Signature& signature);
bool Ed25519_Verify(const TqEd25519_Public& public_key, std::string_view message,
                    const TqEd25519_Signature& signature);

// SHA-256 of bytes handed in pieces.
class TqSha256 {
public:
    TqSha256();
    ~TqSha256();
    TqSha256(const TqSha256&) = delete;
    TqSha256& operator=(const TqSha256&) = delete;
    void Add(const void* bytes, size_t size);
    TqSha256_Digest Digest();

private:
    void* Handle_ = nullptr;
};
