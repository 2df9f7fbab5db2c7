#include "signing/Ed25519.h"

#include <gcrypt.h>

#include <cstring>

namespace {

void Init_Gcrypt()
{
    static const bool ready = [] {
        gcry_check_version(nullptr);
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        return true;
    }();
    (void)ready;
}

// Owns one S-expression.
class Sexp {
public:
    Sexp() = default;
    ~Sexp() { gcry_sexp_release(Value); }
    Sexp(const Sexp&) = delete;
    Sexp& operator=(const Sexp&) = delete;
    gcry_sexp_t Value = nullptr;
};

// The raw bytes of the token's value in the expression, right-aligned in out (gcrypt may drop
// leading zero bytes of a number); false when the token is missing or too long.
template <size_t N>
bool Token_Bytes(gcry_sexp_t list, const char* token, uint8_t* out)
{
    Sexp found;
    found.Value = gcry_sexp_find_token(list, token, 0);
    size_t size = 0;
    const char* data = found.Value ? gcry_sexp_nth_data(found.Value, 1, &size) : nullptr;
    // A public key may come in the compressed-point form with a 0x40 prefix.
    if (data && size == N + 1 && uint8_t(data[0]) == 0x40) {
        ++data;
        --size;
    }
    if (!data || size > N)
        return false;
    std::memset(out, 0, N - size);
    std::memcpy(out + N - size, data, size);
    return true;
}

// The order of the group, little-endian. RFC 8032 refuses an S that is not below it, so that no
// second signature of the same message can be made from a first.
constexpr uint8_t Group_Order[32] = {0xed, 0xd3, 0xf5, 0x5c, 0x1a, 0x63, 0x12, 0x58, 0xd6, 0x9c, 0xf7,
                                     0xa2, 0xde, 0xf9, 0xde, 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10};

bool Below_Group_Order(const uint8_t* s)
{
    for (int i = 31; i >= 0; --i)
        if (s[i] != Group_Order[i])
            return s[i] < Group_Order[i];
    return false;
}

// libgcrypt 1.10 also ends the process on a public key whose y coordinate is below 2^192 (its top
// 64 bits, without the sign bit, zero), which no key of keygen's is but a mistyped one may be.
bool Usable_Public_Key(const TqEd25519_Public& key)
{
    uint8_t top = key[31] & 0x7f;
    for (int i = 24; i < 31; ++i)
        top |= key[size_t(i)];
    return top != 0;
}

bool Message_Data(std::string_view message, Sexp& data)
{
    return gcry_sexp_build(&data.Value, nullptr, "(data(flags eddsa)(hash-algo sha512)(value %b))", int(message.size()),
                           message.data()) == 0;
}

}  // namespace

bool Ed25519_Generate(TqEd25519_Secret& secret, TqEd25519_Public& public_key)
{
    Init_Gcrypt();
    Sexp request, pair;
    if (gcry_sexp_build(&request.Value, nullptr, "(genkey(ecc(curve Ed25519)(flags eddsa)))") != 0 ||
        gcry_pk_genkey(&pair.Value, request.Value) != 0)
        return false;
    return Token_Bytes<32>(pair.Value, "d", secret.data()) && Token_Bytes<32>(pair.Value, "q", public_key.data());
}

bool Ed25519_Sign(const TqEd25519_Secret& secret, std::string_view message, TqEd25519_Signature& signature)
{
    Init_Gcrypt();
    Sexp key, data, result;
    if (gcry_sexp_build(&key.Value, nullptr, "(private-key(ecc(curve Ed25519)(flags eddsa)(d %b)))", int(secret.size()),
                        secret.data()) != 0 ||
        !Message_Data(message, data) || gcry_pk_sign(&result.Value, data.Value, key.Value) != 0)
        return false;
    return Token_Bytes<32>(result.Value, "r", signature.data()) &&
           Token_Bytes<32>(result.Value, "s", signature.data() + 32);
}

bool Ed25519_Verify(const TqEd25519_Public& public_key, std::string_view message, const TqEd25519_Signature& signature)
{
    Init_Gcrypt();
    Sexp key, data, value;
    return Usable_Public_Key(public_key) && Below_Group_Order(signature.data() + 32) &&
           gcry_sexp_build(&key.Value, nullptr, "(public-key(ecc(curve Ed25519)(flags eddsa)(q %b)))",
                           int(public_key.size()), public_key.data()) == 0 &&
           Message_Data(message, data) &&
           gcry_sexp_build(&value.Value, nullptr, "(sig-val(eddsa(r %b)(s %b)))", 32, signature.data(), 32,
                           signature.data() + 32) == 0 &&
           gcry_pk_verify(value.Value, data.Value, key.Value) == 0;
}

TqSha256::TqSha256()
{
    Init_Gcrypt();
    gcry_md_hd_t handle = nullptr;
    if (gcry_md_open(&handle, GCRY_MD_SHA256, 0) == 0)
        Handle_ = handle;
}

TqSha256::~TqSha256()
{
    gcry_md_close(static_cast<gcry_md_hd_t>(Handle_));
}

void TqSha256::Add(const void* bytes, size_t size)
{
    if (Handle_)
        gcry_md_write(static_cast<gcry_md_hd_t>(Handle_), bytes, size);
}

TqSha256_Digest TqSha256::Digest()
{
    TqSha256_Digest digest{};
    if (const unsigned char* value = Handle_ ? gcry_md_read(static_cast<gcry_md_hd_t>(Handle_), GCRY_MD_SHA256) : nullptr)
        std::memcpy(digest.data(), value, digest.size());
    return digest;
}
