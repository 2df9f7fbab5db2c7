#pragma once
// The lines of a field's values list (the choices of a select, the names of Status values).

#include <cstddef>
#include <string_view>
#include <vector>

// The lines, split at CR LF, LF or CR; an empty list is one empty line. At most Max_Lines are
// taken: a list comes from the schema and must not make a loop over it unbounded.
std::vector<std::u16string_view> Value_List_Lines(std::u16string_view List, size_t Max_Lines);
