#pragma once
// One attribute of a record-document element: a byte-string name and a wide-text value.

#include <array>
#include <cstddef>
#include <string>

struct TqXML_Argument {
    std::string Arg_Name;
    std::u16string Arg_Value;

    bool operator==(const TqXML_Argument&) const = default;
};

// The parser holds at most this many attributes per element; a start tag with more is rejected.
inline constexpr size_t TqXML_Max_Arguments = 100;

// What the parse callbacks receive: the parser's fixed array, entries beyond those present empty.
using TqXML_Arguments = std::array<TqXML_Argument, TqXML_Max_Arguments>;
