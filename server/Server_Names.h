#pragma once
// Names the server and its administration share with the clients: the server folders of the
// supervisor's database folder and the support folder.

#include <string_view>

// Packages of published applications: <name>.zip and <name>_Inst.zip.
inline constexpr std::u16string_view App_Updates_Folder = u"Application Updates";
// Connection profiles that clients download before they log in.
inline constexpr std::u16string_view Profiles_Folder = u"Connection Profiles";
// Files customers send to the support team.
inline constexpr std::u16string_view Uploads_Folder = u"Uploaded from Setup";
// The support desk's database folder, where customers log in, and the name of its default profile,
// which everyone may download.
inline constexpr std::u16string_view Support_DB_Folder = u"ORV Support";
inline constexpr std::u16string_view Default_Support_Profile = u"ORV Support";
// The support agents' database folder, whose profile only staff hold, and its relay group with the
// support desk.
inline constexpr std::u16string_view Agents_DB_Folder = u"ORV Agents";
inline constexpr std::u16string_view Support_Relay_Group = u"support";
// "Updated By" of the rows the server writes into "ORV_IP Signals".
inline constexpr std::u16string_view Server_Signature = u"orv-server";
