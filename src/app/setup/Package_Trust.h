#pragma once
// The installer's proof that what it is about to act on is the maker's. The signed manifest
// "<base>.manifest" comes in the same request as the shortcut rows and both packages, and is checked
// against the catalog row, the shortcut rows and the downloaded package files before any process is
// ended, any package expanded or any line run (see signing/TqPackage_Manifest.h). An application
// without a manifest is installed only when the program was started with the AllowUnsigned switch;
// a manifest that does not hold is refused even then.
//
// The key trusted is the SigningKey= switch's (64 hexadecimal digits), else the one built into the
// program (ORV_SIGNING_KEY). Without either, no package is signed.

#include <cstdint>
#include <functional>
#include <string>

class TqDB_Client;
class TqTable;

inline constexpr std::u16string_view Signing_Key_Switch = u"SigningKey";
inline constexpr std::u16string_view Allow_Unsigned_Switch = u"AllowUnsigned";

class TSetup_Package_Trust {
public:
    // `prepare` adds what every fetch's request must carry first (the password a protected
    // application's files are served to).
    TSetup_Package_Trust(TqDB_Client& client, const std::u16string& folder, const std::u16string& base,
                         std::function<void()> prepare = {});

    // Fetches the shortcut rows, both packages and the manifest in one request. When that fails, the
    // request is run once more without the manifest: if it then works, the application is unsigned.
    // False when the packages could not be fetched (the client has said why).
    bool Fetch(TqTable& shortcuts, const std::u16string& name);
    // Empty when the packages may be acted on; otherwise why not ("The package of NAME is not signed
    // by ORV Software", or "... was changed after it was signed"), logged, with the downloaded
    // package files and manifest deleted.
    std::u16string Problem(TqTable& catalog, int32_t row, TqTable& shortcuts);

private:
    bool Run_Fetch(TqTable& shortcuts, const std::u16string& name, bool with_manifest);
    std::u16string Path(const std::u16string& suffix) const;
    std::u16string Refuse(const std::u16string& message);

    TqDB_Client& Client_;
    std::u16string Folder_;
    std::u16string Base_;
    std::function<void()> Prepare_;
    bool Unsigned_ = false;
};

bool Allow_Unsigned_Packages();
// The status bar's red note while unsigned packages are allowed, else empty.
std::u16string Unsigned_Packages_Note();
