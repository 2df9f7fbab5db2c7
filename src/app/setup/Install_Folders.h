#pragma once
// The install page's three folder choices, by the names of their radio buttons:
//   program_files     a system folder for programs, "/opt/ORV Software/", when this user may write it;
//                     otherwise the user's own programs folder + "ORV Software/"
//   user_folder       the home folder + "ORV Software/"
//   downloads_folder  the user's download folder
// Every folder ends with "/"; an unknown name gives the empty text.

#include <string>
#include <string_view>

std::u16string Install_Folder_Choice(std::u16string_view button);
// The system folder that program_files prefers.
inline constexpr std::u16string_view System_Programs_Folder = u"/opt/ORV Software/";
// The folder that every choice but the downloads folder ends in.
inline constexpr std::u16string_view Install_Group_Folder = u"ORV Software/";
