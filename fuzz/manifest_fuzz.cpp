// Arbitrary bytes as a package manifest downloaded beside the packages: every label, length, count
// and digest is hostile. Parsing must stay inside the bytes and within the format's bounds; a
// manifest that parses is written back to exactly its signed bytes, and its check against itself
// gives a verdict without touching anything else.

#include "signing/Manifest_Check.h"
#include "signing/Signing_Keys.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TqPackage_Manifest manifest;
    TqEd25519_Signature signature{};
    size_t signed_size = 0;
    if (Parse_Manifest(bytes, manifest, signature, signed_size)) {
        if (signed_size > size || Manifest_Body(manifest) != bytes.substr(0, signed_size))
            std::abort();
        // A real key, so that the signature of hostile R and S values is really checked.
        static const TqEd25519_Public key = [] {
            TqEd25519_Public k{};
            Hex_Bytes("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", k.data(), k.size());
            return k;
        }();
        if (Check_Manifest(bytes, key, manifest) == TqManifest_Verdict::Changed)
            std::abort();
    }
    return 0;
}
