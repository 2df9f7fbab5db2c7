#pragma once
// The application's schema: the tables of the maker's database that the client, the server and the
// tools all read and write, defined once here.

#include "data/TqScm.h"

#include <string_view>

inline constexpr std::u16string_view App_Updates_Table = u"ORV_Application Updates";
inline constexpr std::u16string_view App_Shortcuts_Table = u"ORV_Application Updates Shortcuts";
inline constexpr std::u16string_view Files_List_Table = u"ORV_FilesList_Header";
inline constexpr std::u16string_view IP_Signals_Table = u"ORV_IP Signals";
inline constexpr std::u16string_view Keep_Alive_Table = u"ORV_Monitor KeepAlive";

// Adds the application's tables, with all their fields, to a schema.
void Define_App_Schema(TqScm& scm);
