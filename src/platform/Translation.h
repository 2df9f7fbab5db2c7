#pragma once
// Translation of captions and messages. The application schema installs the translator when it loads;
// until then (and for an empty text) the text comes back unchanged.

#include "platform/Types.h"

#include <functional>
#include <string>
#include <string_view>

// Translates text into a language (never qe_Unknown: the caller has resolved it).
using TqTranslate_Hook = std::function<std::u16string(std::u16string_view text, TqTranslation_Language language)>;

// Installs the translator; an empty hook removes it.
void Set_Translate_Hook(TqTranslate_Hook hook);

// Into the application language, or into the given one (qe_Unknown = the application language).
std::u16string Translate_Text(std::u16string_view text);
std::u16string Translate_Text(std::u16string_view text, TqTranslation_Language language);

// Windows locale id of a language: 1037 Hebrew, 1049 Russian, 1025 Arabic, 1034 Spanish, 2052 Chinese,
// 1033 for English and all others.
int Language_LCID(TqTranslation_Language language);
