/*
 * Splits and joins path text with "\" and "/" both taken as delimiters. Two private scans find the
 * last delimiter, one of them skipping the final character so that a trailing delimiter does not
 * end the search, and the public functions cut the text at the index found. Paths given to the
 * operating system get every delimiter replaced by the platform's and are converted to UTF-8.
 */
#include "platform/Paths.h"

#include "platform/Text.h"
#include "platform/Unicode.h"

#include <algorithm>

namespace {

constexpr size_t Max_File_Name = 512;

bool Is_Delimiter(char16_t c) { return c == u'\\' || c == u'/'; }

// Index of the last delimiter before the last character, or npos.
size_t Last_Delimiter_Before_End(std::u16string_view path)
{
    // Starts at size() - 1 and decrements before each test, so the last character is never
    // examined: in "a/b/" it checks "b", then finds "/" at 1. The path needs at least one
    // character, which Folder_Of ensures.
    for (size_t i = path.size() - 1; i-- > 0;)
        if (Is_Delimiter(path[i]))
            return i;
    return std::u16string_view::npos;
}

size_t Name_Start(std::u16string_view path)
{
    for (size_t i = path.size(); i-- > 0;)
        if (Is_Delimiter(path[i]))
            return i + 1;
    return 0;
}

}  // namespace

std::u16string Add_Backslash(std::u16string_view path)
{
    std::u16string out(path);
    if (!out.empty() && !Is_Delimiter(out.back()))
        out.push_back(Folder_Delimiter());
    return out;
}

std::u16string Program_Folder() { return Folder_Of(Program_Path()); }

std::u16string Folder_Of(std::u16string_view path)
{
    if (path.size() <= 1)
        return {};
    size_t at = Last_Delimiter_Before_End(path);
    return at == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, at + 1));
}

std::u16string File_Name_Of(std::u16string_view path, bool keep_extension)
{
    std::u16string_view name = path.substr(Name_Start(path));
    name = name.substr(0, Max_File_Name);
    if (!keep_extension) {
        size_t dot = name.rfind(u'.');
        // The dot > 0 test keeps a name whose only dot comes first whole: ".bashrc" stays
        // ".bashrc" instead of becoming empty.
        if (dot != std::u16string_view::npos && dot > 0)
            name = name.substr(0, dot);
    }
    return std::u16string(name);
}

std::u16string File_Extension(std::u16string_view path)
{
    std::u16string_view name = path.substr(Name_Start(path));
    size_t dot = name.rfind(u'.');
    return dot == std::u16string_view::npos ? std::u16string() : Lower_Text(name.substr(dot + 1));
}

std::string Os_Path(std::u16string_view path)
{
    std::u16string native(path);
    // Both delimiters are replaced, so on Linux a backslash also becomes "/".
    std::replace_if(native.begin(), native.end(), Is_Delimiter, Folder_Delimiter());
    return Wide_To_Utf8(native);
}

std::u16string From_Os_Path(std::string_view path) { return Utf8_To_Wide(path); }
