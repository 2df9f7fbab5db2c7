#include "platform/Code_Pages.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace {

constexpr char16_t Replacement = 0xFFFD;

const wchar_t* As_Wide(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

// The stateful and Unicode code pages take no flags and no default character.
int Encode(std::u16string_view text, unsigned code_page, char* out, int room, bool plain)
{
    BOOL used_default = FALSE;
    return WideCharToMultiByte(code_page, plain ? 0 : WC_NO_BEST_FIT_CHARS, As_Wide(text), int(text.size()), out,
                               room, plain ? nullptr : "?", plain ? nullptr : &used_default);
}

// Decodes the whole input; false when the system refuses it (bad input under MB_ERR_INVALID_CHARS,
// or flags the code page does not take).
bool Decode(std::string_view bytes, unsigned code_page, DWORD flags, std::u16string& text)
{
    const int size = MultiByteToWideChar(code_page, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    if (size <= 0)
        return false;
    text.resize(size_t(size));
    return MultiByteToWideChar(code_page, flags, bytes.data(), int(bytes.size()),
                               reinterpret_cast<wchar_t*>(text.data()), size) == size;
}

// Input that does not decode as a whole: one character at a time, so that only the bad characters
// become U+FFFD. Code pages of more than two bytes a character are decoded as the system can.
void Decode_Piecewise(std::string_view bytes, unsigned code_page, std::u16string& text)
{
    CPINFO info{};
    if (!GetCPInfo(code_page, &info) || info.MaxCharSize > 2) {
        if (!Decode(bytes, code_page, 0, text))
            text.clear();
        return;
    }
    text.clear();
    std::u16string piece;
    for (size_t i = 0; i < bytes.size();) {
        const bool lead = info.MaxCharSize == 2 && IsDBCSLeadByteEx(code_page, BYTE(bytes[i]));
        const size_t length = lead && i + 1 < bytes.size() ? 2 : 1;
        if (Decode(bytes.substr(i, length), code_page, MB_ERR_INVALID_CHARS, piece)) {
            text.append(piece);
            i += length;
        } else {
            // Only the bad byte goes: a lead byte with a wrong partner leaves the partner to be read.
            text.push_back(Replacement);
            ++i;
        }
    }
}

}  // namespace

bool Os_To_Code_Page(std::u16string_view text, unsigned code_page, std::string& bytes)
{
    if (!IsValidCodePage(code_page) || text.size() > INT_MAX / 4)
        return false;
    bytes.clear();
    if (text.empty())
        return true;
    bool plain = false;
    int size = Encode(text, code_page, nullptr, 0, plain);
    if (size <= 0 && (GetLastError() == ERROR_INVALID_FLAGS || GetLastError() == ERROR_INVALID_PARAMETER)) {
        plain = true;
        size = Encode(text, code_page, nullptr, 0, plain);
    }
    if (size <= 0)
        return false;
    bytes.resize(size_t(size));
    bytes.resize(size_t(std::max(0, Encode(text, code_page, bytes.data(), size, plain))));
    return true;
}

bool Os_From_Code_Page(std::string_view bytes, unsigned code_page, std::u16string& text)
{
    if (!IsValidCodePage(code_page) || bytes.size() > INT_MAX / 2)
        return false;
    text.clear();
    if (bytes.empty() || Decode(bytes, code_page, MB_ERR_INVALID_CHARS, text))
        return true;
    if (GetLastError() == ERROR_INVALID_FLAGS) {
        if (!Decode(bytes, code_page, 0, text))
            text.clear();
        return true;
    }
    Decode_Piecewise(bytes, code_page, text);
    return true;
}

unsigned Os_Ansi_Code_Page() { return GetACP(); }

std::u16string Os_Lower_Case(std::u16string_view text)
{
    std::u16string lower(text);
    if (text.empty() || text.size() > INT_MAX)
        return lower;
    const int size = int(text.size());
    std::u16string mapped(text.size(), u'\0');
    if (LCMapStringW(LOCALE_USER_DEFAULT, LCMAP_LOWERCASE, As_Wide(text), size,
                     reinterpret_cast<wchar_t*>(mapped.data()), size) == size)
        lower = mapped;
    return lower;
}
