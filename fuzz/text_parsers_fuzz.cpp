// Arbitrary text, read as UTF-8 and as raw UTF-16, through the lenient parsers of numbers, dates, times,
// months, weeks, date macros and phone numbers, and used as a number and date-time mask. Every parser must give 0 or a value inside the calendar
// and never read outside its text.

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Format.h"
#include "platform/Numbers.h"
#include "platform/Settings.h"
#include "platform/Unicode.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// 0, or a date-time whose date lies in years 1..9999.
void Require_Date(TDateTime value)
{
    Require(std::isfinite(value));
    Require(value == 0 || Decode_Date(std::floor(value)).Year != 0);
}

void Check_Phone(const std::u16string& text, const std::u16string& phone)
{
    if (!text.empty() && text[0] == u'*') {
        Require(phone == text);
        return;
    }
    for (char16_t c : phone)
        Require((c >= u'0' && c <= u'9') || c == u'-' || c == u' ');
}

void Run(const std::u16string& text)
{
    Lenient_Integer(text);
    Require(std::isfinite(Lenient_Real(text)));
    Require(Lenient_Real(text, true) >= 0);
    for (int order = qe_Date_Auto; order <= qe_Compact_Date; ++order) {
        Require_Date(Parse_Date(text, order));
        Require_Date(Parse_Date_Time(text, order));
    }
    TDateTime time = Parse_Time(text);
    Require(time >= 0 && time < 1);
    TDateTime shifted = Parse_Time(text, true);
    Require(shifted == 0 || (shifted >= 1 && shifted < 2));
    Require_Date(Parse_Month(text));
    Require_Date(Parse_Week(text));
    const TDateTime reference = Encode_Date(2024, 2, 29);
    Require_Date(Date_Macro(text, reference));
    Check_Phone(text, Phone_Text(text, 0));
    Check_Phone(text, Phone_Text(text, 972));
    Check_Phone(text, Phone_Text(text, 34));
    for (Extended value : {1234.5678L, -0.5L, 0.0L, 9.999e300L, -1e-300L})
        Format_Float(text, value);
    Format_Date_Time(text, reference + 0.75);
    Format_Date_Time(text, -700000.5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool configured = [] {
        Settings().Phone_Prefix_Mode = 2;
        return true;
    }();
    (void)configured;
    if (size > 4096)
        return 0;
    Run(Utf8_To_Wide(std::string(reinterpret_cast<const char*>(data), size)));
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, wide.size() * 2);
    Run(wide);
    return 0;
}
