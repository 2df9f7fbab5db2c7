#pragma once
// What a parse may build from one document, whoever sent it: the longest text (element text,
// attribute value or name, in bytes as sent) and the most lines a list text splits into (field
// lists, user lists). The largest genuine texts are the online-user lists of a thousand logins;
// the defaults leave room many times over and still keep a hostile document's parse small.

#include <cstddef>
#include <cstdint>

inline constexpr int64_t Default_Max_Text_Bytes = int64_t(1) << 20;
inline constexpr size_t Default_Max_List_Lines = 16384;
