/*
 * Bridges SDL's UTF-8 clipboard to UTF-16, converting on every call; Get_Text frees SDL's buffer
 * and gives an empty string when SDL returns none.
 */
#include "ui/host/sdl2/TqSdl2_Clipboard.h"

#include "platform/Unicode.h"

#include <SDL.h>

void TqSdl2_Clipboard::Clear()
{
    SDL_SetClipboardText("");
}

bool TqSdl2_Clipboard::Has_Text()
{
    return SDL_HasClipboardText() == SDL_TRUE;
}

std::u16string TqSdl2_Clipboard::Get_Text()
{
    char* text = SDL_GetClipboardText();
    if (!text)
        return {};
    std::u16string wide = Utf8_To_Wide(text);
    SDL_free(text);
    return wide;
}

bool TqSdl2_Clipboard::Set_Text(std::u16string_view text)
{
    return SDL_SetClipboardText(Wide_To_Utf8(text).c_str()) == 0;
}
