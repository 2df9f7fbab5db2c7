/*
 * Keeps the process-wide clipboard in a function-local shared pointer, so an in-memory one exists
 * from the first call and Set_Clipboard can replace it.
 */
#include "platform/TqClipboard.h"

#include "platform/TqMemory_Clipboard.h"

namespace {

std::shared_ptr<TqClipboard>& Installed()
{
    static std::shared_ptr<TqClipboard> clipboard = std::make_shared<TqMemory_Clipboard>();
    return clipboard;
}

}  // namespace

TqClipboard& Clipboard()
{
    return *Installed();
}

void Set_Clipboard(std::shared_ptr<TqClipboard> clipboard)
{
    Installed() = clipboard ? std::move(clipboard) : std::make_shared<TqMemory_Clipboard>();
}
