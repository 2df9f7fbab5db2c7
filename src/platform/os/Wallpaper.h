#pragma once
// The desktop picture, removed while the screen is shared and put back afterwards. Best effort: a desktop
// with a known setting (GNOME, Cinnamon, MATE: gsettings; XFCE: xfconf) gets its setting changed, any
// other X session its root window's background; nothing is ever reported to the caller.

// restore false: removes the picture (remembering it); restore true: puts back what was removed.
void Desktop_Wallpaper(bool restore);
