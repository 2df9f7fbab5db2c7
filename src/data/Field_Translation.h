#pragma once
// Per-language captions and values lists of a schema field.

#include "platform/Types.h"

#include <array>
#include <memory>
#include <string>

// One string per language, English to Hindi. German and Unknown have no string of their own.
struct Trt_Language_String {
    std::array<std::u16string, 8> Strings;

    // The string of a language; empty for German, Unknown and any other value.
    const std::u16string& Get(TqTranslation_Language lang) const;
    void Set_All(const std::u16string& text);
};

// The translation record every schema field owns.
struct Trt_Field_Translation_Node {
    Trt_Language_String Visual_Name;
    bool Enable_Values_List = false;
    std::unique_ptr<Trt_Language_String> Values_List;
    std::unique_ptr<Trt_Language_String> Custom_Visual_Name;
    std::unique_ptr<Trt_Language_String> Custom_Values_List;
};

// The text of an optional language string: empty when the record is absent.
const std::u16string& Language_String_Of(const std::unique_ptr<Trt_Language_String>& strings,
                                         TqTranslation_Language lang);
