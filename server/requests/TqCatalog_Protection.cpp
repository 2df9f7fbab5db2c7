/*
 * Keeps the catalog's password-protected applications for one folder and answers whether an
 * application or one of its package files is still locked. Load must run at the start of each
 * batch. It locks every entry again and reads the list from the database only when the data
 * version has changed. After that, Offer unlocks the entries whose password was offered, Guesses
 * counts the offered passwords that match no entry, and the two Locked_ queries read the unlocked
 * flags.
 */
#include "server/requests/TqCatalog_Protection.h"

#include "data/App_Schema.h"
#include "data/TqScm.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Text.h"
#include "server/requests/Catalog_Passwords.h"
#include "server/storage/TqFolder_Database.h"
#include "server/storage/TqSql_Statement.h"
#include "server/storage/TqTable_Layout.h"

#include <algorithm>

bool TqCatalog_Protection::Load(TqFolder_Database& database)
{
    // Entries are locked again even when the cached list is reused, so an unlock from one batch
    // never carries into the next.
    for (Application& application : applications_)
        application.unlocked = false;
    const int64_t version = database.Data_Version();
    // A negative version is never treated as cached, so Load reads the list again every time.
    if (version >= 0 && version == version_)
        return true;
    // The list is cleared before the query, so a failed read leaves no stale entries, and version
    // -1 forces a new read on the next Load.
    version_ = -1;
    applications_.clear();
    const TqScmTable* catalog = database.Schema().FindTable(App_Updates_Table);
    const TqScmField* name = catalog ? catalog->FindField(Shortcut_Application_Field) : nullptr;
    const TqScmField* password = catalog ? catalog->FindField(Catalog_Password_Field) : nullptr;
    // A catalog that lacks either column has nothing to protect. The version stays -1, so the
    // schema is checked again on the next Load.
    if (!name || !password)
        return true;
    TqSql_Statement& rows =
        database.Statement("SELECT DISTINCT " + Column_Identifier(*name) + ", " + Column_Identifier(*password) +
                           " FROM " + Table_Identifier(*catalog) + " WHERE " + Column_Identifier(*password) + " <> ''");
    while (rows.Next_Row()) {
        // The WHERE clause leaves out rows with empty passwords. One name with two different
        // passwords yields two entries, and each entry unlocks on its own password.
        Application application{rows.Column_Text(0), {}, rows.Column_Text(1)};
        application.package = Safe_File_Name(application.name);
        applications_.push_back(std::move(application));
    }
    if (rows.Failed()) {
        applications_.clear();
        return false;
    }
    version_ = version;
    return true;
}

void TqCatalog_Protection::Offer(const std::vector<std::u16string>& passwords)
{
    for (Application& application : applications_)
        if (std::find(passwords.begin(), passwords.end(), application.password) != passwords.end())
            application.unlocked = true;
}

int TqCatalog_Protection::Guesses(const std::vector<std::u16string>& passwords) const
{
    return int(std::count_if(passwords.begin(), passwords.end(), [this](const std::u16string& password) {
        return std::none_of(applications_.begin(), applications_.end(),
                            [&](const Application& application) { return application.password == password; });
    }));
}

bool TqCatalog_Protection::Locked_Application(std::u16string_view name) const
{
    return std::any_of(applications_.begin(), applications_.end(), [name](const Application& application) {
        return !application.unlocked && Same_Text(application.name, name);
    });
}

bool TqCatalog_Protection::Locked_File(std::u16string_view server_folder, std::u16string_view file_name) const
{
    if (!Same_Text(server_folder, Packages_Server_Folder))
        return false;
    return std::any_of(applications_.begin(), applications_.end(), [file_name](const Application& application) {
        return !application.unlocked && (Same_Text(application.package + u".zip", file_name) ||
                                         Same_Text(application.package + u"_Inst.zip", file_name));
    });
}
