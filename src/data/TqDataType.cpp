/*
 * Maps field kinds to their names and to the bytes their storage class takes in a record.
 * Kind_Names is indexed by the TqDataType value, so its order must follow the enumeration.
 */
#include "data/TqDataType.h"

#include "platform/Text.h"

namespace {

constexpr std::u16string_view Kind_Names[Data_Type_Count] = {
    u"String", u"Serial", u"Name",   u"Phone", u"Integer", u"Real",  u"Money",
    u"Bool",   u"Date",   u"Hour",   u"FixDT", u"Status",  u"Month", u"Week"};

}  // namespace

// A wide-char field takes two bytes per character, so a 30-character field takes 60. An extended
// value takes its 10 bytes whatever the length.
uint32_t Storage_Size(Tqds_FldStorage storage, uint16_t text_length)
{
    switch (storage) {
    case qe_WideChar: return 2u * text_length;
    case qe_Double: return 8;
    case qe_Byte: return 1;
    case qe_Extended: return 10;
    }
    // Reached only for a value outside the enumeration.
    return 0;
}

bool Kind_Honours_Local_Lang(TqDataType kind)
{
    switch (kind) {
    case qe_String:
    case qe_Serial:
    case qe_Name:
    case qe_Bool:
    case qe_Status:
    case qe_Month: return true;
    default: return false;
    }
}

std::u16string Kind_Name(TqDataType kind)
{
    // Guards the Kind_Names index against values the enumeration does not name.
    if (kind >= Data_Type_Count)
        return {};
    return std::u16string(Kind_Names[kind]);
}

TqDataType Kind_From_Name(std::u16string_view name)
{
    // Scans the names in kind order; an unknown or empty name falls through to qe_String.
    for (int k = 0; k < Data_Type_Count; ++k)
        if (Same_Text(name, Kind_Names[k]))
            return TqDataType(k);
    return qe_String;
}
