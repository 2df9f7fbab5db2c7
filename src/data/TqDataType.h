#pragma once
// Field kinds: the fixed one-byte enumeration carried by stored tables, sort key lists and the
// wire, their names, and the storage class each kind uses.

#include <cstdint>
#include <string>
#include <string_view>

enum TqDataType : uint8_t {
    qe_String,
    qe_Serial,
    qe_Name,
    qe_Phone,
    qe_Integer,
    qe_Real,
    qe_Money,
    qe_Bool,
    qe_Date,
    qe_Hour,
    qe_FixDT,
    qe_Status,
    qe_Month,
    qe_Week
};

inline constexpr int Data_Type_Count = 14;

// How a value of a kind is stored in a record.
enum Tqds_FldStorage : uint8_t {
    qe_WideChar,
    qe_Double,
    qe_Byte,
    qe_Extended
};

// String kinds keep their value as text; every other kind as an 80-bit real.
constexpr bool IS_String_Kind(TqDataType kind) { return kind < qe_Integer; }

// The kinds of a day, picked from a month calendar where no list of values is given.
constexpr bool Is_Calendar_Kind(TqDataType kind)
{
    return kind == qe_Date || kind == qe_FixDT || kind == qe_Month || kind == qe_Week;
}

constexpr Tqds_FldStorage Storage_Of_Kind(TqDataType kind)
{
    return IS_String_Kind(kind) ? qe_WideChar : qe_Extended;
}

// Bytes of one value in a record: text_length is the field's length in characters.
uint32_t Storage_Size(Tqds_FldStorage storage, uint16_t text_length);

// Only these kinds honour a field's local-language flag: String, Serial, Name, Bool, Status, Month.
bool Kind_Honours_Local_Lang(TqDataType kind);

// "String" ... "Week"; the empty text for a value outside the enumeration.
std::u16string Kind_Name(TqDataType kind);
// The kind of a name (ASCII letters without case); any other name gives qe_String.
TqDataType Kind_From_Name(std::u16string_view name);
