// A small program that the platform tests start as a real process:
//   platform_probe instance   the single-instance check, then "running" until its input closes
//   platform_probe version    prints Program_Version_Text
//   platform_probe wallpaper  removes the desktop picture, then "removed" until its input closes
//   platform_probe restore    puts back the desktop picture, as every start does
//   platform_probe delete-tree FOLDER   Delete_Folder_Tree
//   platform_probe hold FILE MODE        opens the file with a file stream's mode (0..3), says "held" or
//                                        "refused", and keeps it open until its input closes

#include "platform/File_Handles.h"
#include "platform/Files.h"
#include "platform/os/Program_Version.h"
#include "platform/os/Startup_Checks.h"
#include "platform/os/Wallpaper.h"
#include "platform/Unicode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "instance") {
        Check_OS_And_Single_Instance(false);
        std::cout << "running" << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        return 0;
    }
    if (command == "wallpaper") {
        Desktop_Wallpaper(false);
        std::cout << "removed" << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        Desktop_Wallpaper(true);
        return 0;
    }
    if (command == "restore") {
        Desktop_Wallpaper(true);
        return 0;
    }
    if (command == "delete-tree" && argc > 2) {
        Delete_Folder_Tree(Utf8_To_Wide(argv[2]));
        return 0;
    }
    if (command == "hold" && argc > 3) {
        TqFile_Handle handle = Open_File_Handle(Utf8_To_Wide(argv[2]), uint8_t(std::atoi(argv[3])));
        std::cout << (handle == No_File_Handle ? "refused" : "held") << std::endl;
        std::string ignored;
        while (std::getline(std::cin, ignored)) {
        }
        Close_Handle(handle, u"platform_probe");
        return 0;
    }
    if (command == "version") {
        std::cout << Wide_To_Utf8(Program_Version_Text()) << std::endl;
        return 0;
    }
    return 3;
}
