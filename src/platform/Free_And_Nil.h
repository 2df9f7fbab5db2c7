#pragma once
// Free-and-nil: the reference is cleared before the object is freed, and an ordinary exception thrown
// while freeing is written to the log instead of reaching the caller. Anything that is not a
// std::exception still propagates.

#include "platform/Log.h"

#include <exception>
#include <memory>
#include <string>

template <class T>
void Free_And_NIL(std::unique_ptr<T>& reference)
{
    T* object = reference.release();
    try {
        delete object;
    } catch (const std::exception& error) {
        Write_Log_Ansi(std::string("Execption on Free_And_NIL: ") + error.what());
    }
}
