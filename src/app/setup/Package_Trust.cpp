/*
 * Decides whether a fetched application's packages may be installed. Fetch asks for the shortcut
 * rows, both packages and the signed manifest in one request, and falls back to a request without
 * the manifest, which marks the application unsigned. Problem then checks the manifest against the
 * catalog row, the shortcut rows and the downloaded package files. Any refusal deletes the
 * packages and manifest and logs the reason. Fetch must run before Problem, because Problem reads
 * the Unsigned_ flag that Fetch sets.
 */
#include "app/setup/Package_Trust.h"

#include "client/TqDB_Client.h"
#include "data/TqTable.h"
#include "platform/Fs_Path.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Switches.h"
#include "platform/Unicode.h"
#include "signing/Manifest_Check.h"
#include "signing/Signing_Keys.h"

#include <fstream>

namespace {

const std::u16string Package_Suffixes[2] = {u".zip", u"_Inst.zip"};
const std::u16string Manifest_Suffix = u".manifest";

// Uses the key given by the signing-key switch when that switch has a value, else the built-in
// key; false when the chosen text does not parse, so nothing can be checked against it.
bool Trusted_Key(TqEd25519_Public& key)
{
    const std::u16string given = Switch_Value(Signing_Key_Switch);
    return Parse_Public_Key(given.empty() ? std::string(Built_In_Signing_Key()) : Wide_To_Utf8(given), key);
}

// The whole manifest file, or empty when it is missing or larger than a manifest may be.
std::string Manifest_Bytes(const std::u16string& path)
{
    // A missing file leaves the stream failed, so the read yields zero bytes and the result is
    // empty.
    std::ifstream in(Fs_Path(path), std::ios::binary);
    // One byte more than the limit is read so an oversized file can be detected: with a limit of
    // 4096, a 5000-byte file reads 4097 bytes and is returned as empty.
    std::string bytes(Max_Manifest_Size + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes.size() > Max_Manifest_Size ? std::string() : bytes;
}

// What the installer holds, in the manifest's terms. A shortcut row's own "Application Name" is not
// among them: the shortcut made from it does not depend on it.
TqPackage_Manifest Held_Manifest(TqTable& catalog, int32_t row, TqTable& shortcuts)
{
    TqPackage_Manifest held;
    held.Application = Wide_To_Utf8(catalog.GetField(u"Application Name", row));
    held.Version = Manifest_Version_Text(catalog.GetRField(u"Lastest Update", row));
    held.Category = int64_t(catalog.GetRField(u"Category", row));
    held.Kill = Wide_To_Utf8(catalog.GetField(u"Kill Process Before Installing", row));
    held.Run = Wide_To_Utf8(catalog.GetField(u"Run Application After Installing", row));
    // The Empty check keeps a table without shortcut rows from contributing any entries.
    for (int32_t i = 0; !shortcuts.Empty(0) && i < shortcuts.RowCount(); ++i)
        held.Shortcuts.push_back({Wide_To_Utf8(shortcuts.GetField(u"Title", i)),
                                  Wide_To_Utf8(shortcuts.GetField(u"Target FileName", i)),
                                  Wide_To_Utf8(shortcuts.GetField(u"Parameters", i))});
    return held;
}

}  // namespace

TSetup_Package_Trust::TSetup_Package_Trust(TqDB_Client& client, const std::u16string& folder,
                                           const std::u16string& base, std::function<void()> prepare)
    : Client_(client), Folder_(folder), Base_(base), Prepare_(std::move(prepare))
{
}

// The first attempt's error messages are held back rather than shown, so a request that fails only
// because the manifest is absent does not put errors on the status bar.
bool TSetup_Package_Trust::Fetch(TqTable& shortcuts, const std::u16string& name)
{
    // The first attempt's errors wait: a missing manifest is told from a failed download below.
    const TqTable_Statusbar_Msg sink = Client_.rt_SB_Msg_Ptr;
    std::vector<std::u16string> held_errors;
    Client_.rt_SB_Msg_Ptr = [&](TqTable_Statusbar_Msg_Purpose purpose, const std::u16string& note, double position,
                                double total, const std::u16string& icon) {
        if (purpose == qe_ErrorMsg)
            held_errors.push_back(note);
        else if (sink)
            sink(purpose, note, position, total, icon);
    };
    const bool fetched = Run_Fetch(shortcuts, name, true);
    // The original sink is restored before the retry, so the second attempt's errors reach the
    // status bar.
    Client_.rt_SB_Msg_Ptr = sink;
    if (fetched)
        return true;
    // A retry that succeeds without the manifest marks the application unsigned, and Problem then
    // decides by the allow-unsigned switch alone.
    Unsigned_ = Run_Fetch(shortcuts, name, false);
    return Unsigned_;
}

bool TSetup_Package_Trust::Run_Fetch(TqTable& shortcuts, const std::u16string& name, bool with_manifest)
{
    // Prepare_ runs after Reset, so the password query it adds belongs to this request. All loads
    // below are sent together by the single Execute.
    Client_.Reset();
    if (Prepare_)
        Prepare_();
    Client_.Load(&shortcuts, name, u"N");
    for (const std::u16string& suffix : Package_Suffixes)
        Client_.LoadFile(Folder_, Base_ + suffix);
    if (with_manifest)
        Client_.LoadFile(Folder_, Base_ + Manifest_Suffix);
    return Client_.Execute();
}

std::u16string TSetup_Package_Trust::Problem(TqTable& catalog, int32_t row, TqTable& shortcuts)
{
    const std::u16string name = catalog.GetField(u"Application Name", row);
    const std::u16string not_signed = u"The package of " + name + u" is not signed by ORV Software";
    TqEd25519_Public key{};
    // Without a manifest or a usable key, the application is accepted only when unsigned packages
    // are allowed; otherwise it is refused and its files are deleted.
    if (Unsigned_ || !Trusted_Key(key))
        return Allow_Unsigned_Packages() ? std::u16string() : Refuse(not_signed);
    TqPackage_Manifest held = Held_Manifest(catalog, row, shortcuts);
    // A package file that cannot be described gets a placeholder entry with size -1, so the check
    // still covers both package slots.
    for (int i = 0; i < 2; ++i)
        if (!Describe_Package_File(Fs_Path(Path(Package_Suffixes[i])), held.Packages[i]))
            held.Packages[i] = {"(not downloaded)", -1, {}};
    // A manifest that is missing or too large reaches Check_Manifest as empty bytes.
    switch (Check_Manifest(Manifest_Bytes(Path(Manifest_Suffix)), key, held)) {
    case TqManifest_Verdict::Signed:
        return {};
    case TqManifest_Verdict::Changed:
        return Refuse(u"The package of " + name + u" was changed after it was signed");
    case TqManifest_Verdict::Not_Signed:
        break;
    }
    return Refuse(not_signed);
}

std::u16string TSetup_Package_Trust::Path(const std::u16string& suffix) const
{
    return Client_.Get_DB_FN(Folder_, Base_ + suffix);
}

std::u16string TSetup_Package_Trust::Refuse(const std::u16string& message)
{
    // Both packages and the manifest are deleted on every refusal, so no file that was refused
    // stays in the download folder.
    for (const std::u16string& suffix : {Package_Suffixes[0], Package_Suffixes[1], Manifest_Suffix})
        Delete_File(Path(suffix));
    Write_Log(u"Install: " + message + u"; nothing of it was ended, expanded or run, and its packages were deleted");
    return message;
}

bool Allow_Unsigned_Packages()
{
    return Switch_Present(Allow_Unsigned_Switch);
}

std::u16string Unsigned_Packages_Note()
{
    return Allow_Unsigned_Packages() ? u"<color=red><b>AllowUnsigned: unsigned packages are installed</b></color>"
                                     : std::u16string();
}
