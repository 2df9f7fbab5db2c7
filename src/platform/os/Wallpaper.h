#pragma once
// The desktop picture, removed while the screen is shared and put back afterwards. Nothing is ever
// reported to the caller.
//
// Windows: the session's wallpaper (SystemParametersInfoW), changed and broadcast but never written to
// the user's profile, so the profile keeps the picture; a run that ended without putting it back (a
// crash) is mended by the next start, which takes it from the profile again.
//
// Linux, best effort: any X session gets its root window's background made plain, which lives only
// as long as the session; desktops that draw the picture themselves from a setting of the user's
// profile (GNOME, Cinnamon, MATE: gsettings; XFCE: xfconf) must have that setting emptied. Before
// anything is changed, what puts it back is written to a file in the user's runtime folder, so that
// a run that crashed is mended by the next start.

// restore false: removes the picture (keeping what puts it back); restore true: puts back whatever was
// removed, in this run or in one that crashed, and forgets it; nothing when nothing was removed.
void Desktop_Wallpaper(bool restore);
