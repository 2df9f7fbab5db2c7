#include "platform/Std_Streams.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <initializer_list>

void Binary_Std_Streams()
{
    for (FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
}

void Attach_Parent_Console()
{
    // Streams redirected to a file or a pipe are already open; only missing ones go to the console.
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if ((output != nullptr && output != INVALID_HANDLE_VALUE) || !AttachConsole(ATTACH_PARENT_PROCESS))
        return;
    SetConsoleOutputCP(CP_UTF8);
    std::FILE* ignored = nullptr;
    freopen_s(&ignored, "CONOUT$", "w", stdout);
    freopen_s(&ignored, "CONOUT$", "w", stderr);
    freopen_s(&ignored, "CONIN$", "r", stdin);
}

bool Is_Terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }
