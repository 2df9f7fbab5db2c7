// Arbitrary text, read as UTF-8 and as raw UTF-16, through the cleaners that turn outside text into file
// names, identifiers and list items. What comes out must hold none of the characters they remove.

#include "platform/Text.h"
#include "platform/TqStringList.h"
#include "platform/Unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs each input through the text cleaners twice, first decoded from UTF-8 and then as raw UTF-16
// pairs, and checks every output against the characters its cleaner removes. Each Check_ helper
// walks one output, and any broken rule goes through Require, whose abort makes the fuzzer keep
// the input. Inputs over 8192 bytes are skipped.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void Check_Safe_Name(const std::u16string& name, bool keep_star)
{
    for (char16_t c : name) {
        Require(c >= 32 && c != 127);
        // The star is tested apart from this set because Safe_File_Name(text, true) may keep it.
        Require(std::u16string_view(u"\"#$%&'/\\~^:;|{}[]?").find(c) == std::u16string_view::npos);
        Require(keep_star || c != u'*');
    }
}

void Check_Identifier(const std::u16string& identifier)
{
    for (char16_t c : identifier)
        Require((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_');
    // An empty identifier passes, but a non-empty one must not start with a digit.
    Require(identifier.empty() || identifier[0] < u'0' || identifier[0] > u'9');
}

void Check_Clean(const std::u16string& clean, bool keep_line_breaks)
{
    for (size_t i = 0; i < clean.size(); ++i) {
        char16_t c = clean[i];
        Require(c != u'\t' && c != 127 && !(c >= 0x202A && c <= 0x202F) && !(c >= 0x205F && c <= 0x206F));
        // CR must open a CRLF pair and LF close one, and both only when line breaks are kept: in
        // "a\r\nb", index 1 needs '\n' after it and index 2 needs '\r' before it.
        if (c == u'\r')
            Require(keep_line_breaks && i + 1 < clean.size() && clean[i + 1] == u'\n');
        else if (c == u'\n')
            Require(keep_line_breaks && i > 0 && clean[i - 1] == u'\r');
        else
            Require(c >= 32);
    }
}

void Check_Stripped(const std::u16string& stripped)
{
    size_t open = stripped.find(u'<');
    // Only a '<' with a '>' somewhere after it counts as a leftover tag, so a lone '<' passes.
    Require(open == std::u16string::npos || stripped.find(u'>', open) == std::u16string::npos);
}

void Check_List(const std::u16string& text, char16_t separator)
{
    TqStringList list;
    list.Load_List_From_String(text, separator);
    // Even empty text must give one row, and at most one more row than the text has characters,
    // e.g. 3 rows for 2 characters.
    Require(list.Data_RowCount() >= 1 && size_t(list.Data_RowCount()) <= text.size() + 1);
    for (int i = 0; i < list.Data_RowCount(); ++i)
        for (char16_t c : list.GetStringItem(i))
            Require((c >= 32 || c == u'\t') && (separator < 32 || c != separator));
}

void Run(const std::u16string& text)
{
    Check_Safe_Name(Safe_File_Name(text), false);
    Check_Safe_Name(Safe_File_Name(text, true), true);
    Check_Identifier(Identifier_Text(text));
    Check_Clean(Clean_White_Space(text), false);
    Check_Clean(Clean_White_Space(text, true), true);
    Check_Stripped(Strip_Markup_Tags(text));
    Check_List(text, 0);
    Check_List(text, u';');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    Run(Utf8_To_Wide(std::string(reinterpret_cast<const char*>(data), size)));
    // An odd size drops the last byte, and each pair is copied in host byte order.
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    Run(wide);
    return 0;
}
