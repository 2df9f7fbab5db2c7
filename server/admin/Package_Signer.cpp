/*
 * Finds, loads and makes the publisher's signing key, and writes signed manifests into
 * App_Updates_Folder. Store_Signed_Manifest fills in the manifest's two package descriptions from
 * the stored zips and signs the manifest with the key's secret. It then stages the text and
 * installs it as <base>.manifest. Remove_Manifest deletes that file, and Admin_Keygen is the
 * keygen command.
 */
#include "server/admin/Package_Signer.h"

#include "platform/Unicode.h"
#include "server/admin/Server_Admin.h"
#include "server/Server_Names.h"
#include "signing/Manifest_Check.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

fs::path Default_Signing_Key(const std::string& dir)
{
    return fs::path(dir) / "signing" / "orv-signing.key";
}

bool Load_Publish_Key(const std::string& dir, const std::string& key_file, TqSigning_Key& key, std::string& problem)
{
    // An empty key_file means DIR/signing/orv-signing.key.
    const fs::path file = key_file.empty() ? Default_Signing_Key(dir) : fs::path(key_file);
    std::error_code error;
    // A missing file is reported with both ways of getting a key, before any read is tried.
    if (!fs::exists(file, error)) {
        problem = "no signing key " + file.string() + " (orv-server keygen FILE makes one; --key FILE names it)";
        return false;
    }
    return Read_Signing_Key(file, key, problem);
}

bool Store_Signed_Manifest(TqFile_Store& store, const std::u16string& base, TqPackage_Manifest manifest,
                           const TqSigning_Key& key, std::string& problem)
{
    // Packages[0] describes <base>.zip and Packages[1] describes <base>_Inst.zip; base "Clock"
    // gives "Clock.zip" and "Clock_Inst.zip". The manifest is a copy, so the caller's stays
    // unchanged.
    const std::u16string names[2] = {base + u".zip", base + u"_Inst.zip"};
    for (int i = 0; i < 2; ++i)
        if (!Describe_Package_File(store.File_Path(App_Updates_Folder, names[i]), manifest.Packages[i])) {
            problem = "cannot read the stored package " + Wide_To_Utf8(names[i]);
            return false;
        }
    const std::string text = Signed_Manifest(manifest, key.Secret);
    const fs::path staged = store.Stage(App_Updates_Folder, problem);
    if (staged.empty())
        return false;
    std::ofstream(staged, std::ios::binary | std::ios::trunc) << text;
    std::error_code error;
    // The manifest is installed only when the text is not empty and the staged file holds all of
    // it, so a short write is never installed.
    if (!text.empty() && fs::file_size(staged, error) == text.size() &&
        store.Install(App_Updates_Folder, base + u".manifest", staged, 0, problem))
        return true;
    // A message already set by Stage or Install is kept. On every failure path the staged file is
    // removed.
    if (problem.empty())
        problem = "cannot sign the manifest";
    fs::remove(staged, error);
    return false;
}

void Remove_Manifest(TqFile_Store& store, const std::u16string& base)
{
    std::error_code error;
    // The error_code overload keeps a missing manifest from throwing.
    fs::remove(store.File_Path(App_Updates_Folder, base + u".manifest"), error);
}

int Admin_Keygen(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Admin_Usage("keygen KEYFILE");
    TqSigning_Key key;
    std::string problem;
    if (!Write_New_Signing_Key(args[0], key, problem))
        return Admin_Fail("keygen: " + problem);
    std::printf("signing key: %s (keep it offline; publish --key %s)\n"
                "public key:  %s (also in %s.pub): build orv-setup with -DORV_SIGNING_KEY=<it>, or start it "
                "with SigningKey=<it>\n",
                args[0].c_str(), args[0].c_str(), Hex_Text(key.Public.data(), key.Public.size()).c_str(),
                args[0].c_str());
    return 0;
}
