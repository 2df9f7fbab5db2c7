#pragma once
// The X half of the wallpaper: the root window's background.

// plain true: a plain black background, remembering the picture pixmap the desktop published in
// _XROOTPMAP_ID (or ESETROOT_PMAP_ID); a background nobody published is left alone, since it could
// not be put back. plain false: that pixmap again (the one published now, after a run that
// crashed). False without a display.
bool Os_Root_Background(bool plain);
