/*
 * Tells the Windows shell that file associations changed, so that it refreshes what it shows.
 */
#include "app/setup/Desktop_Refresh.h"

#include <windows.h>
#include <shlobj.h>

void Refresh_Desktop_Menus() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }
