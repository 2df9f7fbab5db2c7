/*
 * Implements ASCII-only case-insensitive comparison, search and replacement, and several cleaning
 * filters, over UTF-16 text. Every comparison goes through Same_At, which upper-cases only a-z on
 * both sides, and Text_Pos is the search that Contains_Text builds on. The filters each make one
 * pass that builds a new string, and Safe_File_Name runs Strip_Markup_Tags first.
 * Get_Char_Language maps one code unit to a language through a fixed range table, and
 * Allowed_In_English_Field applies it to each character.
 */
#include "platform/Text.h"

#include <algorithm>

namespace {

bool Is_Digit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool Is_Latin_Letter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The caller must keep at + sub.size() within s, because the loop indexes s without checking;
// Same_Text, Text_Pos and Replace_All check this before calling.
bool Same_At(std::u16string_view s, size_t at, std::u16string_view sub)
{
    for (size_t i = 0; i < sub.size(); ++i)
        if (Ascii_Upper(s[at + i]) != Ascii_Upper(sub[i]))
            return false;
    return true;
}

// Characters Clean_White_Space drops outright: controls other than tab, LF and CR, and the direction marks.
bool Is_Dropped_Control(char16_t c)
{
    // Tab (9), LF (10) and CR (13) stay out of this set so that Clean_White_Space can turn them
    // into spaces or line breaks.
    return (c <= 8) || c == 11 || c == 12 || (c >= 14 && c <= 31) || c == 127 || (c >= 0x202A && c <= 0x202F) ||
           (c >= 0x205F && c <= 0x206F);
}

bool In(char16_t c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

}  // namespace

char16_t Ascii_Lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

char16_t Ascii_Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

std::u16string Lower_Text(std::u16string_view s)
{
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Ascii_Lower);
    return out;
}

std::u16string Upper_Text(std::u16string_view s)
{
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), Ascii_Upper);
    return out;
}

// The length test comes first, which keeps Same_At inside a.
bool Same_Text(std::u16string_view a, std::u16string_view b) { return a.size() == b.size() && Same_At(a, 0, b); }

bool Starts_With_Text(std::u16string_view prefix, std::u16string_view s)
{
    // Unlike the usual starts-with, an empty prefix gives false.
    return !prefix.empty() && prefix.size() <= s.size() && Same_At(s, 0, prefix);
}

// A `from` below 1 counts as 1, and a `to` of 0, a negative `to` or one past the end means the end
// of s. The match must fit wholly before `end`. Text_Pos(u"b", u"abcb", 3): first=2, end=4, 'c' at
// 2 fails, 'b' at 3 matches, result 4. Text_Pos(u"bc", u"abcd", 1, 2) gives 0 because "bc" would
// end at 3.
int Text_Pos(std::u16string_view sub, std::u16string_view s, int from, int to)
{
    if (sub.empty() || s.empty())
        return 0;
    size_t first = size_t(std::max(from, 1) - 1);
    size_t end = (to <= 0 || size_t(to) > s.size()) ? s.size() : size_t(to);
    if (end < sub.size())
        return 0;
    for (size_t at = first; at + sub.size() <= end; ++at)
        if (Same_At(s, at, sub))
            return int(at + 1);
    return 0;
}

bool Contains_Text(std::u16string_view sub, std::u16string_view s) { return Text_Pos(sub, s) > 0; }

// Scans left to right and skips past each match, so matches never overlap and inserted text is not
// searched again: replacing "aa" by "b" in "aaa" gives "ba", and replacing "a" by "aa" cannot
// loop. When nothing matched, s is left as it was.
bool Replace_All(std::u16string_view old_text, std::u16string_view new_text, std::u16string& s)
{
    if (old_text.empty() || s.size() < old_text.size())
        return false;
    std::u16string out;
    bool replaced = false;
    size_t at = 0;
    while (at < s.size()) {
        if (at + old_text.size() <= s.size() && Same_At(s, at, old_text)) {
            out.append(new_text);
            at += old_text.size();
            replaced = true;
        } else {
            out.push_back(s[at++]);
        }
    }
    if (replaced)
        s = std::move(out);
    return replaced;
}

void Add_Line(std::u16string_view line, std::u16string& s)
{
    if (s.empty()) {
        s = line;
        return;
    }
    s.append(u"\r\n").append(line);
}

// White space is only ever written before the next visible character, so trailing white space
// vanishes but leading white space becomes one space. A pending break wins over a pending space.
// With keep_line_breaks, "\tA\r\n\r\nB\t" gives " A\r\nB".
std::u16string Clean_White_Space(std::u16string_view s, bool keep_line_breaks)
{
    std::u16string out;
    out.reserve(s.size());
    bool space_pending = false;
    bool break_pending = false;
    for (char16_t c : s) {
        if (Is_Dropped_Control(c))
            continue;
        if (c == u'\r' || c == u'\n') {
            (keep_line_breaks ? break_pending : space_pending) = true;
            continue;
        }
        if (c == u'\t') {
            space_pending = true;
            continue;
        }
        if (break_pending)
            out.append(u"\r\n");
        else if (space_pending)
            out.push_back(u' ');
        space_pending = break_pending = false;
        out.push_back(c);
    }
    return out;
}

// When every character is below `code`, the first loop reaches `end` and the result is empty.
std::u16string Trim_Below(std::u16string_view s, char16_t code)
{
    size_t first = 0;
    size_t end = s.size();
    while (first < end && s[first] < code)
        ++first;
    while (end > first && s[end - 1] < code)
        --end;
    return std::u16string(s.substr(first, end - first));
}

// "a<b>c<d" gives "ac<d". A ">" with no "<" before it stays, and with nesting the first ">" closes
// the run, so "<a<b>c>" gives "c>".
std::u16string Strip_Markup_Tags(std::u16string_view s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t at = 0;
    while (at < s.size()) {
        size_t open = s.find(u'<', at);
        // With no "<" left, close is also npos, so the rest is appended unchanged.
        size_t close = open == std::u16string_view::npos ? open : s.find(u'>', open + 1);
        if (close == std::u16string_view::npos) {
            out.append(s.substr(at));
            break;
        }
        out.append(s.substr(at, open - at));
        at = close + 1;
    }
    return out;
}

std::u16string Digits_Only(std::u16string_view s, std::u16string_view allowed)
{
    std::u16string out;
    for (char16_t c : s)
        if (Is_Digit(c) || In(c, allowed))
            out.push_back(c);
    return out;
}

// A separator is written only when something is already kept and the last kept character is not
// "_". So "/a" gives "a", and "a/#/b" gives "a_b" because "#" is dropped between the two
// separators. A trailing "_" can remain.
std::u16string Safe_File_Name(std::u16string_view s, bool keep_star)
{
    std::u16string out;
    for (char16_t c : Strip_Markup_Tags(s)) {
        if (c < 32 || c == 127 || In(c, u"\"#$%&'") || (c == u'*' && !keep_star))
            continue;
        if (In(c, u"/\\~^:;|{}[]?")) {
            if (!out.empty() && out.back() != u'_')
                out.push_back(u'_');
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Digits are dropped until something has been kept, and any other character is dropped. So "2
// Fast" gives "_fast": the leading '2' goes, then the space becomes the first kept character.
std::u16string Identifier_Text(std::u16string_view s)
{
    std::u16string out;
    for (char16_t c : s) {
        if (Is_Latin_Letter(c) || c == u'_')
            out.push_back(Ascii_Lower(c));
        else if (c == u' ')
            out.push_back(u'_');
        else if (Is_Digit(c) && !out.empty())
            out.push_back(c);
    }
    return out;
}

std::u16string Yes_No_Text(bool flag) { return flag ? u"Yes" : u"No"; }

// A character passes when it is English, of no known script, a digit, or in the punctuation list.
// A letter in 192-255, such as é (233), maps to qe_Spanish and is refused.
bool Allowed_In_English_Field(std::u16string_view text)
{
    constexpr std::u16string_view punctuation = u"\r\n\t \"\\@+-./':=;?_()[]{}#!&*%$^~|";
    for (char16_t c : text) {
        const TqTranslation_Language language = Get_Char_Language(c);
        if (language != qe_English && language != qe_Unknown && !(c >= u'0' && c <= u'9') &&
            punctuation.find(c) == std::u16string_view::npos)
            return false;
    }
    return true;
}

TqTranslation_Language Get_Char_Language(char16_t c)
{
    struct Range {
        char16_t first, last;
        TqTranslation_Language language;
    };
    // The 15 ranges are disjoint, so their order does not change the result. Bounds are inclusive,
    // and the linear scan returns the first range that holds c.
    static constexpr Range Ranges[] = {
        {u'A', u'Z', qe_English},   {u'a', u'z', qe_English},   {192, 255, qe_Spanish},
        {1024, 1279, qe_Russian},   {11744, 11775, qe_Russian}, {1424, 1535, qe_Hebrew},
        {8362, 8362, qe_Hebrew},    {1536, 1791, qe_Arabic},    {1872, 1919, qe_Arabic},
        {2208, 2303, qe_Arabic},    {64336, 65023, qe_Arabic},  {65136, 65279, qe_Arabic},
        {2304, 2431, qe_Hindi},     {43232, 43263, qe_Hindi},   {19968, 40959, qe_Chinese},
    };
    for (const Range& range : Ranges)
        if (c >= range.first && c <= range.last)
            return range.language;
    return qe_Unknown;
}

// std::to_string yields only ASCII digits and '-', so widening each byte to char16_t keeps the
// text exact.
std::u16string Integer_Text(int64_t value)
{
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
