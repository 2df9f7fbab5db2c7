#pragma once
// The maker's signature on what it publishes: the signing key (made by keygen, kept offline; the
// demo keeps its own in DIR/signing/), and the signed manifest "<base>.manifest" stored beside an
// application's two packages in "Application Updates", which the installer checks before it acts.

#include "server/storage/TqFile_Store.h"
#include "signing/Signing_Keys.h"
#include "signing/TqPackage_Manifest.h"

#include <filesystem>
#include <string>
#include <vector>

// DIR/signing/orv-signing.key: where the demo keeps its key, and the key publish takes without --key.
std::filesystem::path Default_Signing_Key(const std::string& dir);

// The key of key_file, or of the default file when key_file is empty.
bool Load_Publish_Key(const std::string& dir, const std::string& key_file, TqSigning_Key& key, std::string& problem);

// Completes the manifest with the stored packages "<base>.zip" and "<base>_Inst.zip", signs it and
// stores it as "<base>.manifest".
bool Store_Signed_Manifest(TqFile_Store& store, const std::u16string& base, TqPackage_Manifest manifest,
                           const TqSigning_Key& key, std::string& problem);
// An application published unsigned keeps no manifest of an earlier version.
void Remove_Manifest(TqFile_Store& store, const std::u16string& base);

// orv-server keygen KEYFILE: a new key in KEYFILE (owner-only), its public key in KEYFILE.pub and printed.
int Admin_Keygen(const std::vector<std::string>& args);
