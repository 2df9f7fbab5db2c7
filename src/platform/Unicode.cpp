/*
 * Converts between UTF-16 wide text and byte text. UTF-8, both UTF-16 byte orders and Windows-1252
 * are converted here, and any other code page goes to Os_To_Code_Page or Os_From_Code_Page.
 * To_Code_Page and From_Code_Page first turn code page 0 into the process-wide system code page,
 * then pick the converter. No converter here throws on bad input: each puts a replacement
 * character or a question mark in its place.
 */
#include "platform/Unicode.h"

#include "platform/Code_Pages.h"

#include <atomic>
#include <algorithm>
#include <string>

namespace {

constexpr char16_t Replacement = 0xFFFD;

// Read on first use, so that conversions made while other files' statics start up see it too.
std::atomic<unsigned>& System_Code_Page_Setting()
{
    // Starts from Os_Ansi_Code_Page; the value is read and written as one atomic number, and no
    // other data is ordered by it.
    static std::atomic<unsigned> code_page{Os_Ansi_Code_Page()};
    return code_page;
}

// Windows-1252 bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t Cp1252_High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0xFFFD};

// Folds only ASCII a..z, so charset names match regardless of ASCII letter case and exactly in
// every other character.
char16_t Fold(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

bool Starts_With_Folded(std::u16string_view text, std::u16string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Fold(text[i]) != Fold(prefix[i]))
            return false;
    return true;
}

bool Equal_Folded(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && Starts_With_Folded(a, b);
}

// Reads at most max_digits leading decimal digits and stops at the first other character: "12555"
// with 4 gives 1255, and text that does not start with a digit gives 0.
unsigned Leading_Number(std::u16string_view text, size_t max_digits)
{
    unsigned value = 0;
    size_t digits = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9' || digits == max_digits)
            break;
        value = value * 10 + unsigned(c - u'0');
        ++digits;
    }
    return digits ? value : 0;
}

unsigned Resolve(unsigned code_page) { return code_page == 0 ? System_Code_Page() : code_page; }

// UTF-16 in either byte order: code pages 1200 (little-endian) and 1201 (big-endian). A lone surrogate
// is written as "?"; a lone surrogate or an odd last byte read becomes U+FFFD.
std::string Wide_To_Utf16(std::u16string_view text, bool big_endian)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    auto put = [&](char16_t c) {
        bytes.push_back(char(big_endian ? c >> 8 : c & 0xFF));
        bytes.push_back(char(big_endian ? c & 0xFF : c >> 8));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            put(c);
            put(text[++i]);
        } else {
            put(c >= 0xD800 && c <= 0xDFFF ? u'?' : c);
        }
    }
    return bytes;
}

std::u16string Utf16_To_Wide(std::string_view bytes, bool big_endian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2 + 1);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned first = static_cast<unsigned char>(bytes[i]), second = static_cast<unsigned char>(bytes[i + 1]);
        text.push_back(char16_t(big_endian ? (first << 8 | second) : (second << 8 | first)));
    }
    // The second pass works on the units already assembled, so pairs are judged in their final
    // order; a valid pair is skipped whole and any other surrogate unit is replaced.
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            text[i] = Replacement;
    }
    if (bytes.size() % 2)
        text.push_back(Replacement);
    return text;
}

std::u16string Cp1252_To_Wide(std::string_view bytes)
{
    std::u16string text(bytes.size(), u'\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        text[i] = (b >= 0x80 && b < 0xA0) ? Cp1252_High[b - 0x80] : char16_t(b);
    }
    return text;
}

std::string Wide_To_Cp1252(std::u16string_view text)
{
    // Every byte starts as "?", so a character found neither in the Latin-1 ranges nor in the
    // table stays "?"; this includes U+0080..U+009F, which the first range leaves out.
    std::string bytes(text.size(), '?');
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            bytes[i] = static_cast<char>(c);
            continue;
        }
        for (int k = 0; k < 32; ++k)
            if (Cp1252_High[k] == c && c != Replacement)
                bytes[i] = static_cast<char>(0x80 + k);
    }
    return bytes;
}

}  // namespace

std::u16string Utf8_To_Wide(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // The length comes from the lead byte; a stray continuation byte (0x80..0xBF) gives 0 and,
        // like 0xF8 and above or a sequence cut off by the end, becomes one U+FFFD.
        size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (b >= 0xF8 || length == 0 || i + length > n) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        // 0x7F >> length keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t code = b & (0x7F >> length);
        bool good = true;
        for (size_t k = 1; k < length; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            good = good && (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3F);
        }
        // Rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80. A rejected
        // sequence advances one byte only, so its continuation bytes are each replaced again and
        // C0 80 gives two U+FFFD.
        static constexpr char32_t Minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!good || code < Minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        // Code points above U+FFFF become a pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 +
        // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += length;
    }
    return out;
}

std::string Wide_To_Utf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // Joins a valid pair into one code point, the inverse of the split in Utf8_To_Wide; a
            // lone surrogate is written as the three bytes of U+FFFD instead.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = Replacement;
        }
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

unsigned Code_Page_Of(std::u16string_view name)
{
    struct Named {
        std::u16string_view name;
        unsigned code_page;
    };
    static constexpr Named Fixed[] = {
        {u"UTF-8", 65001},        {u"UTF-7", 65000},        {u"iso-8859-13", 28603},
        {u"iso-8859-15", 28605},  {u"iso-8859-8-i", 38598}, {u"koi8-u", 21866},
        {u"x-Europa", 29001},     {u"iso-2022-jp", 50220},  {u"csISO2022JP", 50221},
        {u"iso-2022-kr", 50225},  {u"x-cp50227", 50227},    {u"GB2312", 936},
    };
    // The exact names are tried first, so "iso-8859-13" and "iso-8859-8-i" are not caught by the
    // one-digit iso-8859- rule below.
    for (const Named& entry : Fixed)
        if (Equal_Folded(name, entry.name))
            return entry.code_page;
    // "windows-1255" gives 1255; "windows-" followed by no digit gives 0, the same as an unknown
    // name.
    if (Starts_With_Folded(name, u"WINDOWS-"))
        return Leading_Number(name.substr(8), 4);
    // Reads one digit after the prefix: "iso-8859-8" gives 28590 + 8 = 28598.
    if (Starts_With_Folded(name, u"iso-8859-") && name.size() > 9 && name[9] >= u'0' && name[9] <= u'9')
        return 28590 + Leading_Number(name.substr(9), 1);
    return 0;
}

unsigned System_Code_Page() { return System_Code_Page_Setting().load(std::memory_order_relaxed); }

void Set_System_Code_Page(unsigned code_page)
{
    // 0 is ignored, so it keeps meaning "use the system code page" and can never be stored as that
    // page.
    if (code_page != 0)
        System_Code_Page_Setting().store(code_page, std::memory_order_relaxed);
}

std::string To_Code_Page(std::u16string_view text, unsigned code_page)
{
    code_page = Resolve(code_page);
    if (code_page == 65001)
        return Wide_To_Utf8(text);
    if (code_page == 1252)
        return Wide_To_Cp1252(text);
    if (code_page == 1200 || code_page == 1201)
        return Wide_To_Utf16(text, code_page == 1201);
    std::string bytes;
    // When the operating-system conversion fails, the result is the empty text, whatever bytes it
    // may have produced.
    return Os_To_Code_Page(text, code_page, bytes) ? bytes : std::string();
}

std::u16string From_Code_Page(std::string_view bytes, unsigned code_page)
{
    code_page = Resolve(code_page);
    if (code_page == 65001)
        return Utf8_To_Wide(bytes);
    if (code_page == 1252)
        return Cp1252_To_Wide(bytes);
    if (code_page == 1200 || code_page == 1201)
        return Utf16_To_Wide(bytes, code_page == 1201);
    std::u16string text;
    return Os_From_Code_Page(bytes, code_page, text) ? text : std::u16string();
}

bool Has_Lone_Surrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0xD800 || unit > 0xDFFF)
            continue;
        // A low surrogate seen first, a high surrogate at the end, or a high one not followed by a
        // low one is lone; a valid pair is stepped over by the ++i below.
        if (unit >= 0xDC00 || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
            return true;
        ++i;
    }
    return false;
}
