/*
 * Checks a downloaded signed manifest against the one the installer built from what it holds. It
 * also describes a package file by name, size and SHA-256 for that manifest.
 */
#include "signing/Manifest_Check.h"

#include "platform/Fs_Path.h"

#include <fstream>

TqManifest_Verdict Check_Manifest(std::string_view manifest_bytes, const TqEd25519_Public& key,
                                  const TqPackage_Manifest& held)
{
    TqPackage_Manifest signed_manifest;
    TqEd25519_Signature signature{};
    size_t signed_size = 0;
    // The signature covers only the bytes before the signature field. A valid signature for
    // another application's manifest counts as not signed.
    if (!Parse_Manifest(manifest_bytes, signed_manifest, signature, signed_size) ||
        !Ed25519_Verify(key, manifest_bytes.substr(0, signed_size), signature) ||
        signed_manifest.Application != held.Application)
        return TqManifest_Verdict::Not_Signed;
    return signed_manifest == held ? TqManifest_Verdict::Signed : TqManifest_Verdict::Changed;
}

bool Describe_Package_File(const std::filesystem::path& file, TqManifest_Package& package)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    TqSha256 sha;
    char buffer[65536];
    int64_t size = 0;
    // Reading the last, partial chunk fails yet sets gcount above zero, so the loop still hashes
    // it.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        sha.Add(buffer, size_t(in.gcount()));
        size += in.gcount();
    }
    if (in.bad())
        return false;
    package.Name = Utf8_Of_Path(file.filename());
    package.Size = size;
    package.Sha256 = sha.Digest();
    return true;
}
