/*
 * Finds, for a read of the table named App_Updates_Table, the password field's column and the
 * passwords the query's conditions offer. Filter_Catalog_Rows then uses that list to drop and
 * blank rows. A Field of -1 tells callers to skip filtering.
 */
#include "server/requests/Catalog_Passwords.h"

#include "data/App_Schema.h"
#include "data/TqScmField.h"
#include "data/TqScmTable.h"
#include "platform/Text.h"

#include <algorithm>

TqCatalog_Passwords Catalog_Passwords(const TqScmTable& table, const std::vector<TqWhere_Group>& wheres)
{
    TqCatalog_Passwords passwords;
    // Any other table keeps Field at -1 and Offered empty.
    if (!Same_Text(table.Name(), App_Updates_Table))
        return passwords;
    for (int i = 0; i < table.Fields.Count(); ++i)
        if (Same_Text(table.Fields.Items(i)->Name, Catalog_Password_Field))
            passwords.Field = i;
    for (const TqWhere_Group& group : wheres) {
        const bool negated = group.Gate == TqServer_Gate::And_Not || group.Gate == TqServer_Gate::Or_Not;
        // A negated group selects rows without these texts, so it offers nothing.
        if (negated || !Same_Text(group.Field, Catalog_Password_Field))
            continue;
        // Texts {"a", "", "a", "b"} give Offered {"a", "b"}.
        for (const std::u16string& text : group.Texts)
            if (!text.empty() && std::find(passwords.Offered.begin(), passwords.Offered.end(), text) ==
                                     passwords.Offered.end())
                passwords.Offered.push_back(text);
    }
    return passwords;
}

void Filter_Catalog_Rows(const TqCatalog_Passwords& passwords, size_t column, std::vector<TqServer_Row>& rows)
{
    std::erase_if(rows, [&](const TqServer_Row& row) {
        const std::u16string& password = row[column].Text;
        // A row with no password stays, whatever was offered.
        return !password.empty() &&
               std::find(passwords.Offered.begin(), passwords.Offered.end(), password) == passwords.Offered.end();
    });
    for (TqServer_Row& row : rows)
        row[column].Text.clear();
}
