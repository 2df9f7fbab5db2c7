/*
 * Converts text between UTF-16 and the bytes of a Windows code page using iconv, lowers UTF-16
 * text using the C.UTF-8 locale, and reports 1252 as the ANSI code page. Each conversion first
 * maps the code page number to an iconv encoding name and fails when no name is known. Text that
 * is pure ASCII, in any code page but UTF-7, is copied unit for unit without opening iconv.
 * Anything else goes through one converter that replaces what it cannot convert, so once the
 * converter opens, the call succeeds.
 */
#include "platform/Code_Pages.h"

#include <iconv.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>

namespace {

// iconv's name for a Windows code page; empty when we do not know it.
std::string Iconv_Name(unsigned code_page)
{
    switch (code_page) {
    case 65000: return "UTF-7";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28603: return "ISO-8859-13";
    case 28605: return "ISO-8859-15";
    case 38598: return "ISO-8859-8";
    case 936: return "GBK";
    case 950: return "BIG5";
    case 932: return "CP932";
    case 949: return "CP949";
    case 50220:
    case 50221:
    case 50222: return "ISO-2022-JP";
    case 50225: return "ISO-2022-KR";
    default: break;
    }
    // Example: 28594 gives "ISO-8859-4"; the range 28591 to 28599 maps to parts 1 to 9.
    if (code_page >= 28591 && code_page <= 28599)
        return "ISO-8859-" + std::to_string(code_page - 28590);
    // 1250 to 1258 become "CP1250" to "CP1258".
    if (code_page >= 1250 && code_page <= 1258)
        return "CP" + std::to_string(code_page);
    if (code_page == 437 || code_page == 850 || code_page == 852 || code_page == 855 ||
        code_page == 857 || code_page == 862 || code_page == 866 || code_page == 874)
        return "CP" + std::to_string(code_page);
    // An empty name makes both conversion functions return false.
    return {};
}

// Every code page named above except UTF-7 holds ASCII as itself.
bool Ascii_Only(std::string_view bytes, unsigned code_page)
{
    // An empty input counts as ASCII, so it converts to empty output without iconv.
    return code_page != 65000 &&
           std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
}

bool Ascii_Only(std::u16string_view text, unsigned code_page)
{
    return code_page != 65000 && std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; });
}

// Runs iconv over the whole input. Unconvertible input is replaced (one unit of input skipped and
// `substitute` written), so the result is always complete.
std::string Run_Iconv(iconv_t cd, std::string_view input, size_t unit, std::string_view substitute)
{
    std::string output;
    // The reservation is only a first guess; the string grows as needed.
    output.reserve(input.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    while (in_left > 0) {
        char* out = buffer;
        size_t out_left = sizeof buffer;
        // iconv moves in, in_left and out past what it consumed and wrote, so the bytes produced
        // are appended even when the call stopped early.
        size_t result = iconv(cd, &in, &in_left, &out, &out_left);
        output.append(buffer, size_t(out - buffer));
        // E2BIG only means the 4096-byte buffer filled, so the loop goes on with an emptied
        // buffer. For example, 10000 output bytes arrive as 4096, 4096 and 1808.
        if (result != size_t(-1) || errno == E2BIG)
            continue;
        size_t skip = std::min(unit, in_left);  // EILSEQ or EINVAL: step over one unit
        in += skip;
        in_left -= skip;
        output.append(substitute);
    }
    char* out = buffer;
    size_t out_left = sizeof buffer;
    // This call must follow the loop so that any closing shift bytes land after all the converted
    // text.
    iconv(cd, nullptr, nullptr, &out, &out_left);  // flush any shift state
    output.append(buffer, size_t(out - buffer));
    return output;
}

}  // namespace

bool Os_To_Code_Page(std::u16string_view text, unsigned code_page, std::string& bytes)
{
    const std::string target = Iconv_Name(code_page);
    if (target.empty())
        return false;
    if (Ascii_Only(text, code_page)) {
        bytes.assign(text.begin(), text.end());
        return true;
    }
    iconv_t cd = iconv_open(target.c_str(), "UTF-16LE");
    if (cd == iconv_t(-1))
        return false;
    // UTF-16 input is handed over as raw bytes, twice its unit count, so a bad unit skips 2 bytes
    // and writes "?".
    bytes = Run_Iconv(cd, {reinterpret_cast<const char*>(text.data()), text.size() * 2}, 2, "?");
    iconv_close(cd);
    return true;
}

bool Os_From_Code_Page(std::string_view bytes, unsigned code_page, std::u16string& text)
{
    const std::string source = Iconv_Name(code_page);
    if (source.empty())
        return false;
    if (Ascii_Only(bytes, code_page)) {
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
    iconv_t cd = iconv_open("UTF-16LE", source.c_str());
    if (cd == iconv_t(-1))
        return false;
    // Byte input skips one byte per bad sequence and writes the two-byte substitute, which keeps
    // the output an even number of bytes.
    const std::string wide = Run_Iconv(cd, bytes, 1, std::string("\xFD\xFF", 2));
    iconv_close(cd);
    // Each pair of output bytes becomes one char16_t, copied in memory order.
    text.assign(wide.size() / 2, u'\0');
    std::memcpy(text.data(), wide.data(), text.size() * 2);
    return true;
}

unsigned Os_Ansi_Code_Page() { return 1252; }

std::u16string Os_Lower_Case(std::u16string_view text)
{
    std::u16string lower(text);
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    // When the locale cannot be created, the text is returned unchanged.
    if (!utf8)
        return lower;
    // Surrogate halves are left alone, so only characters inside the basic plane are lowered. The
    // locale is created and freed on each call.
    for (char16_t& c : lower)
        if (c < 0xD800 || c > 0xDFFF)
            c = char16_t(towlower_l(wint_t(c), utf8));
    freelocale(utf8);
    return lower;
}
