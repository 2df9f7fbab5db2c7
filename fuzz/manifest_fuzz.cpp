// Arbitrary bytes as a package manifest downloaded beside the packages: every label, length, count
// and digest is hostile. Parsing must stay inside the bytes and within the format's bounds; a
// manifest that parses is written back to exactly its signed bytes, and its check against itself
// gives a verdict without touching anything else.

#include "signing/Manifest_Check.h"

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
        Check_Manifest(bytes, TqEd25519_Public{}, manifest);
    }
    return 0;
}
