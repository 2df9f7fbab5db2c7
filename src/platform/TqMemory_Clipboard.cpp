/*
 * Keeps clipboard text in memory; setting empty text still counts as having text.
 */
#include "platform/TqMemory_Clipboard.h"

void TqMemory_Clipboard::Clear()
{
    text_.clear();
    has_text_ = false;
}

bool TqMemory_Clipboard::Set_Text(std::u16string_view text)
{
    text_ = text;
    has_text_ = true;
    return true;
}
