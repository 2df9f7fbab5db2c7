/*
 * Parses numbers leniently from text, compares and rounds extended values with fixed or configured
 * tolerances, and formats phone numbers and money. Integer parsing tries a strict form first and
 * then falls back to extracted digits. Both paths go through Signed_Value and Accumulate, which
 * reject anything beyond int64_t. Rounding formats with a mask and reads the text back. Phone
 * formatting adjusts the country prefix by settings, then picks digit groups by length and leading
 * digits.
 */
#include "platform/Numbers.h"

#include "platform/Format.h"
#include "platform/Extended_Chars.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

bool Is_Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The magnitude of a run of digits; false on overflow of the limit.
bool Accumulate(std::u16string_view digits, uint64_t limit, uint64_t& value)
{
    value = 0;
    for (char16_t c : digits) {
        uint64_t digit = uint64_t(c - u'0');
        // The test keeps value * 10 + digit <= limit without overflowing; callers pass only the
        // characters '0' to '9'.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    return true;
}

bool Signed_Value(std::u16string_view digits, bool negative, int64_t& result)
{
    // A negative value may reach one past the int64_t maximum, so "-9223372036854775808" is
    // accepted. The unsigned negation at the next step wraps it to the minimum.
    const uint64_t limit = uint64_t(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    uint64_t magnitude = 0;
    if (digits.empty() || !Accumulate(digits, limit, magnitude))
        return false;
    result = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
    return true;
}

// A plain integer: optional spaces around, an optional sign, and digits only.
bool Plain_Integer(std::u16string_view s, int64_t& result)
{
    std::u16string trimmed = Trim_Below(s, 33);
    std::u16string_view body = trimmed;
    bool negative = !body.empty() && body[0] == u'-';
    // A lone sign leaves an empty body, which Signed_Value rejects.
    if (!body.empty() && (body[0] == u'-' || body[0] == u'+'))
        body.remove_prefix(1);
    for (char16_t c : body)
        if (!Is_Digit(c))
            return false;
    return Signed_Value(body, negative, result);
}

// Groups digits from the right: the last group, "-" and the next two, then a space and the first.
std::u16string Group_Digits(std::u16string_view digits, std::initializer_list<size_t> sizes)
{
    std::u16string out;
    size_t end = digits.size();
    size_t group = 0;
    for (size_t size : sizes) {
        if (end == 0)
            break;
        size_t take = std::min(size, end);
        std::u16string part(digits.substr(end - take, take));
        end -= take;
        // For example, "123456789012" with {4,3,3,3} gives "12 345-678-9012".
        out = group == 0 ? part : part + (group == 3 ? u" " : u"-") + out;
        ++group;
    }
    return out;
}

bool Begins_With(std::u16string_view s, std::u16string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

int64_t Lenient_Integer(std::u16string_view s)
{
    int64_t value = 0;
    if (Plain_Integer(s, value))
        return value;
    bool negative = !s.empty() && s[0] == u'-';
    // The fallback uses the digits Digits_Only keeps and the sign from the first character. A
    // result that does not fit in int64_t gives 0.
    return Signed_Value(Digits_Only(s), negative, value) ? value : 0;
}

Extended Lenient_Real(std::u16string_view s, bool positive_only)
{
    std::string kept;
    // For example, "1,234.50" keeps "1234.50" and reads 1234.5. With positive_only a "-5" reads 5,
    // because the sign and exponent letters are dropped.
    for (char16_t c : s)
        if (Is_Digit(c) || c == u'.' || (!positive_only && (c == u'-' || c == u'e' || c == u'E')))
            kept.push_back(char(c));
    Extended value = 0;
    if (kept.empty() || !Read_Extended(kept, value) || !std::isfinite(value))
        return 0;
    return value;
}

Extended Round_To(bool four_places, Extended x)
{
    // At 1e18 and above, 18 significant digits leave no decimals to round, so the value is
    // returned as it is.
    if (!std::isfinite(x) || std::fabs(x) >= 1e18L)
        return x;
    // Rounding goes through the mask's half-away-from-zero rule: 2.675 gives "2.68", which reads
    // back as 2.68.
    return Lenient_Real(Format_Float(four_places ? u"0.0000" : u"0.00", x));
}

bool Same_Money(Extended a, Extended b) { return std::fabs(a - b) <= 0.01L; }

bool Same_Real(Extended a, Extended b) { return std::fabs(a - b) <= 1e-7L; }

bool Same_Exact(Extended a, Extended b) { return std::fabs(a - b) <= (Settings().Coarse_Tolerance ? 1e-9L : 1e-11L); }

// The bounds may come in either order, and both ends are inclusive.
bool In_Between(Extended a, Extended b, Extended x) { return a <= b ? (x >= a && x <= b) : (x >= b && x <= a); }

bool In_Range(int64_t x, int64_t low, int64_t high) { return x >= low && x <= high; }

int64_t Clamp(int64_t x, int64_t low, int64_t high) { return x < low ? low : (x > high ? high : x); }

Extended Clamp(Extended x, Extended low, Extended high) { return x < low ? low : (x > high ? high : x); }

Extended Safe_Divide(Extended a, Extended b)
{
    if (Same_Exact(a, 0))
        return 0;
    Extended result = b / a;
    return std::isfinite(result) ? result : 0;
}

int Percent_Of(Extended a, Extended b)
{
    Extended percent = Safe_Divide(a, 100 * b);
    // Clamping before llround keeps the rounded value inside the long long range; the second clamp
    // then limits the result to 0 through 100.
    return int(Clamp(Extended(std::llround(Clamp(percent, -1.0L, 101.0L))), 0.0L, 100.0L));
}

std::u16string Phone_Text(std::u16string_view s, uint16_t prefix)
{
    // Text that begins with '*' is returned unchanged.
    if (!s.empty() && s[0] == u'*')
        return std::u16string(s);
    std::u16string digits = Digits_Only(s);
    if (digits.size() < 5)
        return digits;
    if ((digits.size() == 10 || digits.size() == 11) &&
        (Begins_With(digits, u"180") || Begins_With(digits, u"190") || Begins_With(digits, u"170")))
        return digits.size() == 10 ? Group_Digits(digits, {3, 3, 4}) : Group_Digits(digits, {4, 3, 4});
    // A prefix of 0 means the configured dialling prefix; if that is 0 too, no country code is
    // added or removed.
    if (prefix == 0)
        prefix = Settings().Dialling_Prefix;
    std::u16string country = prefix ? Integer_Text(prefix) : std::u16string();
    uint8_t mode = Settings().Phone_Prefix_Mode;
    // Mode 1 strips the country code from numbers longer than 9 digits. Mode 2 adds it to numbers
    // of at most 10 digits that lack it, dropping a leading 0 first for 972.
    if (!country.empty() && mode == 1 && digits.size() > 9 && Begins_With(digits, country)) {
        digits.erase(0, country.size());
    } else if (!country.empty() && mode == 2 && digits.size() <= 10 && !Begins_With(digits, country)) {
        if (prefix == 972 && digits[0] == u'0')
            digits.erase(0, 1);
        digits.insert(0, country);
    }
    // The length is taken before the 0 is added, so the grouping below uses it. For example,
    // "31234567" with 972 becomes "031234567" and, at length 8, groups as "03-123-4567".
    const size_t length = digits.size();
    if (prefix == 972 && (length == 8 || (length == 9 && digits[0] != u'0')))
        digits.insert(0, u"0");
    if (length == 11 && Begins_With(digits, u"34"))
        return Group_Digits(digits, {4, 3, 2, 2});
    if (length == 11 && Begins_With(digits, u"972"))
        return Group_Digits(digits, {4, 3, 1, 3});
    if (length == 12 && Begins_With(digits, u"972"))
        return Group_Digits(digits, {4, 3, 2, 3});
    return Group_Digits(digits, {4, 3, 3, 3});
}

std::u16string Money_Text(Extended x, bool coloured)
{
    // Amounts within half a cent of zero give "0.00" and are never coloured.
    if (x >= -0.005L && x <= 0.005L)
        return u"0.00";
    std::u16string text = Format_Float(u"###,###,###,###,##0.00", x);
    if (!coloured)
        return text;
    // Positive amounts are wrapped in green tags and negative ones in red tags.
    return (x > 0 ? u"<color=green>" : u"<color=red>") + text + u"</color>";
}
