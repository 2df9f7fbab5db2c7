/*
 * Returns per-language strings by reference. A language outside the array and an absent record
 * both yield one shared empty string, so the returned reference never dangles.
 */
#include "data/Field_Translation.h"

namespace {

const std::u16string No_Text;

}  // namespace

const std::u16string& Trt_Language_String::Get(TqTranslation_Language lang) const
{
    // Any language value from 8 up has no slot and lands here.
    if (lang >= Strings.size())
        return No_Text;
    return Strings[lang];
}

void Trt_Language_String::Set_All(const std::u16string& text)
{
    Strings.fill(text);
}

const std::u16string& Language_String_Of(const std::unique_ptr<Trt_Language_String>& strings,
                                         TqTranslation_Language lang)
{
    return strings ? strings->Get(lang) : No_Text;
}
