#pragma once
// The screen as Win32 reports it: the monitors with their work areas, and the mouse position.

#include "ui/windows/TqMonitor.h"

#include <vector>

// Every monitor of the desktop, the primary one first.
std::vector<TqMonitor> Win32_Monitors();
// The mouse position in screen coordinates; (0, 0) when the system does not say.
TPoint Win32_Cursor_Pos();
