#pragma once
// Tells the desktop that programs and their icons changed, so that the menus show freshly installed
// shortcuts. On Linux: update-desktop-database on the user's applications folder and xdg-desktop-menu
// forceupdate, each when it is installed, started without waiting; on Windows the shell's notice that
// associations and icons changed.

void Refresh_Desktop_Menus();
