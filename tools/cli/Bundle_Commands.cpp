// orv-cli bundle create, list, extract: the compressed bundles of the install packages.

#include "tools/cli/Cli_Command.h"

#include "net/Compressed_Bundle.h"
#include "net/TqFileStream.h"
#include "platform/Fs_Path.h"
#include "platform/Unicode.h"

#include <filesystem>

namespace {

// The system's folder operations take absolute paths; the command line may give relative ones.
std::u16string Absolute(const std::string& path)
{
    // On an error from std::filesystem::absolute, the path is used as given; otherwise "out/x" is
    // resolved against the current directory.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(Utf8_Fs_Path(path), error);
    return error ? Utf8_To_Wide(path) : From_Fs_Path(absolute);
}

// Declared ahead so the specs below can name them and each command can pass its own spec to
// Cli_Usage.
int Bundle_Create(const Cli_Args& args);
int Bundle_List(const Cli_Args& args);
int Bundle_Extract(const Cli_Args& args);

const Cli_Command Create_Spec{"bundle create", "OUT FILE...",
                              "write the files into the compressed bundle OUT (each under its own name)",
                              Bundle_Create};
const Cli_Command List_Spec{"bundle list", "FILE", "list the members of a compressed bundle", Bundle_List};
const Cli_Command Extract_Spec{"bundle extract", "FILE DIR", "unpack a compressed bundle into DIR",
                               Bundle_Extract};

// Constructing these at static initialization adds the three commands to Cli_Commands(); the array
// is there only for that.
const Cli_Registrar Registrars[] = {Cli_Registrar(Create_Spec), Cli_Registrar(List_Spec),
                                    Cli_Registrar(Extract_Spec)};

int Bundle_Create(const Cli_Args& args)
{
    // OUT and at least one FILE: args[0] is the bundle, the rest its members.
    if (args.size() < 2)
        return Cli_Usage(Create_Spec);
    std::vector<std::u16string> files;
    for (size_t i = 1; i < args.size(); ++i)
        files.push_back(Utf8_To_Wide(args[i]));
    std::string problem;
    if (!Create_Compressed_Bundle(files, Utf8_To_Wide(args[0]), &problem))
        return Cli_Fail(problem);
    return 0;
}

int Bundle_List(const Cli_Args& args)
{
    // Exactly one argument, the bundle file.
    if (args.size() != 1)
        return Cli_Usage(List_Spec);
    std::unique_ptr<TqFileStream> bundle;
    if (!OpenFileStream(Utf8_To_Wide(args[0]), 0, bundle))
        return Cli_Fail("cannot open " + args[0]);
    std::vector<TqBundle_Entry> entries;
    std::string problem;
    if (!Read_Compressed_Bundle_Directory(*bundle, entries, &problem))
        return Cli_Fail(args[0] + ": " + problem);
    // Columns are right-aligned in 12 characters, the name last.
    std::printf("%12s %12s %12s  %s\n", "size", "stored", "offset", "name");
    for (const TqBundle_Entry& entry : entries) {
        // A negative Original_Size prints "?".
        const std::string size = entry.Original_Size < 0 ? "?" : std::to_string(entry.Original_Size);
        // Member names go from ANSI through UTF-16 to UTF-8 for printing.
        const std::string name = Wide_To_Utf8(From_Ansi(entry.Name));
        // Members failing Is_Safe_Bundle_Member_Name are still listed, with a note after the name.
        std::printf("%12s %12d %12d  %s%s\n", size.c_str(), entry.Length, entry.Offset, name.c_str(),
                    Is_Safe_Bundle_Member_Name(entry.Name) ? "" : "  (unsafe name: not extracted)");
    }
    return 0;
}

int Bundle_Extract(const Cli_Args& args)
{
    if (args.size() != 2)
        return Cli_Usage(Extract_Spec);
    std::string problem;
    // Both paths are made absolute first; the message names the bundle as typed.
    if (!Extract_Compressed_Bundle(Absolute(args[0]), Absolute(args[1]), &problem))
        return Cli_Fail(args[0] + ": " + problem);
    return 0;
}

}  // namespace
