// orv-cli sign: the signed manifest of an application whose packages were prepared elsewhere, to be
// stored beside them in "Application Updates" (orv-server files put) with its catalog row.

#include "tools/cli/Cli_Command.h"

#include "platform/Fs_Path.h"
#include "signing/Manifest_Check.h"
#include "signing/Signing_Keys.h"

#include <charconv>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Declared ahead so that Sign_Spec can name it, and Sign can pass Sign_Spec to Cli_Usage.
int Sign(const Cli_Args& args);

const Cli_Command Sign_Spec{
    "sign",
    "KEYFILE BASE.zip BASE_Inst.zip --name APP --category N [--version X] [--kill TEXT]... [--run COMMAND]... "
    "[--shortcut TITLE=TARGET[,ARGS]]... [--out FILE]",
    "write BASE.manifest: the packages and the catalog row's texts, signed with the maker's key",
    Sign};
const Cli_Registrar Registrar(Sign_Spec);

void Add_Line(std::string& text, const std::string& line)
{
    // Lines are joined with CRLF and no separator before the first: --kill a --kill b gives
    // "a\r\nb".
    text += (text.empty() ? "" : "\r\n") + line;
}

bool Whole_Number(const std::string& text, int64_t& value)
{
    // The whole text must be the number: "3" passes, while "3a" and " 3" fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The options after the three files, into the manifest; false on an unknown or malformed one.
bool Take_Options(const Cli_Args& args, TqPackage_Manifest& manifest, fs::path& out)
{
    // Defaults to 1. A --version that strtold cannot read gives 0, which then fails the version >=
    // 1 check.
    long double version = 1;
    // Options come as pairs from index 3 on, after the key file and the two packages. A trailing
    // option with no value fails, and so does a --shortcut that Parse_Shortcut_Option rejects,
    // since it falls through to the last branch.
    for (size_t i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return false;
        const std::string& option = args[i];
        const std::string& value = args[i + 1];
        TqManifest_Shortcut shortcut;
        if (option == "--name")
            manifest.Application = value;
        else if (option == "--category") {
            if (!Whole_Number(value, manifest.Category))
                return false;
        }
        else if (option == "--version")
            version = std::strtold(value.c_str(), nullptr);
        else if (option == "--kill")
            Add_Line(manifest.Kill, value);
        else if (option == "--run")
            Add_Line(manifest.Run, value);
        else if (option == "--shortcut" && Parse_Shortcut_Option(value, shortcut))
            manifest.Shortcuts.push_back(shortcut);
        else if (option == "--out")
            out = Utf8_Fs_Path(value);
        else
            return false;
    }
    manifest.Version = Manifest_Version_Text(version);
    // A name, a category from 1 to 9 and a version of at least 1 are all required. Without
    // --category, the check depends on Category's default.
    return !manifest.Application.empty() && manifest.Category >= 1 && manifest.Category <= 9 && version >= 1;
}

int Sign(const Cli_Args& args)
{
    TqPackage_Manifest manifest;
    fs::path out;
    if (args.size() < 3 || !Take_Options(args, manifest, out))
        return Cli_Usage(Sign_Spec);
    const fs::path zip = Utf8_Fs_Path(args[1]), inst = Utf8_Fs_Path(args[2]);
    const std::string base = Utf8_Of_Path(zip.stem());
    // For dist/App.zip the base is "App", and the second package must be named exactly
    // App_Inst.zip, in any folder.
    if (zip.extension() != ".zip" || Utf8_Of_Path(inst.filename()) != base + "_Inst.zip")
        return Cli_Fail("the packages must be named BASE.zip and BASE_Inst.zip");
    TqSigning_Key key;
    std::string problem;
    if (!Read_Signing_Key(Utf8_Fs_Path(args[0]), key, problem))
        return Cli_Fail(problem);
    // Packages[0] describes the main package and Packages[1] the installer.
    if (!Describe_Package_File(zip, manifest.Packages[0]) || !Describe_Package_File(inst, manifest.Packages[1]))
        return Cli_Fail("cannot read the packages " + Utf8_Of_Path(zip) + " and " + Utf8_Of_Path(inst));
    // The default output sits beside the main package: dist/App.manifest.
    if (out.empty())
        out = zip.parent_path() / Utf8_Fs_Path(base + ".manifest");
    const std::string text = Signed_Manifest(manifest, key.Secret);
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << text;
    // An empty signed text counts as a failure, just as a failed write does.
    if (text.empty() || !file.good())
        return Cli_Fail("cannot write " + Utf8_Of_Path(out));
    std::printf("signed %s for \"%s\"\n", Utf8_Of_Path(out).c_str(), manifest.Application.c_str());
    return 0;
}

}  // namespace
