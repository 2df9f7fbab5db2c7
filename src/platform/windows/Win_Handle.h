#pragma once
// A kernel handle that closes itself.

#include <windows.h>

#include <memory>

struct Handle_Closer {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Unique_Handle = std::unique_ptr<void, Handle_Closer>;

// Owns the handle; INVALID_HANDLE_VALUE, as some calls fail with, becomes empty.
inline Unique_Handle Own_Handle(HANDLE handle)
{
    return Unique_Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}
