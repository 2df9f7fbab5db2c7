#include "platform/Unicode.h"

#include <iconv.h>

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char16_t Replacement = 0xFFFD;

std::atomic<unsigned> system_code_page{1252};

// Windows-1252 bytes 0x80..0x9F; the rest of the page equals Latin-1.
constexpr char16_t Cp1252_High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0xFFFD};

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

// iconv's name for a Windows code page; empty when we do not know it.
std::string Iconv_Name(unsigned code_page)
{
    switch (code_page) {
    case 65001: return "UTF-8";
    case 65000: return "UTF-7";
    case 1200: return "UTF-16LE";
    case 1201: return "UTF-16BE";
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
    if (code_page >= 28591 && code_page <= 28599)
        return "ISO-8859-" + std::to_string(code_page - 28590);
    if (code_page >= 1250 && code_page <= 1258)
        return "CP" + std::to_string(code_page);
    if (code_page == 437 || code_page == 850 || code_page == 852 || code_page == 855 ||
        code_page == 857 || code_page == 862 || code_page == 866 || code_page == 874)
        return "CP" + std::to_string(code_page);
    return {};
}

unsigned Resolve(unsigned code_page) { return code_page == 0 ? System_Code_Page() : code_page; }

// Runs iconv over the whole input. Unconvertible input is replaced (one unit of input skipped and
// `substitute` written), so the result is always complete.
std::string Run_Iconv(iconv_t cd, std::string_view input, size_t unit, std::string_view substitute)
{
    std::string output;
    output.reserve(input.size() * 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(input.data());
    size_t in_left = input.size();
    while (in_left > 0) {
        char* out = buffer;
        size_t out_left = sizeof buffer;
        size_t result = iconv(cd, &in, &in_left, &out, &out_left);
        output.append(buffer, size_t(out - buffer));
        if (result != size_t(-1) || errno == E2BIG)
            continue;
        size_t skip = std::min(unit, in_left);  // EILSEQ or EINVAL: step over one unit
        in += skip;
        in_left -= skip;
        output.append(substitute);
    }
    char* out = buffer;
    size_t out_left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &out, &out_left);  // flush any shift state
    output.append(buffer, size_t(out - buffer));
    return output;
}

std::string_view As_Bytes(std::u16string_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * 2};
}

std::u16string From_Utf16le_Bytes(const std::string& bytes)
{
    std::u16string text(bytes.size() / 2, u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * 2);
    return text;
}

bool Is_Ascii(std::string_view bytes)
{
    for (unsigned char b : bytes)
        if (b >= 0x80)
            return false;
    return true;
}

bool Is_Ascii(std::u16string_view text)
{
    for (char16_t c : text)
        if (c >= 0x80)
            return false;
    return true;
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
        size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
        if (b >= 0xF8 || length == 0 || i + length > n) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
        char32_t code = b & (0x7F >> length);
        bool good = true;
        for (size_t k = 1; k < length; ++k) {
            unsigned char c = static_cast<unsigned char>(text[i + k]);
            good = good && (c & 0xC0) == 0x80;
            code = (code << 6) | (c & 0x3F);
        }
        static constexpr char32_t Minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (!good || code < Minimum[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out.push_back(Replacement);
            ++i;
            continue;
        }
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
    for (const Named& entry : Fixed)
        if (Equal_Folded(name, entry.name))
            return entry.code_page;
    if (Starts_With_Folded(name, u"WINDOWS-"))
        return Leading_Number(name.substr(8), 4);
    if (Starts_With_Folded(name, u"iso-8859-") && name.size() > 9 && name[9] >= u'0' && name[9] <= u'9')
        return 28590 + Leading_Number(name.substr(9), 1);
    return 0;
}

unsigned System_Code_Page() { return system_code_page.load(std::memory_order_relaxed); }

void Set_System_Code_Page(unsigned code_page)
{
    if (code_page != 0)
        system_code_page.store(code_page, std::memory_order_relaxed);
}

std::string To_Code_Page(std::u16string_view text, unsigned code_page)
{
    code_page = Resolve(code_page);
    if (code_page == 65001)
        return Wide_To_Utf8(text);
    if (code_page == 1252)
        return Wide_To_Cp1252(text);
    std::string target = Iconv_Name(code_page);
    if (target.empty())
        return {};
    if (Is_Ascii(text) && code_page != 65000 && code_page != 1200 && code_page != 1201) {
        std::string bytes(text.size(), '\0');
        for (size_t i = 0; i < text.size(); ++i)
            bytes[i] = char(text[i]);
        return bytes;
    }
    iconv_t cd = iconv_open(target.c_str(), "UTF-16LE");
    if (cd == iconv_t(-1))
        return {};
    std::string bytes = Run_Iconv(cd, As_Bytes(text), 2, "?");
    iconv_close(cd);
    return bytes;
}

std::u16string From_Code_Page(std::string_view bytes, unsigned code_page)
{
    code_page = Resolve(code_page);
    if (code_page == 65001)
        return Utf8_To_Wide(bytes);
    if (code_page == 1252)
        return Cp1252_To_Wide(bytes);
    std::string source = Iconv_Name(code_page);
    if (source.empty())
        return {};
    if (Is_Ascii(bytes) && code_page != 65000 && code_page != 1200 && code_page != 1201)
        return std::u16string(bytes.begin(), bytes.end());
    iconv_t cd = iconv_open("UTF-16LE", source.c_str());
    if (cd == iconv_t(-1))
        return {};
    std::string wide = Run_Iconv(cd, bytes, 1, std::string("\xFD\xFF", 2));
    iconv_close(cd);
    return From_Utf16le_Bytes(wide);
}

bool Has_Lone_Surrogate(std::u16string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0xD800 || unit > 0xDFFF)
            continue;
        if (unit >= 0xDC00 || i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
            return true;
        ++i;
    }
    return false;
}
