#pragma once
// The schema fields whose values the row streams of the tests' requests and answers carry.

#include <string>
#include <vector>

class TqScmField;

// The named fields of a table of the server's schema, in the order named; all its fields when none
// are named.
std::vector<const TqScmField*> Row_Fields(const std::u16string& table, const std::vector<std::u16string>& fields);
