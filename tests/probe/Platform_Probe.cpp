// A small program that the platform tests start as a real process:
//   platform_probe instance   the single-instance check, then "running" until its input closes
//   platform_probe version    prints Program_Version_Text
//   platform_probe wallpaper  removes the desktop picture, then "removed" until its input closes
//   platform_probe restore    puts back the desktop picture, as every start does
//   platform_probe delete-tree FOLDER   Delete_Folder_Tree

#include "platform/Files.h"
#include "platform/os/Program_Version.h"
#include "platform/os/Startup_Checks.h"
#include "platform/os/Wallpaper.h"
#include "platform/Unicode.h"

#include <cstdio>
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
    if (command == "version") {
        std::cout << Wide_To_Utf8(Program_Version_Text()) << std::endl;
        return 0;
    }
    return 3;
}
