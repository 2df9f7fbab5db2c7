#pragma once
// The catalog's passwords in the public folder, whose key every client holds. "Pw for Custom" of
// "ORV_Application Updates" is never sent, and a row that has a password comes only to a query
// that offered exactly that password (a condition on the field, not negated); loads by name and
// every other read get the rows without one. Offered passwords that are no application's are
// tries, which the server rate-limits per address.

#include "server/requests/TqServer_Request.h"
#include "server/storage/TqServer_Row.h"

#include <string>
#include <vector>

class TqScmTable;

inline constexpr std::u16string_view Catalog_Password_Field = u"Pw for Custom";

struct TqCatalog_Passwords {
    // The password field's index in the table; -1 when the table is not the catalog.
    int Field = -1;
    // The non-empty passwords the query offered.
    std::vector<std::u16string> Offered;
};

TqCatalog_Passwords Catalog_Passwords(const TqScmTable& table, const std::vector<TqWhere_Group>& wheres);

// Drops the rows whose password was not offered and blanks the password in the rest; `column` is
// where the password is in the rows.
void Filter_Catalog_Rows(const TqCatalog_Passwords& passwords, size_t column, std::vector<TqServer_Row>& rows);
