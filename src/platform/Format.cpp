/*
 * Turns Extended values and date-times into text by masks. For numbers, Format_Float splits the
 * mask into up to three ";" sections (positive, negative, zero). Analyse measures the chosen
 * section, and Shown_Digits gets rounded decimal digits through To_Decimal and To_Fixed, which
 * take 18 significant digits from to_chars. Apply_Section then walks the section again, writing
 * digits into placeholders and copying other text. General_Float_Text gives the fewest digits that
 * read back to the same value and serves empty masks, non-finite values and fixed masks beyond 18
 * digits. TqDate_Formatter decodes a date-time once, then walks its mask in runs of one letter,
 * nesting for "c", "t" and "ddddd" at most two levels deep.
 */
#include "platform/Format.h"

#include "platform/Date_Time.h"
#include "platform/Dates.h"
#include "platform/Extended_Chars.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- decimal digits

constexpr int Significant_Digits = 18;

// A value as 18 significant decimal digits: value = 0.Digits x 10^(Exponent + 1), Digits[0] != '0'.
struct TqDecimal {
    std::string Digits;
    int Exponent = 0;
};

// Callers pass nonzero finite values; the sign is dropped. With significant - 1 fraction digits,
// to_chars writes "d.ddde+xx". Example: 1234.5 with 5 digits gives "1.2345e+03", so Digits is
// "12345" and Exponent is 3.
TqDecimal To_Decimal(Extended value, int significant)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                                significant - 1);
    std::string text(buffer, result.ptr);
    TqDecimal decimal;
    size_t e = text.find('e');
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            decimal.Digits.push_back(text[i]);
    // A leading "+" is skipped because from_chars for integers does not accept one.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), decimal.Exponent);
    return decimal;
}

// Adds one unit to the last digit of a digit string; true when it carried out of the front.
bool Increment(std::string& digits)
{
    // Example: "199" becomes "200" and gives false; "99" becomes "00" and gives true. An empty
    // string gives true at once.
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    return true;
}

// A value split into integer digits (no leading zeros, empty for zero) and exactly `decimals` fraction
// digits, rounded half away from zero on its decimal digits.
struct TqFixed {
    std::string Integer;
    std::string Fraction;
};

// Trace for 1234.5 with 0 decimals: Integer is "1234" and Fraction begins with "5", so it rounds
// up. The fraction shrinks to "", whose Increment carries at once, and Integer becomes "1235".
TqFixed To_Fixed(Extended value, int decimals)
{
    TqFixed fixed;
    if (value == 0 || !std::isfinite(value)) {
        fixed.Fraction.assign(size_t(decimals), '0');
        return fixed;
    }
    TqDecimal decimal = To_Decimal(value, Significant_Digits);
    int e = decimal.Exponent;
    if (e >= 0) {
        std::string digits = decimal.Digits;
        if (int(digits.size()) < e + 1)
            digits.append(size_t(e + 1) - digits.size(), '0');
        fixed.Integer = digits.substr(0, size_t(e + 1));
        fixed.Fraction = digits.substr(size_t(e + 1));
    } else if (-e - 1 > decimals + 1) {
        fixed.Fraction.clear();  // far below the last shown digit: rounds to zero
    } else {
        // Example: 0.05 with 1 decimal has e = -2, so Fraction is "0" + "5000…". The "5" at index
        // 1 rounds "0" up to "1", giving 0.1.
        fixed.Fraction = std::string(size_t(-e - 1), '0') + decimal.Digits;
    }
    bool round_up = int(fixed.Fraction.size()) > decimals && fixed.Fraction[size_t(decimals)] >= '5';
    fixed.Fraction.resize(size_t(decimals), '0');
    // A carry runs from the fraction into the integer and can add a new leading digit. Example:
    // 9.96 with 1 decimal becomes "9.9", rounded up to "0" carrying into "9", giving "10" and "0".
    if (round_up && Increment(fixed.Fraction) && Increment(fixed.Integer))
        fixed.Integer.insert(fixed.Integer.begin(), '1');
    // Leading zeros are removed, so a value below 1 has an empty Integer.
    size_t nonzero = fixed.Integer.find_first_not_of('0');
    fixed.Integer.erase(0, nonzero == std::string::npos ? fixed.Integer.size() : nonzero);
    return fixed;
}

void Append_Ascii(std::u16string& out, std::string_view text) { out.append(text.begin(), text.end()); }

// ---------------------------------------------------------------- number masks

// The shape of one section of a number mask.
struct TqNumber_Section {
    // A view into the caller's mask, which must outlive the section.
    std::u16string_view Text;
    int Integer_Places = 0;     // "0" and "#" before the decimal point
    int Min_Integer = 0;        // digits always shown before the point (from the first "0")
    int Decimal_Places = 0;     // "0" and "#" after the point
    int Min_Decimals = 0;       // up to the last "0" after the point
    bool Grouping = false;
    bool Scientific = false;
    bool Always_Exponent_Sign = false;
    int Exponent_Digits = 0;
};

bool Is_Exponent_At(std::u16string_view s, size_t i)
{
    return (s[i] == u'E' || s[i] == u'e') && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-');
}

// Position after a quoted literal that starts at i.
size_t Skip_Quote(std::u16string_view s, size_t i)
{
    size_t close = s.find(s[i], i + 1);
    return close == std::u16string_view::npos ? s.size() : close + 1;
}

// Appends the text of a quoted literal that starts at i; gives the position after it.
size_t Quoted_Literal(std::u16string_view s, size_t i, std::u16string& out)
{
    size_t close = s.find(s[i], i + 1);
    if (close == std::u16string_view::npos) {
        out.append(s.substr(i + 1));
        return s.size();
    }
    out.append(s.substr(i + 1, close - i - 1));
    return close + 1;
}

TqNumber_Section Analyse(std::u16string_view text)
{
    TqNumber_Section section;
    section.Text = text;
    bool after_point = false;
    int first_zero = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\'' || c == u'"') {
            i = Skip_Quote(text, i) - 1;
        } else if (c == u'0' || c == u'#') {
            if (after_point) {
                ++section.Decimal_Places;
                if (c == u'0')
                    section.Min_Decimals = section.Decimal_Places;
            } else {
                if (c == u'0' && first_zero < 0)
                    first_zero = section.Integer_Places;
                ++section.Integer_Places;
            }
        } else if (c == u'.') {
            after_point = true;
        } else if (c == u',') {
            section.Grouping = true;
        } else if (Is_Exponent_At(text, i)) {
            section.Scientific = true;
            section.Always_Exponent_Sign = text[i + 1] == u'+';
            // Only the zeros right after "E+" or "E-" count as exponent digits, and the loop stops
            // there, so placeholders after the exponent are not counted.
            for (i += 2; i < text.size() && text[i] == u'0'; ++i)
                ++section.Exponent_Digits;
            break;
        }
    }
    // Example: for "#,##0.00", Integer_Places is 4 and the first "0" is at place 3, so Min_Integer
    // is 1; Decimal_Places and Min_Decimals are both 2.
    section.Min_Integer = first_zero < 0 ? 0 : section.Integer_Places - first_zero;
    section.Exponent_Digits = std::min(section.Exponent_Digits, 4);
    return section;
}

// Splits a mask at ";" outside quotes; the sections after the third are ignored.
std::vector<std::u16string_view> Split_Sections(std::u16string_view mask)
{
    std::vector<std::u16string_view> sections;
    size_t start = 0;
    size_t i = 0;
    // A ";" inside quotes does not split. Once three sections are taken the loop stops, so
    // "a;b;c;d" gives "a", "b" and "c".
    while (i < mask.size() && sections.size() < 3) {
        if (mask[i] == u'\'' || mask[i] == u'"') {
            i = Skip_Quote(mask, i);
            continue;
        }
        if (mask[i] == u';') {
            sections.push_back(mask.substr(start, i - start));
            start = i + 1;
        }
        ++i;
    }
    if (sections.size() < 3)
        sections.push_back(mask.substr(start));
    return sections;
}

// The digits a section shows: integer digits with the leading ones that exceed the placeholders, the
// fraction trimmed to what the mask asks for, and the exponent for scientific masks.
struct TqShown_Number {
    std::string Integer;
    std::string Fraction;
    std::u16string Exponent;
};

// Example: exponent 3 under "E+00" gives "+03", and -12 gives "-12".
std::u16string Exponent_Text(const TqNumber_Section& section, int exponent)
{
    std::u16string out;
    if (exponent < 0)
        out.push_back(u'-');
    else if (section.Always_Exponent_Sign)
        out.push_back(u'+');
    std::string digits = std::to_string(std::abs(exponent));
    if (int(digits.size()) < section.Exponent_Digits)
        digits.insert(0, size_t(section.Exponent_Digits) - digits.size(), '0');
    Append_Ascii(out, digits);
    return out;
}

TqShown_Number Shown_Scientific(const TqNumber_Section& section, Extended value)
{
    int integer_digits = std::max(section.Integer_Places, 1);
    int exponent = 0;
    Extended scaled = 0;
    if (value != 0) {
        // The exponent is chosen so the scaled value has integer_digits digits before the point.
        // Example: 12345 under "0.00E+00" gives 3 significant digits "123" and Exponent 4, so the
        // value is scaled to 1.2345 and shown as "1.23E+04".
        int significant = std::min(integer_digits + section.Decimal_Places, Significant_Digits);
        TqDecimal decimal = To_Decimal(value, std::max(significant, 1));
        exponent = decimal.Exponent - (integer_digits - 1);
        scaled = std::fabs(value) / std::pow(10.0L, Extended(exponent));
    }
    TqFixed fixed = To_Fixed(scaled, section.Decimal_Places);
    // When To_Fixed's rounding makes more integer digits than the mask has, the value is scaled
    // again with the exponent raised by one.
    if (int(fixed.Integer.size()) > integer_digits) {  // rounding carried into a new digit
        ++exponent;
        fixed = To_Fixed(std::fabs(value) / std::pow(10.0L, Extended(exponent)), section.Decimal_Places);
    }
    TqShown_Number shown{fixed.Integer, fixed.Fraction, Exponent_Text(section, exponent)};
    return shown;
}

TqShown_Number Shown_Digits(const TqNumber_Section& section, Extended value)
{
    TqShown_Number shown;
    if (section.Scientific) {
        shown = Shown_Scientific(section, value);
    } else {
        TqFixed fixed = To_Fixed(value, section.Decimal_Places);
        shown.Integer = fixed.Integer;
        shown.Fraction = fixed.Fraction;
    }
    // Integer digits are padded to the forced count, and trailing fraction zeros are trimmed down
    // to Min_Decimals. Example: under "0.0#", 2.5 gives "2.5" and 2 gives "2.0".
    if (int(shown.Integer.size()) < section.Min_Integer)
        shown.Integer.insert(0, size_t(section.Min_Integer) - shown.Integer.size(), '0');
    size_t keep = shown.Fraction.find_last_not_of('0');
    keep = keep == std::string::npos ? 0 : keep + 1;
    shown.Fraction.resize(std::max(keep, size_t(section.Min_Decimals)));
    return shown;
}

// Writes the digits into the placeholders of a section. Each integer placeholder shows the digit that
// has as many digits to its right as the placeholder has placeholders; the first one also shows every
// digit that has no placeholder of its own. Without integer placeholders the digits go before the point.
std::u16string Apply_Section(const TqNumber_Section& section, const TqShown_Number& shown)
{
    std::u16string out;
    const std::string& integer = shown.Integer;
    const size_t count = integer.size();
    auto write_integer_digits = [&](size_t from, size_t to) {
        for (size_t index = from; index < to; ++index) {
            out.push_back(char16_t(integer[index]));
            size_t right = count - 1 - index;
            if (section.Grouping && right > 0 && right % 3 == 0)
                out.push_back(u',');
        }
    };
    // Trace for "#,##0" with 1234567: the first "#" writes "1,234," (commas where 6 and 3 digits
    // remain), the next ones write "5" and "6", the "0" writes "7", and the mask's comma is
    // skipped. The result is "1,234,567". With 5, only the "0" writes.
    size_t placeholders_right = size_t(section.Integer_Places);
    size_t fraction_index = 0;
    bool after_point = false;
    std::u16string_view text = section.Text;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\'' || c == u'"') {
            i = Quoted_Literal(text, i, out) - 1;
        } else if ((c == u'0' || c == u'#') && !after_point) {
            bool first = placeholders_right == size_t(section.Integer_Places);
            --placeholders_right;
            size_t to = count > placeholders_right ? count - placeholders_right : 0;
            write_integer_digits(first ? 0 : (to > 0 ? to - 1 : 0), to);
        } else if (c == u'0' || c == u'#') {
            // Placeholders past the trimmed fraction write nothing, which is how "#" drops
            // trailing zeros.
            if (fraction_index < shown.Fraction.size())
                out.push_back(char16_t(shown.Fraction[fraction_index]));
            ++fraction_index;
        } else if (c == u'.' && !after_point) {
            after_point = true;
            if (section.Integer_Places == 0)
                write_integer_digits(0, count);
            // The point appears only when fraction digits follow: "0.##" with 3 gives "3". A
            // second "." is copied as plain text.
            if (!shown.Fraction.empty())
                out.push_back(u'.');
        } else if (c == u',') {
            continue;
        } else if (section.Scientific && Is_Exponent_At(text, i)) {
            // The mask's "E" or "e" is kept, while its sign and zeros are replaced by the computed
            // exponent text.
            out.push_back(c);
            out.append(shown.Exponent);
            size_t next = i + 2;
            while (next < text.size() && text[next] == u'0')
                ++next;
            i = next - 1;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// ---------------------------------------------------------------- date-time masks

constexpr std::u16string_view Long_Months[12] = {u"January", u"February", u"March",     u"April",
                                                  u"May",     u"June",     u"July",      u"August",
                                                  u"September", u"October", u"November", u"December"};
constexpr std::u16string_view Long_Days[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                              u"Thursday", u"Friday", u"Saturday"};

std::u16string Padded(int value, int digits)
{
    std::string text = std::to_string(value);
    if (int(text.size()) < digits)
        text.insert(0, size_t(digits) - text.size(), '0');
    return std::u16string(text.begin(), text.end());
}

class TqDate_Formatter {
public:
    // The date comes from the whole-day part. has_time_ records whether there is a time of day,
    // and "c" shows the time only then.
    TqDate_Formatter(TDateTime value)
        : date_(Decode_Date(std::trunc(value))), time_(Decode_Time(value)), weekday_(Weekday_Of(value)),
          has_time_(Time_Of(value) != 0)
    {
    }

    std::u16string Format(std::u16string_view mask, int depth)
    {
        std::u16string out;
        char16_t last_token = 0;
        for (size_t i = 0; i < mask.size();) {
            char16_t c = mask[i];
            char16_t token = Ascii_Upper(c);
            size_t count = Run_Length(mask, i);
            if (token >= u'A' && token <= u'Z') {
                // A run of "m" after an hour token means minutes; only letters update last_token,
                // so "hh:mm" shows minutes while "ss mm" shows the month.
                if (token == u'M' && last_token == u'H')
                    token = u'N';
                last_token = token;
            }
            i += Token(mask, i, token, count, depth, out);
        }
        return out;
    }

private:
    static int Weekday_Of(TDateTime value)
    {
        // Day_Of_Week counts 1 to 7 from Sunday, shifted to index Long_Days.
        return Day_Of_Week(value) - 1;  // 0 = Sunday
    }

    static size_t Run_Length(std::u16string_view mask, size_t i)
    {
        size_t end = i + 1;
        while (end < mask.size() && Ascii_Upper(mask[end]) == Ascii_Upper(mask[i]))
            ++end;
        return end - i;
    }

    // Is a 12-hour marker ahead before the next hour token?
    static bool Twelve_Hour_Ahead(std::u16string_view mask, size_t i)
    {
        for (size_t k = i; k < mask.size(); ++k) {
            if (Starts_With_Text(u"am/pm", mask.substr(k)) || Starts_With_Text(u"a/p", mask.substr(k)) ||
                Starts_With_Text(u"ampm", mask.substr(k)))
                return true;
            if (Ascii_Upper(mask[k]) == u'H' && k > i)
                return false;
        }
        return false;
    }

    std::u16string Short_Date() const
    {
        return Settings().Day_Before_Month ? u"dd/mm/yyyy" : u"mm/dd/yyyy";
    }

    // Writes one token; gives the number of mask characters it used.
    size_t Token(std::u16string_view mask, size_t i, char16_t token, size_t count, int depth, std::u16string& out)
    {
        switch (token) {
        case u'Y':
            // "y" and "yy" give the year modulo 100 in two digits; any longer run gives four
            // digits.
            out += count <= 2 ? Padded(date_.Year % 100, 2) : Padded(date_.Year, 4);
            return count;
        case u'M':
            out += count == 1 ? Padded(date_.Month, 1)
                   : count == 2 ? Padded(date_.Month, 2)
                   : count == 3 ? std::u16string(Long_Months[Month_Index()].substr(0, 3))
                                : std::u16string(Long_Months[Month_Index()]);
            // Runs longer than 4 use only 4 characters, so in "mmmmm" the fifth "m" is read again
            // as a one-digit month.
            return std::min<size_t>(count, 4);
        case u'D':
            return Day_Token(count, depth, out);
        case u'H': {
            int hour = time_.Hour;
            if (Twelve_Hour_Ahead(mask, i))
                hour = hour % 12 == 0 ? 12 : hour % 12;
            out += Padded(hour, count >= 2 ? 2 : 1);
            return std::min<size_t>(count, 2);
        }
        case u'N':
            out += Padded(time_.Minute, count >= 2 ? 2 : 1);
            return std::min<size_t>(count, 2);
        case u'S':
            out += Padded(time_.Second, count >= 2 ? 2 : 1);
            return std::min<size_t>(count, 2);
        case u'Z':
            // "z" shows milliseconds unpadded; "zzz" and longer pad to three digits.
            out += Padded(time_.Millisecond, count >= 3 ? 3 : 1);
            return std::min<size_t>(count, 3);
        case u'T':
            Nested(count >= 2 ? u"hh:nn:ss" : u"hh:nn", depth, out);
            return std::min<size_t>(count, 2);
        case u'C':
            // Consumes only one character, so "cc" writes the date twice.
            Nested(Short_Date(), depth, out);
            if (has_time_)
                Nested(u" hh:nn:ss", depth, out);
            return 1;
        case u'A':
            return Am_Pm(mask.substr(i), out);
        case u'\'':
        case u'"':
            return Quoted_Literal(mask, i, out) - i;
        default:
            out.push_back(mask[i]);
            return 1;
        }
    }

    size_t Day_Token(size_t count, int depth, std::u16string& out)
    {
        // "d" and "dd" give the day, "ddd" and "dddd" the English weekday short or long, "ddddd"
        // the short date, and longer runs the long date form; at most 6 characters are used.
        if (count <= 2)
            out += Padded(date_.Day, int(count));
        else if (count == 3)
            out += Long_Days[weekday_].substr(0, 3);
        else if (count == 4)
            out += Long_Days[weekday_];
        else if (count == 5)
            Nested(Short_Date(), depth, out);
        else
            Nested(u"dddd d mmmm yyyy", depth, out);
        return std::min<size_t>(count, 6);
    }

    size_t Am_Pm(std::u16string_view rest, std::u16string& out)
    {
        bool pm = time_.Hour >= 12;
        if (Starts_With_Text(u"am/pm", rest)) {
            // The letters are taken from the mask itself, keeping their case: "AM/PM" at 15:00
            // gives "PM". "a/p" gives one letter, and "ampm" always gives capitals.
            out += pm ? rest.substr(3, 2) : rest.substr(0, 2);
            return 5;
        }
        if (Starts_With_Text(u"a/p", rest)) {
            out += pm ? rest.substr(2, 1) : rest.substr(0, 1);
            return 3;
        }
        if (Starts_With_Text(u"ampm", rest)) {
            out += pm ? u"PM" : u"AM";
            return 4;
        }
        out.push_back(rest[0]);
        return 1;
    }

    void Nested(std::u16string_view mask, int depth, std::u16string& out)
    {
        // Nested masks run at most two levels below the caller's; anything deeper writes nothing.
        if (depth < 2)
            out += Format(mask, depth + 1);
    }

    // Months outside 1 to 12 are clamped, so the name lookup stays inside Long_Months.
    size_t Month_Index() const { return size_t(std::clamp(date_.Month, 1, 12) - 1); }

    TqDate_Parts date_;
    TqTime_Parts time_;
    int weekday_;
    bool has_time_;
};

}  // namespace

std::u16string General_Float_Text(Extended value)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? u"NAN" : (value > 0 ? u"INF" : u"-INF");
    if (value == 0)
        return u"0";
    // The fewest digits that read back as the same value; a value that came from a double is read as one.
    bool from_double = Extended(double(value)) == value;
    TqDecimal decimal;
    for (int digits = 1; digits <= Significant_Digits; ++digits) {
        decimal = To_Decimal(value, digits);
        std::string text = "0." + decimal.Digits + "e" + std::to_string(decimal.Exponent + 1);
        Extended back = 0;
        if (from_double) {
            double narrow = 0;
            std::from_chars(text.data(), text.data() + text.size(), narrow);
            back = narrow;
        } else {
            Read_Extended(text, back);
        }
        if (back == std::fabs(value))
            break;
    }
    std::string digits = decimal.Digits;
    // Digits[0] is nonzero, so at least one digit remains after trailing zeros are trimmed.
    digits.erase(digits.find_last_not_of('0') + 1);
    int e = decimal.Exponent;
    std::string out = value < 0 ? "-" : "";
    // Very large or small values take the "E" form: 1.5e-7 gives "1.5E-7". In between, 0.00012 (e
    // = -4) gives "0." + "000" + "12".
    if (e >= Significant_Digits || e < -5) {
        out += digits.substr(0, 1);
        if (digits.size() > 1)
            out += "." + digits.substr(1);
        out += "E" + std::to_string(e);
    } else if (e >= 0) {
        if (int(digits.size()) < e + 1)
            digits.append(size_t(e + 1) - digits.size(), '0');
        out += digits.substr(0, size_t(e + 1));
        if (digits.size() > size_t(e + 1))
            out += "." + digits.substr(size_t(e + 1));
    } else {
        out += "0." + std::string(size_t(-e - 1), '0') + digits;
    }
    return std::u16string(out.begin(), out.end());
}

std::u16string Format_Float(std::u16string_view mask, Extended value)
{
    if (mask.empty() || !std::isfinite(value))
        return General_Float_Text(value);
    std::vector<std::u16string_view> sections = Split_Sections(mask);
    size_t chosen = 0;
    // A negative value uses section 1 when it is present and not empty, and zero uses section 2
    // likewise. Section 1 gets no automatic sign, so its own text, such as "(0.00)", must show
    // one.
    if (value < 0 && sections.size() > 1 && !sections[1].empty())
        chosen = 1;
    else if (value == 0 && sections.size() > 2 && !sections[2].empty())
        chosen = 2;
    TqNumber_Section section = Analyse(sections[chosen]);
    if (!section.Scientific && std::fabs(value) >= 1e18L)
        return General_Float_Text(value);  // beyond the 18 digits a fixed mask can show exactly
    TqShown_Number shown = Shown_Digits(section, value);
    std::u16string out = Apply_Section(section, shown);
    bool shows_nonzero = shown.Integer.find_first_not_of('0') != std::string::npos ||
                         shown.Fraction.find_first_not_of('0') != std::string::npos;
    // The minus is added only when a nonzero digit shows: -0.001 under "0.00" gives "0.00".
    if (value < 0 && chosen == 0 && shows_nonzero)
        out.insert(out.begin(), u'-');
    return out;
}

std::u16string Format_Date_Time(std::u16string_view mask, TDateTime value)
{
    if (!std::isfinite(value))
        return {};
    TqDate_Formatter formatter(value);
    // An empty mask means "c": the short date, followed by the time when there is one.
    return formatter.Format(mask.empty() ? u"c" : mask, 0);
}
