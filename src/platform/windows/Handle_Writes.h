#pragma once
// Writes to a file handle until every byte is out: WriteFile may take less than it is given.

#include <windows.h>

#include <algorithm>
#include <cstddef>

// The bytes written, short of size only where a write failed.
inline size_t Write_To_Handle(HANDLE handle, const void* data, size_t size)
{
    size_t done = 0;
    while (done < size) {
        DWORD put = 0;
        const DWORD chunk = DWORD(std::min<size_t>(size - done, size_t(1) << 30));
        if (!WriteFile(handle, static_cast<const char*>(data) + done, chunk, &put, nullptr) || put == 0)
            break;
        done += put;
    }
    return done;
}
