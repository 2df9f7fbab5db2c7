#pragma once
// COM on the calling thread for one use of a shell object, in the single-threaded apartment the shell
// asks for; a thread already in COM keeps its own apartment.

#include <objbase.h>

class Com_Scope {
public:
    Com_Scope() : initialised_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~Com_Scope()
    {
        if (initialised_)
            CoUninitialize();
    }
    Com_Scope(const Com_Scope&) = delete;
    Com_Scope& operator=(const Com_Scope&) = delete;

private:
    bool initialised_;
};
