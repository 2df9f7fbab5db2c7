#pragma once
// The install page's three folder choices, by the names of their radio buttons:
//   program_files     the system's folder for programs + "ORV Software" (on Linux "/opt/ORV Software/"
//                     when this user may write it, otherwise the user's own programs folder + "ORV
//                     Software/")
//   user_folder       the home folder + "ORV Software"
//   downloads_folder  the user's download folder
// Every folder ends with the platform's delimiter; an unknown name gives the empty text.

#include <string>
#include <string_view>

std::u16string Install_Folder_Choice(std::u16string_view button);
// The folder that every choice but the downloads folder ends in, with the closing delimiter.
std::u16string Install_Group_Folder();
// The program_files choice, which each platform's folder defines.
std::u16string Program_Files_Install_Folder();
// The system folder that program_files prefers on Linux.
inline constexpr std::u16string_view System_Programs_Folder = u"/opt/ORV Software/";
